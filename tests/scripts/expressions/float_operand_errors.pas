// Faults inside Float operands that are read in place: a bound check of an
// element index, overflow and division by zero still raise, are caught by
// the script, and an uncaught one is reported at the element's position.
type TVec = record x, y : Float; end;
var a : array [0..2] of TVec;
var i : Integer;
var f, z : Float;

procedure Probe(var v : TVec; k : Integer);
var la : array [1..2] of TVec;
begin
  try
    f := la[k].x * v.y;
    PrintLn('no fault at ' + IntToStr(k));
  except
    PrintLn('bound fault at ' + IntToStr(k));
  end;
end;

i := 5; f := 1e300; z := 0;
Probe(a[0], 0);
Probe(a[1], 1);
Probe(a[2], 3);
f := 1e300;
try f := f * f; except PrintLn('overflow'); end;
try f := a[1].x / z; except PrintLn('division by zero'); end;
try if a[i].x < f then PrintLn('unreached'); except PrintLn('bound fault in a condition'); end;
f := 2;
f := f - a[i].y;
