// Searching for a long pattern in a long text takes time in proportion to
// their lengths, also when the text is full of partial matches: each call
// here would take seconds of a plain search, and the run has 3.
var pattern := StringOfChar('a', 100000) + 'b';
var text := StringOfChar('a', 200000) + 'b' + StringOfChar('a', 200000) + 'b';
PrintLn(Pos(pattern, text));
PrintLn(PosEx(pattern, text, 100002));
PrintLn(RevPos(pattern, text));
PrintLn(Length(StrAfter(text, pattern)));
PrintLn(Length(StrBefore(text, pattern)));
PrintLn(Length(StrSplit(text, pattern)));
PrintLn(Pos(pattern + 'c', text));
