// Fields and elements of scalar kinds in routine bodies: local records and
// arrays, by-reference parameters, globals, and bound checks.
type TVec = record x, y, z: Float; end;
type TInts = array[1..5] of Integer;

var Global: array[0..3] of TVec;
var Counts: TInts;

function Dot(const a, b: TVec): Float;
begin
  Result := a.x * b.x + a.y * b.y + a.z * b.z;
end;

procedure Scale(var v: TVec; k: Float);
begin
  v.x := v.x * k;
  v.y := v.y * k;
  v.z := 2.0 - v.z / k;
end;

function LocalRecord(n: Integer): Float;
var v: TVec;
    i: Integer;
begin
  v.x := 1;
  v.y := 0.5;
  v.z := n;
  for i := 1 to n do Scale(v, 2);
  Result := Dot(v, v);
end;

function SumCounts(var c: TInts): Integer;
var i: Integer;
begin
  Result := 0;
  for i := Low(c) to High(c) do begin
    c[i] := c[i] + i * i;
    Result := Result + c[i];
  end;
end;

function Squares(n: Integer): Integer;
var a: array[0..9] of Integer;
    i: Integer;
begin
  for i := 0 to 9 do a[i] := i * i;
  Result := 0;
  for i := n downto 0 do Result := Result * 3 + a[i];
end;

procedure Fill;
var i: Integer;
begin
  for i := 0 to 3 do begin
    Global[i].x := i;
    Global[i].y := i * 0.5;
    Global[i].z := 1 / (i + 1);
  end;
end;

function Element(i: Integer): Integer;
var a: array[2..4] of Integer;
begin
  a[2] := 20;
  a[3] := 30;
  a[4] := 40;
  Result := a[i];
end;

PrintLn(LocalRecord(3));
PrintLn(SumCounts(Counts));
PrintLn(SumCounts(Counts));
PrintLn(Squares(9));
Fill;
PrintLn(Dot(Global[1], Global[3]));
PrintLn(Global[2].z);
PrintLn(Element(3));
try
  PrintLn(Element(5));
except
  on E: Exception do PrintLn(E.Message);
end;
try
  PrintLn(Element(1));
except
  on E: Exception do PrintLn(E.Message);
end;
PrintLn(Element(2) + Element(4));

// Records by reference and by value, with calls among the arguments.
procedure SetVec(var v: TVec; x, y, z: Float);
begin
  v.x := x;
  v.y := y;
  v.z := z;
end;

function Clamp(x: Float): Float;
begin
  if x < 0 then Result := 0 else if x > 1 then Result := 1 else Result := x;
end;

procedure Blend(var r: TVec; a, b: TVec; k: Float);
begin
  r.x := a.x * k + b.x * (1 - k);
  r.y := a.y * k + b.y * (1 - k);
  r.z := a.z * k + b.z * (1 - k);
end;

procedure Mix;
var p, q, r: TVec;
begin
  SetVec(p, Clamp(-2), Clamp(0.25), Clamp(7));
  SetVec(q, 4, Clamp(0.5), 8);
  Blend(r, p, q, Clamp(0.75));
  PrintLn(r.x + r.y * 10 + r.z * 100);
  Blend(Global[0], r, Global[3], 0.5);
  PrintLn(Global[0].x + Global[0].y + Global[0].z);
end;

Mix;

// Bound errors through a by-reference parameter and on a global array.
function RefElement(var c: TInts; i: Integer): Integer;
begin
  Result := c[i] + 1;
end;

procedure SetGlobal(i: Integer; x: Float);
begin
  Global[i].y := x;
end;

PrintLn(RefElement(Counts, 5));
try
  PrintLn(RefElement(Counts, 6));
except
  on E: Exception do PrintLn(E.Message);
end;
SetGlobal(3, 7.5);
PrintLn(Global[3].y);
try
  SetGlobal(-1, 1);
except
  on E: Exception do PrintLn(E.Message);
end;
Element(1000);
