// "reference to" is a legacy spelling, a hint at the pedantic level.
type TCallback = reference to function: Integer;
type TBinary = function(a, b: Integer): Integer;
type TNotify = procedure(const text: String);

function Seven: Integer; begin Result := 7; end;
function Add(a, b: Integer): Integer; begin Result := a + b; end;
procedure Say(const text: String); begin PrintLn('said ' + text); end;

var c: TCallback := Seven;
var op: TBinary := Add;
var n: TNotify := Say;
PrintLn(c());
PrintLn(op(2, 3));
n('hi');
var empty: TBinary;
PrintLn(Assigned(empty));
PrintLn(Assigned(op));
