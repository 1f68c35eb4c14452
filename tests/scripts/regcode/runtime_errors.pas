// Run-time errors raised inside routine bodies, caught by the main
// program: the same messages and call stacks on both ways of running.

function Divide(a, b: Integer): Integer;
begin
  Result := a div b;
end;

function Outer(a, b: Integer): Integer;
begin
  Result := Divide(a, b) + 1;
end;

function FDiv(x, y: Float): Float;
begin
  Result := x / y;
end;

function Grow(x: Float; n: Integer): Float;
var i: Integer;
begin
  Result := x;
  for i := 1 to n do Result := Result * Result;
end;

function Deep(n: Integer): Integer;
begin
  if n = 0 then Result := 0 else Result := Deep(n - 1) + 1;
end;

procedure Report(const what: String; E: Exception);
begin
  PrintLn(what + ': ' + E.ClassName + ': ' + E.Message);
  PrintLn(E.StackTrace);
end;

try
  PrintLn(Outer(7, 0));
except
  on E: Exception do Report('div', E);
end;

try
  PrintLn(FDiv(1.0, 0.0));
except
  on E: Exception do Report('float div', E);
end;

try
  PrintLn(Grow(10.0, 12));
except
  on E: Exception do Report('overflow', E);
end;

function Norm(x, y: Float): Float;
begin
  Result := Sqrt(x * x + y * y) + Sqrt(y);
end;

try
  PrintLn(Norm(3, 4));
  PrintLn(Norm(3, -4));
except
  on E: Exception do Report('sqrt', E);
end;

var Hits: Integer;

procedure Hit(n: Integer);
begin
  Inc(Hits, n);
  Hits := Hits * 2;
end;

Hit(3);
Hit(4);
PrintLn(Hits);

// The run goes on normally after each of them.
PrintLn(Outer(7, 2));
PrintLn(Deep(50));

// Past the recursion limit the run ends, whatever handler is around.
try
  PrintLn(Deep(100000));
except
  on E: Exception do Report('deep', E);
end;
