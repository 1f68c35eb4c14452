// An index past the end of a call's array is a run-time error at the index.
function Pair: array of Integer;
begin
  Result.Add(1, 2);
end;
PrintLn(Pair()[0]);
PrintLn(Pair()[2]);
