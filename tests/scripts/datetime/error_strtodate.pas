// A date text that does not parse.
PrintLn(StrToDate('nope'));
