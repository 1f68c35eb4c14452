// Index faults found while compiling; a variable index is checked when
// it runs.
var a := [10, 20, 30];
var s := 'abc';
var x := 1;
PrintLn(a[3]);
PrintLn(a[-1]);
PrintLn(a[1, 2]);
PrintLn(a['x']);
PrintLn(s['y']);
PrintLn(x[1]);
s[1] := 'xy';
