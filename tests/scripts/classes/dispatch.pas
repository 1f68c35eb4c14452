// Virtual dispatch through several levels, inherited with and without a
// name, abstract methods, class references and virtual constructors.
type TShape = class
  FName: String;
  constructor Create(const AName: String); virtual;
  function Area: Float; virtual; abstract;
  function Describe: String; virtual;
  class function Kind: String; virtual;
end;

type TRect = class(TShape)
  FW, FH: Float;
  constructor Create(const AName: String); override;
  function Area: Float; override;
  function Describe: String; override;
  class function Kind: String; override;
end;

type TSquare = class(TRect)
  function Describe: String; override;
end;

type TShapeClass = class of TShape;

constructor TShape.Create(const AName: String);
begin
  FName := AName;
end;

function TShape.Describe: String;
begin
  Result := FName + ' of area ' + FloatToStr(Area);
end;

class function TShape.Kind: String;
begin
  Result := 'shape';
end;

constructor TRect.Create(const AName: String);
begin
  inherited Create('rect ' + AName);
  FW := 2;
  FH := 3;
end;

function TRect.Area: Float;
begin
  Result := FW * FH;
end;

function TRect.Describe: String;
begin
  Result := '[' + inherited Describe + ']';
end;

class function TRect.Kind: String;
begin
  Result := 'rect, a ' + inherited Kind;
end;

function TSquare.Describe: String;
begin
  FH := FW;
  Result := 'square ' + inherited;
end;

procedure Show(s: TShape);
begin
  PrintLn(s.ClassName + ': ' + s.Describe + ' (' + s.Kind + ')');
end;

var shapes: array of TShape;
shapes.Add(TRect.Create('a'));
shapes.Add(TSquare.Create('b'));
var i: Integer;
for i := 0 to shapes.High do Show(shapes[i]);

// A class reference calls the class's own constructor and class methods.
var cls: TShapeClass := TSquare;
var made := cls.Create('c');
Show(made);
PrintLn(cls.Kind);
PrintLn(TRect.Kind);
PrintLn(made.ClassType.ClassName);
PrintLn(TSquare.ClassParent.ClassName);

// is and as follow the hierarchy.
PrintLn(made is TRect);
PrintLn(made is TSquare);
PrintLn(shapes[0] is TSquare);
PrintLn((made as TRect).FW);
var none: TShape;
PrintLn(none is TShape);
PrintLn(none = nil);
PrintLn(made <> nil);
PrintLn(made = shapes[1]);
try
  PrintLn((shapes[0] as TSquare).FW);
except
  on E: Exception do PrintLn(E.Message);
end;
// An abstract class cannot be instantiated through a reference either.
cls := TShape;
try
  cls.Create('x');
except
  on E: Exception do PrintLn(E.Message);
end;
