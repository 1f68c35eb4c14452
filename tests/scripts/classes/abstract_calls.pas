// An object of a class with abstract methods can still be made through a
// class reference and a constructor that is not virtual; calling one of
// its abstract methods is a run-time error at that call. A virtual
// constructor refuses such a class.
type TShape = class
  constructor Make; virtual;
  function Area: Float; virtual; abstract;
  procedure Show;
end;
type TSquare = class(TShape)
  function Area: Float; override;
end;
type TShapeClass = class of TShape;

constructor TShape.Make; begin end;
procedure TShape.Show; begin PrintLn(Area); end;
function TSquare.Area: Float; begin Result := 4; end;

var k: TShapeClass := TSquare;
k.Make.Show;
k := TShape;
var s := k.Create;
PrintLn(s.ClassName);
try
  s.Show;
except
  on E: Exception do PrintLn(E.ClassName + ': ' + E.Message);
end;
try
  s := k.Make;
except
  on E: Exception do PrintLn(E.Message);
end;
s.Area;
