// var declarations: inferred types, defaults, several names with one
// type, and a variable declared after statements.
PrintLn('first statement');
var i := 5;
var f := 2.5;
var s := 'text';
var b := True;
var inferred := i * 2;
PrintLn(inferred);
PrintLn(f + i);
var n: Integer;
var x: Float;
var t: String;
var c: Boolean;
var v: Variant;
PrintLn(n);
PrintLn(x);
PrintLn(t + '|');
PrintLn(c);
PrintLn(v);
var p, q: Integer;
p := 1; q := 2;
PrintLn(p + q);
var typed: Float = 3;
PrintLn(typed / 2);
var Late: Integer;
PrintLn(Late);
