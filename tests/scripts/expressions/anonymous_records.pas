// Anonymous record values: the fields take the types of their values.
var r := record X := 3; Y := 4; end;
PrintLn(r.X * r.Y);
r.X := 10;
PrintLn(r.X + r.Y);

// Fields with a type and a default, and names written as strings.
var named := record
  Title: String = 'untitled';
  'Page Count' := 12;
  Ratio: Float = 1;
end;
PrintLn(named.Title);
PrintLn(named.Ratio / 4);

// A value that is no constant is computed where the record is used.
var i := 5;
var computed := record Twice := i * 2; Text := IntToStr(i); end;
PrintLn(computed.Twice);
PrintLn(computed.Text);
i := 7;
var later := record Twice := i * 2; end;
PrintLn(later.Twice);

PrintLn((record Z := 9; end).Z);
PrintLn(record Q := 1; end.Q);

// Each frame of a recursion has its own record.
procedure Nest(n: Integer);
begin
  var q := record Level := n; Name := 'level ' + IntToStr(n); end;
  PrintLn(q.Name);
  if n > 0 then Nest(n - 1);
  PrintLn(q.Level);
end;
Nest(2);

type TPoint = record X, Y: Integer; end;
function Origin: TPoint;
begin
  Result.X := 5;
end;
var pair := record A := Origin; B := Origin(); end;
PrintLn(pair.A.X + pair.B.X);
