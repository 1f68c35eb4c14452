// Aliases and unit-qualified type names.
type TCount = Integer;
var n: TCount := 41;
n := n + 1;
PrintLn('alias of Integer: ' + IntToStr(n));
var plain: Integer := n;
PrintLn('alias and base mix: ' + IntToStr(plain + n));

type TText = Default.String;
var t: TText := 'qualified';
PrintLn('unit-qualified: ' + t);

type TPoint = record X, Y: Float; end;
type TPos = TPoint;
var a: TPoint;
var b: TPos;
a.X := 1.25;
b := a;
PrintLn('alias of a record: ' + FloatToStr(b.X));

type TRow = array [0..1] of Integer;
type TLine = TRow;
var row: TRow := [3, 4];
var line: TLine;
line := row;
PrintLn('alias of an array: ' + IntToStr(line[0] + line[1]));

// set is no keyword: it reads as a type name.
var set: Integer := 3;
PrintLn('set as a name: ' + IntToStr(set));
