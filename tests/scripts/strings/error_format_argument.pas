// A conversion that does not match its argument.
var s: String := 'x';
PrintLn(Format('%d', [s]));
