// "array of const" is for const parameters only; an open array is indexed
// within its length.
procedure ByValue(items: array of const);
begin
end;
var v: array of const;
procedure Fine(const items: array of const);
begin
end;
Fine(5);
