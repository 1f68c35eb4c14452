// A value of another type than the elements cannot be looked for.
var a: array of Integer;
PrintLn('x' in a);
var names: array of String;
PrintLn(1 not in names);
