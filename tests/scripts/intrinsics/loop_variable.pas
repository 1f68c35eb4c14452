// Inc and Dec of a for loop's control variable warn; the script still runs.
var i: Integer;
var n := 0;
for i := 1 to 6 do begin
  Inc(i);
  Inc(n);
end;
PrintLn('body ran ' + IntToStr(n) + ' times');
for i := 10 downto 1 do Dec(i, 4);
PrintLn('after the second loop');
