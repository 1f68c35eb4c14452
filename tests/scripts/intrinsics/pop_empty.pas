// Pop on an empty dynamic array is a run-time error.
var a := StrSplit('x', ',');
PrintLn(a.Pop);
PrintLn('empty now: ' + IntToStr(a.Length));
PrintLn(a.Pop);
PrintLn('not reached');
