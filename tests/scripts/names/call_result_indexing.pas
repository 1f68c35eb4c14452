// Indexing the dynamic array that a call answers.
function Pair(n: Integer): array of Integer;
begin
  Result.Add(n, n * 2);
end;
PrintLn(Pair(3)[1]);
PrintLn(Pair(3)[0] + Pair(5)[1]);

function Rows: array of array of String;
begin
  Result.Add(['a', 'b']);
  Result.Add(['c']);
end;
PrintLn(Rows[0][1]);
PrintLn(Rows()[1, 0]);
PrintLn(Rows[1].Length);

// Inside routines and through recursion each frame has its own cell.
function Deep(n: Integer): Integer;
begin
  if n = 0 then exit 0;
  Result := Pair(n)[1] + Deep(n - 1) + Pair(n)[0];
end;
PrintLn(Deep(4));

type TPoint = record X, Y: Integer; end;
function Points: array of TPoint;
begin
  Result.SetLength(2);
  Result[1].Y := 7;
end;
PrintLn(Points[1].Y);

var a: array of Integer;
a.Add(7, 8, 9);
PrintLn(a.Copy(1)[1]);
PrintLn(StrSplit('x,y', ',')[1]);
