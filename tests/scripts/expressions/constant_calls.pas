// Calls of pure library routines with constant arguments are constants,
// alone as well as inside operators and other calls.
const HalfPi1 = Sin(Pi / 2);
PrintLn(HalfPi1);
const HalfPi2 = Sin(Pi / 2) * 2;
PrintLn(HalfPi2);
const Digits = Length(IntToStr(12345));
PrintLn(Digits);
const Text: String = IntToStr(42);
PrintLn(Text + '!');
const Roots: array [0..1] of Float = (Sqrt(16), Sqrt(Sqrt(16)));
PrintLn(Roots[0] + Roots[1]);
type TCircle = record Radius: Float; Area: Float; end;
const Unit_: TCircle = (Radius: 1; Area: Pi * Sqr(1.0));
PrintLn(Unit_.Area);
type TRow = array [0..Length('abcd')] of Integer;
var row: TRow;
PrintLn(High(row));
