// Delete checks its index at run time.
var a := StrSplit('x,y', ',');
a.Delete(1);
PrintLn('deleted: ' + StrJoin(a, ','));
a.Delete(1);
PrintLn('not reached');
