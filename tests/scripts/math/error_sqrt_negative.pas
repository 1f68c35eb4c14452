// A domain error inside a routine is a run-time error at the call's
// position.
var x: Float := -1;
PrintLn('before');
PrintLn(Sqrt(x));
PrintLn('not reached');
