// A postcondition with a message expression fails when the routine returns.
function Capped(v, limit: Integer): Integer;
begin
  Result := v;
  if Result > limit then Result := limit + 1;
ensure
  Result <= limit : 'Capped(' + IntToStr(v) + ') gave ' + IntToStr(Result);
end;
PrintLn(Capped(3, 10));
PrintLn(Capped(30, 10));
