// An invalid month.
var m: Integer := 13;
PrintLn(EncodeDate(2024, m, 1));
