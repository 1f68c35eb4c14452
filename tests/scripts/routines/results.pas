// Results: Result, the function's name, exit with a value, recursion and
// forward declarations.
function Fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;
PrintLn('Result: ' + IntToStr(Fib(20)));

function Fact(n: Integer): Integer;
begin
  if n <= 1 then
    Fact := 1
  else
    Fact := n * Fact(n - 1);
end;
PrintLn('function name: ' + IntToStr(Fact(15)));

function SignText(v: Float): String;
begin
  if v < 0 then exit('negative');
  if v = 0 then exit 'zero';
  Result := 'positive';
end;
PrintLn('exit value: ' + SignText(-1) + ' ' + SignText(0) + ' ' + SignText(2.5));

var visited := '';
procedure Walk(n: Integer);
begin
  visited := visited + IntToStr(n);
  if n = 0 then exit;
  Walk(n - 1);
  visited := visited + '.';
end;
Walk(3);
PrintLn('plain exit: ' + visited);

// A result that is never set holds its type's default.
function Nothing: Integer;
begin
end;
function NoText: String;
begin
end;
PrintLn('defaults: ' + IntToStr(Nothing) + ' [' + NoText + ']');

// Each call starts with fresh locals.
function Fresh(add: Integer): Integer;
var acc: Integer;
const Base = 100;
begin
  acc := acc + add;
  Result := Base + acc;
end;
PrintLn('fresh locals: ' + IntToStr(Fresh(1)) + ' ' + IntToStr(Fresh(2)));

function IsEven(n: Integer): Boolean; forward;
function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then
    Result := False
  else
    Result := IsEven(n - 1);
end;
function IsEven(n: Integer): Boolean;
begin
  if n = 0 then
    Result := True
  else
    Result := IsOdd(n - 1);
end;
PrintLn('forward: ' + BoolToStr(IsEven(10)) + ' ' + BoolToStr(IsOdd(7)) + ' ' + BoolToStr(IsEven(7)));

// The implementation of a forward declaration may leave out its parameters.
function Cube(x: Integer): Integer; forward;
function Cube: Integer;
begin
  Result := x * x * x;
end;
PrintLn('implicit parameters: ' + IntToStr(Cube(3)));

// A header without ";" before its body is only a warning.
function Answer: Integer
begin
  Result := 42;
end;
PrintLn('missing semicolon: ' + IntToStr(Answer));
