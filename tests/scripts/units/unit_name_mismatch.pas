// A unit whose name differs from its file name is warned about.
uses MismatchUnit;
PrintLn(Value);
