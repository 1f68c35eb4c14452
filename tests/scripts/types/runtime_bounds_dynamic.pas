// A dynamic array's indexes are checked against its length.
var d: array of Integer := [1, 2, 3];
var i := 2;
PrintLn('d[i] = ' + IntToStr(d[i]));
i := -1;
d[i] := 0;
