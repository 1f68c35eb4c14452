// Records carry methods, properties, class constants and static class
// methods; Self is the record itself, changed in place.
type TCounter = record
  Value: Integer;
  procedure Increment;
  procedure Add(n: Integer);
  function Doubled: Integer;
  function GetHalf: Integer;
  property Half: Integer read GetHalf;
  class function From(n: Integer): TCounter; static;
  const Limit = 10;
end;

procedure TCounter.Increment;
begin
  Inc(Value);
end;

procedure TCounter.Add(n: Integer);
begin
  while n > 0 do begin
    Increment;
    Dec(n);
  end;
end;

function TCounter.Doubled: Integer;
begin
  Result := Self.Value * 2;
end;

function TCounter.GetHalf: Integer;
begin
  Result := Value div 2;
end;

class function TCounter.From(n: Integer): TCounter;
begin
  Result.Value := n;
end;

var c: TCounter;
c.Increment;
c.Add(4);
PrintLn(c.Value);
PrintLn(c.Doubled);
PrintLn(c.Half);
var d := TCounter.From(7);
d.Increment;
PrintLn(d.Value);
PrintLn(TCounter.Limit);
PrintLn(c.Limit);
// Record values are copies: changing one leaves the other.
var e := d;
e.Add(2);
PrintLn(IntToStr(d.Value) + ' ' + IntToStr(e.Value));

// A record's default array property is reached by indexing the record.
type TRow = record
  Cells: array [0..2] of Integer;
  function Get(i: Integer): Integer;
  procedure Put(i: Integer; v: Integer);
  property Items[i: Integer]: Integer read Get write Put; default;
end;
function TRow.Get(i: Integer): Integer; begin Result := Cells[i]; end;
procedure TRow.Put(i: Integer; v: Integer); begin Cells[i] := v * 2; end;
var r: TRow;
r[1] := 5;
r.Items[2] := 7;
PrintLn(r[1] + r.Items[2]);
