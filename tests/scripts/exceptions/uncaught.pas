// An exception nobody handles ends the run with its message, where it was
// raised and the calls that led there.
type EConfig = class(Exception) end;
procedure Load(const key: String);
begin
  raise EConfig.Create('missing key ' + key);
end;
PrintLn('before');
try
  Load('width');
finally
  PrintLn('finally runs');
end;
PrintLn('never');
