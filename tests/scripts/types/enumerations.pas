// Enumerations in their three styles.
type TColor = (clRed, clGreen, clBlue);
var c: TColor := clGreen;
PrintLn('classic elements on their own: ' + IntToStr(Integer(clRed)) + ' ' + IntToStr(Integer(c)) + ' ' + IntToStr(Integer(clBlue)));
PrintLn('classic elements through the type: ' + IntToStr(Integer(TColor.clBlue)));

// Explicit values; the count goes on from the last value.
type TLevel = (lvLow = 10, lvMiddle, lvHigh = 20, lvTop);
PrintLn('explicit and following: ' + IntToStr(Integer(lvMiddle)) + ' ' + IntToStr(Integer(lvTop)));
type TDerived = (dvFirst = Integer(lvHigh) + 1, dvSecond);
PrintLn('value from a constant expression: ' + IntToStr(Integer(dvSecond)));

// Scoped elements are reached through the type's name only.
type TDirection = enum (North, East, South, West);
var d: TDirection := TDirection.South;
PrintLn('scoped: ' + IntToStr(Integer(d)));
var North := 'a variable of the same name';
PrintLn('North is free: ' + North);

// Flags count 1, 2, 4 ...
type TStyle = flags (Bold, Italic, Underline, Strike);
PrintLn('flags: ' + IntToStr(Integer(TStyle.Bold)) + ' ' + IntToStr(Integer(TStyle.Italic)) + ' '
  + IntToStr(Integer(TStyle.Underline)) + ' ' + IntToStr(Integer(TStyle.Strike)));
PrintLn('flags combine: ' + IntToStr(Integer(TStyle.Bold) or Integer(TStyle.Strike)));

// Comparisons and case on elements.
PrintLn('clRed < clBlue: ' + BoolToStr(clRed < clBlue));
PrintLn('c = clGreen: ' + BoolToStr(c = clGreen));
case c of
  clRed: PrintLn('case: red');
  clGreen: PrintLn('case: green');
else
  PrintLn('case: other');
end;
PrintLn('c in [clGreen, clBlue]: ' + BoolToStr(c in [clGreen, clBlue]));

// An enumeration indexes an array, and the elements need no type name.
type TNames = array [TColor] of String;
var names: TNames;
names[clRed] := 'red';
names[clBlue] := 'blue';
PrintLn('names: ' + names[clRed] + ' ' + names[clBlue]);
