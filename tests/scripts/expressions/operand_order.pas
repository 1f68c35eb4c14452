// Operands read in place keep the order of evaluation of their operator: a
// call that changes a variable sees (or does not see) the same value as
// before. Float arithmetic and Integer add and subtract read the left
// operand first, Integer multiply the right one.
type TPair = record a, b : Integer; f : Float; end;
var x : Float = 2;
var n : Integer = 3;
var r : TPair;
var items : array [0..1] of TPair;
var k : Integer;

function BumpF : Float;
begin
  x := x + 10;
  r.f := r.f + 100;
  Result := 1;
end;

function BumpI : Integer;
begin
  n := n + 10;
  r.a := r.a + 100;
  items[k].b := items[k].b + 1000;
  Result := 1;
end;

r.a := 5; r.f := 0.5; k := 1; items[1].b := 7;
PrintLn(FloatToStr(x * BumpF));
PrintLn(FloatToStr(BumpF - x));
PrintLn(FloatToStr(r.f + BumpF));
PrintLn(FloatToStr(BumpF / r.f));
PrintLn(IntToStr(r.a + BumpI));
PrintLn(IntToStr(BumpI - r.a));
PrintLn(IntToStr(r.a * BumpI));
PrintLn(IntToStr(BumpI * r.a));
PrintLn(IntToStr(items[k].b - BumpI));
PrintLn(IntToStr(BumpI * items[k].b));
PrintLn(IntToStr((n + 1) * BumpI));
PrintLn(IntToStr(BumpI * (n + 1)));
PrintLn(IntToStr(items[k].b * 3 - r.a * 2 + n));
