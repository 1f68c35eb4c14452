// An uncaught division by zero three calls deep in routine bodies.
function Inner(a, b: Integer): Integer;
begin
  if a > 0 then
    Result := a div b
  else
    Result := 0;
end;

function Middle(a: Integer): Integer;
begin
  Result := Inner(a, a - a) * 2;
end;

function Top(a: Integer): Integer;
var r: Integer;
begin
  r := Middle(a);
  Result := r;
end;

PrintLn(Top(0));
PrintLn(Top(3));
