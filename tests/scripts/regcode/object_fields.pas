// Fields of objects held by a frame variable (Self, a parameter, a local)
// read and written in lowered bodies; nil and destroyed objects raise at
// the field, after the value of a store.
type
  TAcc = class
    F: Integer;
    X, Y: Float;
    On: Boolean;
    function Sum(n: Integer): Integer;
    function Dot(n: Integer): Float;
  end;

function TAcc.Sum(n: Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to n do begin
    Result := Result + F;
    F := F + 1;
  end;
end;

function TAcc.Dot(n: Integer): Float;
var i: Integer;
begin
  Result := 0;
  for i := 1 to n do begin
    Result := Result + X * Y;
    X := X + 0.5;
  end;
end;

function Through(o: TAcc; n: Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to n do
    if o.On then Result := Result + o.F;
end;

function Noisy(v: Float): Float;
begin
  PrintLn('value first');
  Result := v;
end;

procedure StoreInto(o: TAcc);
begin
  o.Y := Noisy(2.5);
end;

procedure Clear(var o: TAcc);
begin
  o := nil;
end;

function Drops(o: TAcc): Integer;
begin
  Result := o.F;
  Clear(o);
  Result := Result + o.F;
end;

var a := TAcc.Create;
a.F := 3; a.X := 1; a.Y := 2;
PrintLn(a.Sum(4));
PrintLn(a.F);
PrintLn(a.Dot(3));
PrintLn(Through(a, 5));
a.On := True;
PrintLn(Through(a, 5));
StoreInto(a);
PrintLn(a.Y);
try
  PrintLn(Through(nil, 2));
except
  on E: Exception do PrintLn(E.Message);
end;
try
  StoreInto(nil);
except
  on E: Exception do PrintLn(E.Message);
end;
try
  PrintLn(Drops(a));
except
  on E: Exception do PrintLn(E.Message);
end;
var d := TAcc.Create;
d.Free;
PrintLn(Through(d, 1));
