// A value that is no array, string or enumeration type stops the compile.
var i, j: Integer;
for i in j do PrintLn(i);
