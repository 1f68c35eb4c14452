// Chr of a negative value, folded while compiling, is a compile error.
PrintLn(Chr(65));
PrintLn(Chr(-1));
