// Parameters of type "array of const" take an array literal of values of
// any types.
procedure Show(const items: array of const);
var v: Variant;
begin
  Print(IntToStr(Length(items)) + ':');
  for v in items do Print(' ' + VarToStr(v));
  PrintLn('');
end;
Show([1, 'a', 2.5]);
Show([]);
Show([True, 'x']);
var i := 3;
Show([i, i * 2, 'n' + IntToStr(i)]);

function Second(const items: array of const): Variant;
begin
  Result := items[1];
end;
PrintLn(Second([10, 'twenty', 30]));

function Count(const items: array of const): Integer;
begin
  Result := items.Length + High(items) - Low(items);
end;
PrintLn(Count([1, 2, 3]));

PrintLn(Format('%d-%s', [4, 'z']));
