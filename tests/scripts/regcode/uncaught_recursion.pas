// Recursion past the limit in a routine body ends the run with the limit's
// message.
function Down(n: Integer): Integer;
begin
  Result := Down(n + 1) + 1;
end;

PrintLn(Down(0));
