// Faults of assignments; each is reported and reading goes on.
const Limit = 5;
var i := 1;
var s := 'abc';
i := 'a';
Limit := 6;
i += 'a';
s -= 'a';
s[2] := 'XY';
s['a'] := 'X';
PrintLn := 1;
i := PrintLn(1);
