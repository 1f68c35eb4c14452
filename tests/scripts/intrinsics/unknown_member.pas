// An unknown member of an array stops the compile.
var a := StrSplit('x', ',');
a.Sort;
a.Frob;
