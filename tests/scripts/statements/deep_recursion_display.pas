// zym shows a deep recursion's call stack as its first lines and a count
// of the identical ones that follow, and names the main program's frame.
procedure Down(n: Integer);
begin
  Down(n + 1);
end;
PrintLn('start');
Down(0);
