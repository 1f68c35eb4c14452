// Ord of a Variant: the ordinal of what it holds; an unassigned Variant
// has none, and the error names the Ord call.
var v: Variant := 2.5;
PrintLn(Ord(v));
v := 'A';
PrintLn(Ord(v));
v := True;
PrintLn(Ord(v));

procedure Show;
var w: Variant;
begin
  PrintLn('before');
  PrintLn(Ord(w) + 1);
end;
Show;
