// Loops that cannot end, writes to a loop variable and code after a jump
// are warned about; the script still runs. None of the endless loops runs.
var x := 0;
var i: Integer;
if x > 0 then begin
  while True do x := x + 1;                            // warns
  while True do begin x := x + 1; if x > 9 then break; end;
  while True do begin x := x + 1; exit; end;
  repeat x := x + 1 until False;                       // warns
  repeat x := x + 1; if x > 3 then break; until False;
  while True do begin
    while True do exit;                                // exit leaves both loops
  end;
  while True do begin
    while x < 3 do break;                              // break leaves the inner one only
  end;                                                 // warns
  for i := 1 to 3 do ;                                 // a for loop always ends
end;
for i := 1 to 3 do i := 5;                             // warns
for i := 1 to 2 do begin
  PrintLn(i);
  break;
  PrintLn('after break');                              // warns
end;
begin
  exit;
  PrintLn('after exit');                               // warns once
  PrintLn('still after exit');
end;
