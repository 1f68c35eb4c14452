// An index is checked on its whole 64-bit value: 2^32 is not 0 and
// 2^32 + 1 is not 1, for static arrays, open arrays and string elements.
var big: Integer := 4294967296;
var m: array[0..3] of Integer;
var g: array[1..2, 1..2] of Integer;
var s := 'abc';
var d: array of Integer;
m[0] := 7;
g[1, 1] := 8;
d.SetLength(2);
d[0] := 9;

procedure Local(k: Integer);
var t: String;
var a: array[1..3] of String;
begin
  t := 'xyz';
  try t[k] := 'Q'; except PrintLn('local string raised'); end;
  try a[k] := 'Q'; except PrintLn('local array raised'); end;
  PrintLn(t);
end;

procedure Open(const a: array of Integer; k: Integer);
begin
  try PrintLn(a[k]); except PrintLn('open array raised'); end;
end;

try PrintLn(m[big]); except PrintLn('read raised'); end;
try m[big] := 1; except PrintLn('write raised'); end;
try PrintLn(g[big + 1, 1]); except PrintLn('two ranges raised'); end;
try PrintLn(m[-big]); except PrintLn('below raised'); end;
try s[big + 1] := 'X'; except PrintLn('string raised'); end;
try PrintLn(d[big]); except PrintLn('dynamic raised'); end;
Local(big + 1);
Open([1, 2, 3], big);
PrintLn(m[0]);
PrintLn(g[1, 1]);
PrintLn(s);
