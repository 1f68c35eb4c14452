// Faults of arguments, each placed at the argument it concerns.
PrintLn(IntToStr('a'));
PrintLn(Copy('abc', 'x', 1));
Delete('abc', 1, 1);
PrintLn(IntToStr('a', 2));   // the type fault hides the count fault
PrintLn(Copy('abc'));
PrintLn(IntToStr(1, 2));
PrintLn(Max('a', 'b'));
