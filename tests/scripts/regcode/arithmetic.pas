// Integer, Float and Boolean arithmetic, conditions and loops in routine
// bodies, with the edge cases the two ways of running must agree on.

function Wrap(a, b: Integer): Integer;
begin
  Result := a * b + a - b;
end;

function Quot(a, b: Integer): Integer;
begin
  Result := a div b * 1000 + a mod b;
end;

function Mix(x: Float; n: Integer): Float;
begin
  Result := x * n - x / 4 + n;
end;

function Cmp(a, b: Integer; x, y: Float): Integer;
begin
  Result := 0;
  if a < b then Result := Result + 1;
  if a <= b then Result := Result + 10;
  if a = b then Result := Result + 100;
  if x > y then Result := Result + 1000;
  if (x <> y) and not (a > b) then Result := Result + 10000;
  if (a >= b) or (x >= y) then Result := Result + 100000;
end;

function SumTo(n: Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to n do Result := Result + i;
end;

function SumDown(n: Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := n downto 1 do begin
    if i mod 3 = 0 then continue;
    if i < 3 then break;
    Result := Result + i;
  end;
end;

function Collatz(n: Integer): Integer;
begin
  Result := 0;
  while n <> 1 do begin
    if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;
    Inc(Result);
  end;
end;

function FirstSquareAbove(limit: Integer): Integer;
var k: Integer;
begin
  k := 0;
  repeat
    k := k + 1;
    if k * k > limit then Exit(k);
  until k > 1000;
  Result := -1;
end;

// A counting loop at the top of the Integer range ends after the last value.
function TopOfRange: Integer;
var i, n: Integer;
begin
  n := 0;
  for i := High(Integer) - 2 to High(Integer) do n := n + 1;
  Result := n * 10 + i - (High(Integer) - 2);
end;

// The loop's end is taken once; changing its variable in the body does not
// move it.
function FixedEnd(n: Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to n do begin
    n := n - 1;
    Result := Result + 1;
  end;
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

var counter: Integer;

function Bump(by: Integer): Integer;
begin
  counter := counter + by;
  Result := counter;
end;

// The left operand is read before the call on the right changes it.
function OrderOfOperands: Integer;
begin
  counter := 5;
  Result := counter * 100 + Bump(1) * 10 + counter;
end;

PrintLn(Wrap(High(Integer), 2));
PrintLn(Wrap(-7, 3));
PrintLn(Quot(-7, 2));
PrintLn(Quot(Low(Integer), -1));
PrintLn(Mix(2.5, 3));
PrintLn(Cmp(1, 2, 1.5, 0.5));
PrintLn(Cmp(2, 2, 0.5, 0.5));
PrintLn(Cmp(3, 2, 0.5, 1.5));
PrintLn(SumTo(100000));
PrintLn(SumTo(0));
PrintLn(SumDown(20));
PrintLn(Collatz(27));
PrintLn(FirstSquareAbove(200));
PrintLn(TopOfRange);
PrintLn(FixedEnd(10));
PrintLn(IsOdd(11));
PrintLn(IsEven(11));
PrintLn(OrderOfOperands);

// Calls in the arguments of calls.
function Add3(a, b, c: Integer): Integer;
begin
  Result := a * 100 + b * 10 + c;
end;
PrintLn(Add3(Wrap(1, 2), Quot(9, 2) mod 7, Add3(1, Wrap(0, 1), 2)));

// Boolean variables, local and global.
var Flag: Boolean;

function Logic(n: Integer): Boolean;
var b, c: Boolean;
begin
  b := n > 3;
  c := not b or (n = 0);
  Flag := b and not c;
  Result := b <> c;
end;

PrintLn(Logic(5));
PrintLn(Flag);
PrintLn(Logic(0));
PrintLn(Flag);
