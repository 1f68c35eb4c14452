// A visibility that is already current is a hint; the script runs.
type TRedundant = record
  public
    A: Integer;
  private
  private
    B: Integer;
end;
var r: TRedundant;
r.B := 2;
PrintLn('r.B = ' + IntToStr(r.B));
var anonymous: record
  published
    C: Integer;
end;
