// A conversion failure names the text.
var s: String := '12a';
PrintLn(StrToInt(s));
