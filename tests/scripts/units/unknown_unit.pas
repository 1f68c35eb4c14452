// A unit that cannot be found is reported and reading goes on.
uses NoSuchUnit;
PrintLn(Unknown);
