// A negative length is a run-time error naming its dimension.
var n := -1;
var ok := new Integer[2, 0];
PrintLn(ok.Length);
var bad := new Integer[2, n];
