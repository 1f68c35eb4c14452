// Low, High, Length and Count of static arrays are constants.
var s := [4, 5, 6];
var e := [];
var f := [1.5, 2.5];
PrintLn('Low ' + IntToStr(s.Low) + ' High ' + IntToStr(s.High) + ' Length ' + IntToStr(s.Length) + ' Count ' + IntToStr(s.Count));
PrintLn('empty: Low ' + IntToStr(e.Low) + ' High ' + IntToStr(e.High) + ' Length ' + IntToStr(e.Length));
PrintLn('Floats: High ' + IntToStr(f.high) + ' Count ' + IntToStr(f.COUNT));
const c = [1, 2, 3, 4];
PrintLn('constant: High ' + IntToStr(c.High) + ' Length ' + IntToStr(c.Length));
var sum := 0;
var i: Integer;
for i := s.Low to s.High do sum := sum + s[i];
PrintLn('walked from Low to High: ' + IntToStr(sum));
