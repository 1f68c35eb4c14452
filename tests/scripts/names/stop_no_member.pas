// Values of base types have no members.
var x := 1;
PrintLn(x.Size);
