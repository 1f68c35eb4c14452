// Faults of routine headers that are reported while reading goes on.
function NoType(a: Integer);
begin
  Result := a;
end;
procedure WithType(a: Integer): Integer;
begin
end;
procedure Defaults(a: Integer = 1; b: Integer);
begin
end;
procedure Modes(lazy var a: Integer; var b: Integer = 1; const c: Integer = 2; lazy d: Integer = 3);
begin
end;
var notConstant := 1;
procedure Values(a: Integer = 'text'; b: Integer = notConstant);
begin
end;
procedure Twice(a, a: Integer);
begin
end;
procedure length;
begin
end;
