// Too many and too few arguments of a host routine.
PrintLn(1, 2);
ParamStr();
ParamStr;
