// while, repeat and the counting for loop, with break and continue.
var i: Integer;
var n := 0;
while n < 3 do n := n + 1;
PrintLn(n);
while False do PrintLn('never');
repeat n := n - 1 until n = 0;
PrintLn(n);
repeat n := n + 1 until True;               // the body runs once
PrintLn(n);
for i := 1 to 3 do PrintLn(i);
for i := 3 downto 1 do PrintLn(-i);
for i := 1 to 10 step 4 do PrintLn(i);      // 1 5 9
for i := 10 downto 1 step 4 do PrintLn(i);  // 10 6 2
for i := 5 to 1 do PrintLn('never');
for i := 1 to 5 do begin
  if i = 2 then continue;
  if i = 4 then break;
  PrintLn('body ' + IntToStr(i));
end;
PrintLn(i);                                  // 4: left by break
n := 0;
while True do begin
  n := n + 1;
  if n < 5 then continue;
  break;
end;
PrintLn(n);
n := 0;
repeat
  n := n + 1;
  if n = 2 then continue;
until n >= 3;
PrintLn(n);
var Step := 2;                               // "step" is no reserved word
for i := 0 to 4 step Step do PrintLn(i);
