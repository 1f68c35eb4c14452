// A function that gives its result only through exit with a value uses
// its result; one that never sets it gets the hint.
function ByExit(a: Integer): Integer;
begin
  if a > 0 then exit(a);
  exit a + 1;
end;

function Never(a: Integer): Integer;
begin
  if a > 0 then exit;
end;

PrintLn(ByExit(1) + ByExit(-1) + Never(0));
