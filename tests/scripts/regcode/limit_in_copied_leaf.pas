// A short routine copied into its caller still counts as a call at the
// recursion limit.
function Leaf(x: Integer): Integer;
begin
  Result := x + 1;
end;
function Chain(n: Integer): Integer;
begin
  if n = 0 then Result := Leaf(0) else Result := Chain(n - 1) + 1;
end;
PrintLn(Chain(2));
PrintLn(Chain(4));
