// A format with too few arguments.
var i: Integer := 1;
PrintLn(Format('%d %d', [i]));
