// A missing ")" stops the compilation.
PrintLn(1);
var r := (1 + 2;
PrintLn(r);
