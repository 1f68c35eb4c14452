// Different lines of a call stack are all shown.
procedure Fail(n: Integer);
begin
  if n < 2 then
    Fail(n + 1)
  else
    raise Exception.Create('at depth ' + IntToStr(n));
end;
procedure Start;
begin
  Fail(0);
end;
Start;
