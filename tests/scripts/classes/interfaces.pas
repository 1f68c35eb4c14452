// Interfaces: a class that implements them, calls through interface
// values, casts between interfaces and back to the class, and implements.
type IShape = interface
  function Area: Float;
  function Name: String;
end;
type INamed = interface
  function Name: String;
end;
type IScalable = interface(IShape)
  procedure Scale(f: Float);
end;

type TCircle = class(TObject, IScalable, INamed)
  FR: Float;
  constructor Create(r: Float);
  function Area: Float; virtual;
  function Name: String;
  procedure Scale(f: Float);
end;
type TUnit = class(TCircle)
  function Area: Float; override;
end;
type TPlain = class
end;

constructor TCircle.Create(r: Float); begin FR := r; end;
function TCircle.Area: Float; begin Result := 3 * FR * FR; end;
function TCircle.Name: String; begin Result := 'circle ' + FloatToStr(FR); end;
procedure TCircle.Scale(f: Float); begin FR := FR * f; end;
function TUnit.Area: Float; begin Result := 1; end;

procedure Report(s: IShape);
begin
  PrintLn(s.Name + ': ' + FloatToStr(s.Area));
end;

var c := TCircle.Create(2);
var s: IScalable := c;
s.Scale(2);
// An interface value is also a value of its ancestor interfaces.
Report(s);
var n := c as INamed;
PrintLn(n.Name);
var back := s as TCircle;
PrintLn(back.FR);
PrintLn(c implements IShape);
PrintLn(c implements INamed);
PrintLn(TPlain.Create implements IShape);
PrintLn(TCircle implements IScalable);

// An override reached through the interface of the parent class.
var u: IScalable := TUnit.Create(5);
Report(u);

// Two casts of one object are two interface values.
var a: INamed := c;
var b: INamed := c;
PrintLn(a = b);
PrintLn(a = a);
var none: INamed;
PrintLn(none = nil);
try
  PrintLn(none.Name);
except
  on E: Exception do PrintLn(E.Message);
end;
// Only the interfaces a class lists are reached by a cast, not their
// ancestors.
try
  Report(c as IShape);
except
  on E: Exception do PrintLn(E.Message);
end;
try
  var p: TObject := TPlain.Create;
  Report(p as IShape);
except
  on E: Exception do PrintLn(E.Message);
end;
