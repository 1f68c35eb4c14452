// A text that is not hexadecimal: the message quotes it between doubled
// apostrophes.
var s: String := 'xyz';
PrintLn(HexToInt('ff'));
PrintLn(HexToInt(s));
