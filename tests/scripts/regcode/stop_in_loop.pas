// A time-out stops a routine that loops without end, at its loop's body.
function Spin(n: Integer): Integer;
begin
  while n >= 0 do
    n := (n + 1) mod 1000000;
  Result := n;
end;

PrintLn('start');
PrintLn(Spin(0));
