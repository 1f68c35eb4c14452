// Contracts: preconditions tested on entry, postconditions on exit, old
// values in postconditions, and the messages of failed conditions.
function SafeDiv(a, b: Integer): Integer;
require
  b <> 0 : 'division by zero';
begin
  Result := a div b;
ensure
  Result * b + a mod b = a;
end;
PrintLn('checked division: ' + IntToStr(SafeDiv(17, 5)));

procedure Grow(var n: Integer; by: Integer);
require
  by > 0;
begin
  n := n + by;
ensure
  n = old n + by;
  n > old n : 'n must grow';
end;
var v := 1;
Grow(v, 2);
Grow(v, 3);
PrintLn('old values: ' + IntToStr(v));

function Checked(x: Integer): String;
require
  x >= 0;
  x < 10 : 'x is ' + IntToStr(x);
begin
  Result := IntToStr(x);
end;

procedure Attempt(x: Integer);
begin
  try
    PrintLn('passed: ' + Checked(x));
  except
    PrintLn('failed: ' + IntToStr(x));
  end;
end;
Attempt(5);
Attempt(-1);
Attempt(12);

// The last failure is not caught: it ends the run.
Grow(v, 0);
PrintLn('not reached');
