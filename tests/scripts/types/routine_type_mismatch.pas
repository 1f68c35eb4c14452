// A routine whose signature differs from the routine type is not taken as
// a value: it reads as a call.
type TMap = function(x: Integer): Integer;
procedure Apply(f: TMap); begin PrintLn(f(1)); end;
function Wrong(s: String): Integer; begin Result := Length(s); end;
Apply(Wrong);
