// Scalar arguments of every shape a lean call reads in place or evaluates:
// Integer variables plus or minus constants (wrapping at the ends of the
// range), Float variables, constants of either kind, Integer arguments of
// Float parameters, Boolean expressions, nested calls, and the defaults of
// each result kind.
var big : Integer = 9223372036854775807;
var small : Integer = -9223372036854775807 - 1;
var f : Float = 1.5;
var k : Integer = 3;

function Show(a : Integer; b : Float; c : Boolean) : String;
begin
  Result := IntToStr(a) + ' ' + FloatToStr(b) + ' ' + BoolToStr(c);
end;

function Twice(x : Integer) : Integer;
begin
  Result := x * 2;
end;

function Half(x : Float) : Float;
begin
  Result := x / 2;
end;

function DefaultInt : Integer; begin end;
function DefaultFloat : Float; begin end;
function DefaultBool : Boolean; begin end;
function DefaultStr : String; begin end;

function Depth(n : Integer) : Integer;
begin
  if n <= 0 then Result := 0 else Result := Depth(n - 1) + 1;
end;

procedure Locals(a, b : Integer);
var i : Integer; s : Float;
begin
  s := 0;
  for i := a to b do s := s + i;
  PrintLn('locals ' + FloatToStr(s));
end;

PrintLn(Show(k, f, k > 2));
PrintLn(Show(k + 1, f, k < 2));
PrintLn(Show(k - 5, 2, True));
PrintLn(Show(big + 1, k, False));
PrintLn(Show(small - 1, 0.25, not (k = 3)));
PrintLn(Show(-7, -f, k <> 3));
PrintLn(Show(Twice(k), Half(f), Twice(k) = 6));
PrintLn(Show(Twice(Twice(k + 2)), Half(Half(k)), True));
PrintLn(IntToStr(Twice(big)) + ' ' + FloatToStr(Half(k)));
PrintLn(IntToStr(DefaultInt) + ' ' + FloatToStr(DefaultFloat) + ' ' + BoolToStr(DefaultBool) + ' [' + DefaultStr + ']');
PrintLn(IntToStr(Depth(500)));
Locals(k, k + 4);
Locals(5, 1);
