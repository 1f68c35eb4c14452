// Routine types as parameters and in records; a routine value that does
// not match the type is refused.
type TMap = function(x: Integer): Integer;
type THolder = record
  Name: String;
  Map: TMap;
end;

function Twice(x: Integer): Integer; begin Result := 2 * x; end;
function Square(x: Integer): Integer; begin Result := x * x; end;

procedure Apply(f: TMap; n: Integer);
var i: Integer;
begin
  for i := 1 to n do Print(IntToStr(f(i)) + ' ');
  PrintLn('');
end;

Apply(Twice, 4);
Apply(@Square, 4);
var h: THolder;
h.Name := 'sq';
h.Map := Square;
PrintLn(h.Name + ' ' + IntToStr(h.Map(9)));
