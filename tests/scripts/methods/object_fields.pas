// Fields of Self and of objects held by variables, read inside arithmetic
// and comparisons and written by assignments: records and static arrays
// inside objects, and objects that go away between the reads.
type TPoint = record
  X, Y: Float;
end;
type TBody = class
  Mass: Float;
  Count: Integer;
  Pos: TPoint;
  Hist: array [1..3] of Integer;
  function Energy(v: Float): Float;
  procedure Bump;
  function Far(limit: Float): Boolean;
end;

var held: TBody;

function TBody.Energy(v: Float): Float;
begin
  Result := Mass * v * v / 2 + Pos.X * Pos.Y;
end;

procedure TBody.Bump;
var i: Integer;
begin
  Count := Count + 1;
  Mass := Mass * 2;
  Pos.X := Pos.X + Mass;
  for i := 1 to 3 do Hist[i] := Hist[i] + Count * i;
end;

function TBody.Far(limit: Float): Boolean;
begin
  Result := Pos.X > limit;
end;

function Drop: Float;
begin
  held := nil;
  Result := 1;
end;

var b := TBody.Create;
b.Mass := 1.5;
b.Pos.Y := 2;
b.Bump;
b.Bump;
PrintLn(FloatToStr(b.Energy(2)) + ' ' + IntToStr(b.Count) + ' ' + FloatToStr(b.Pos.X));
PrintLn(IntToStr(b.Hist[1]) + ' ' + IntToStr(b.Hist[2]) + ' ' + IntToStr(b.Hist[3]));
PrintLn(b.Far(8));
PrintLn(b.Far(10));
b.Count := b.Count * 10 - 1;
b.Mass := b.Mass - 0.5;
PrintLn(IntToStr(b.Count) + ' ' + FloatToStr(b.Mass * b.Mass));

// The left operand is read before the call that drops the object.
held := TBody.Create;
held.Mass := 4;
PrintLn(FloatToStr(held.Mass * Drop));

procedure Check(const what: String; first: Boolean);
begin
  try
    if first then PrintLn(FloatToStr(Drop * held.Mass))
    else held.Count := held.Count + 1;
  except
    on E: Exception do PrintLn(what + ': ' + E.Message);
  end;
end;
held := TBody.Create;
Check('after the call', True);
Check('store', False);
var gone := TBody.Create;
gone.Free;
try
  gone.Mass := gone.Mass * 2;
except
  on E: Exception do PrintLn('freed: ' + E.Message);
end;
try
  PrintLn(IntToStr(b.Hist[b.Count]));
except
  on E: Exception do PrintLn('element: ' + E.Message);
end;
held := nil;
PrintLn(FloatToStr(held.Pos.X + 1));
