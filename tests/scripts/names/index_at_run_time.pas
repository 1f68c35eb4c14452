// A variable index out of range fails when it runs.
var a := [10, 20, 30];
var i := 5;
PrintLn(a[i - 4]);
PrintLn(a[i]);
