// for ... in over dynamic arrays, open-array parameters and call results.
var a: array of Integer;
a.Add(1, 2, 3);
var x: Integer;
for x in a do PrintLn(x);

var empty: array of String;
var s: String;
for s in empty do PrintLn('never');

procedure Sum(const values: array of Integer);
var v, total: Integer;
begin
  for v in values do total := total + v;
  PrintLn('sum ' + IntToStr(total));
end;
Sum([4, 5, 6]);
Sum([]);

var calls := 0;
function Words: array of String;
begin
  calls := calls + 1;
  Result.Add('red', 'green');
end;
for s in Words() do PrintLn(s);
for s in Words do PrintLn(s);
PrintLn('calls ' + IntToStr(calls));

// The bound is taken once: elements added by the body are not visited.
for x in a do begin
  if x = 2 then continue;
  if a.Length < 5 then a.Add(x * 10);
  PrintLn('seen ' + IntToStr(x));
end;
PrintLn(a.Length);

var grid: array of array of Integer;
grid.Add([1, 2]);
grid.Add([3]);
var row: array of Integer;
for row in grid do
  for x in row do PrintLn('cell ' + IntToStr(x));

var f: Float;
var floats: array of Float;
floats.Add(1.5, 2.5);
for f in floats do PrintLn(f);

// Elements of several cells are copied into the control variable.
type TPoint = record X, Y: Integer; end;
var points: array of TPoint;
points.SetLength(2);
points[1].X := 7;
var pt: TPoint;
for pt in points do PrintLn(pt.X);
const Corners: array [0..1] of TPoint = ((X: 1; Y: 2), (X: 3; Y: 4));
for pt in Corners do PrintLn(pt.X + pt.Y);

// Dynamic-array parameters of each kind.
type TInts = array of Integer;
procedure ByValue(a: TInts); var v: Integer; begin for v in a do Print(v); PrintLn(''); end;
procedure ByVar(var a: TInts); var v: Integer; begin for v in a do Print(v); PrintLn(''); end;
procedure ByConst(const a: TInts); var v: Integer; begin for v in a do Print(v); PrintLn(''); end;
var ints: TInts;
ints.Add(4, 5, 6);
ByValue(ints);
ByVar(ints);
ByConst(ints);

// A static array a call answers, and one inside a record.
type TTriple = array [1..3] of Integer;
function Triple: TTriple;
begin
  Result[1] := 4;
  Result[3] := 6;
end;
for x in Triple() do Print(x);
PrintLn('');
type THolder = record Items: TTriple; end;
var holder: THolder;
holder.Items[2] := 9;
for x in holder.Items do Print(x);
PrintLn('');
