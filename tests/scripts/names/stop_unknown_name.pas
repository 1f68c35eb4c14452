// An unknown name stops the compilation.
PrintLn(1);
PrintLn(Missing + 1);
