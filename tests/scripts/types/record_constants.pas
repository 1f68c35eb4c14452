// Record constants (Field: value; ...) in const and var declarations.
type TItem = record
  Name: String;
  Size: Integer;
  Ratio: Float;
  Tag: String = 'none';
end;

const Apple: TItem = (Name: 'apple'; Size: 3);
PrintLn(Apple.Name + ' ' + IntToStr(Apple.Size));
PrintLn(Apple.Tag);

// Fields in any order, an Integer for a Float, a ";" before ")".
const Pear: TItem = (Ratio: 2; Tag: 'green'; Name: 'pear';);
PrintLn(Pear.Ratio / 4);
PrintLn(Pear.Size);
PrintLn(Pear.Tag);

const Nothing: TItem = ();
PrintLn('[' + Nothing.Name + '] ' + Nothing.Tag);

var Box: TItem := (Name: 'box'; Size: 1);
Box.Size := Box.Size + 9;
PrintLn(Box.Name + ' ' + IntToStr(Box.Size));

// A local variable starts from the constant at each call.
procedure Count;
var Local: TItem = (Size: 100);
begin
  Local.Size := Local.Size + 1;
  PrintLn(Local.Size);
end;
Count;
Count;

// Records in arrays and arrays in records.
type TPoint = record X, Y: Integer; end;
const Corners: array [0..1] of TPoint = ((X: 1; Y: 2), (X: 3; Y: 4));
PrintLn(Corners[1].X + Corners[0].Y);

type TPath = record Steps: array [0..2] of Integer; Closed: Boolean; end;
const Triangle: TPath = (Steps: (1, 2, 3); Closed: True);
PrintLn(Triangle.Steps[2]);
PrintLn(Triangle.Closed);
