// Class constants are declared as any constant: typed, with record and
// array values, in classes, records and helpers. While a constant's or a
// class variable's value is read, the members of its type are in scope.
type TPoint = record
  X, Y: Integer;
end;

type TShape = class
  const Sides = 4;
  const Corners = Sides;
  const Origin: TPoint = (X: 3; Y: 4);
  const Angles: array[0..2] of Integer = [30, 60, 90];
  class const Names: array of String = ['square', 'box'];
  class var Made: Integer := Sides * 10;
  function Describe: String;
end;

function TShape.Describe: String;
begin
  Result := Names[1] + ' ' + IntToStr(Corners) + ' ' + IntToStr(Origin.X + Angles[2]);
end;

type TGrid = record
  Cells: Integer;
  const Step: TPoint = (X: 1; Y: 1);
  class var Size: Integer := Step.X + 9;
end;

type TIntHelper = helper for Integer
  const Dozen = 12;
  const Steps: array[0..1] of Integer = [Dozen, Dozen * 2];
  function Dozens: Integer;
end;

function TIntHelper.Dozens: Integer;
begin
  Result := Self * Steps[0];
end;

PrintLn(TShape.Corners);
PrintLn(TShape.Origin.Y);
PrintLn(TShape.Angles[1]);
PrintLn(Length(TShape.Names));
PrintLn(TShape.Made);
var s := TShape.Create;
PrintLn(s.Describe);
PrintLn(s.Origin.X);
PrintLn(TGrid.Step.Y);
PrintLn(TGrid.Size);
PrintLn((3).Dozens);
