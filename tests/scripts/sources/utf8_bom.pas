// Saved as UTF-8 with a byte-order mark: read as text.
var s := 'Grüße, π';
PrintLn(s);
PrintLn(Length(s));
