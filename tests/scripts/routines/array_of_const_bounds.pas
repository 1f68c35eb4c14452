// An index past the end of an open array is a run-time error.
procedure Third(const items: array of const);
begin
  PrintLn(items[0]);
  PrintLn(items[2]);
end;
Third(['only', 'two']);
