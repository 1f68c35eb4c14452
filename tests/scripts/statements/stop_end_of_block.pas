// A block that never ends.
begin
  PrintLn(1);
