// Host and system routines called from a script.
PrintLn(1 + 2);
Print('a');
Print('b');
PrintLn('');
PrintLn(ParamCount);
Default.PrintLn('qualified');
var x: Integer := 5;
PrintLn(x * 2);
PrintLn(x > 3);
PrintLn(2.5);
