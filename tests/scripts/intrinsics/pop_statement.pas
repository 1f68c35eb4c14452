// Pop has a value: it is no statement, and the compile stops.
var a := StrSplit('x,y', ',');
PrintLn(a.Pop);
a.Pop;
