// Membership tests against lists of values and ranges.
var x: Integer;
for x := 1 to 6 do
  PrintLn(IntToStr(x) + ': ' + BoolToStr(x in [1, 3..5]));
PrintLn(x in []);                     // an empty list holds nothing
PrintLn(2 not in [1, 3]);
PrintLn(not (2 in [1, 3]));
PrintLn('b' in ['a'..'c']);
PrintLn('cat' in ['ant', 'bee']);
PrintLn(2.5 in [1.0..3.0]);
var v: Variant := 4;
PrintLn(v in [1, 4]);
var y := 6;
PrintLn(y + 1 in [7]);                // "in" binds like "+"
