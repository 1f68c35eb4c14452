// Chr above the last code point, at run time.
var i: Integer := 1114112;
PrintLn(Chr(i));
