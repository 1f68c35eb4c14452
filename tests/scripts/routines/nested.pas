// Nested routines: declared among a body's statements in a script, and
// among the local declarations in a unit's implementation. They see the
// parameters and locals of every enclosing routine.
uses RoutineShapes;

function SumOfSquares(n: Integer): Integer;
var acc: Integer;
begin
  function Square(k: Integer): Integer;
  begin
    Result := k * k;
  end;
  procedure Add(k: Integer);
  begin
    acc := acc + Square(k);
  end;
  var i: Integer;
  for i := 1 to n do
    Add(i);
  Result := acc;
end;
PrintLn('nested in a script: ' + IntToStr(SumOfSquares(4)));

// Three levels, with recursion at the middle one: each call of Count has its
// own frame, which the innermost routine reaches.
var trace := '';
procedure Count(depth: Integer);
var mark: String;
begin
  procedure Note;
  begin
    procedure Write;
    begin
      trace := trace + mark + IntToStr(depth);
    end;
    Write;
  end;
  mark := Chr(64 + depth);
  if depth < 3 then Count(depth + 1);
  Note;
end;
Count(1);
PrintLn('frames per call: ' + trace);

// A nested routine that calls back into its enclosing routine: the frame
// each call of Inner reaches is the one of the Walk that called it.
function Walk(n: Integer): String;
var tag: String;
begin
  function Inner: String;
  begin
    if n > 0 then Result := tag + Walk(n - 1) else Result := tag;
  end;
  tag := IntToStr(n);
  Result := Inner + tag;
end;
PrintLn('callback through a nested routine: ' + Walk(3));

PrintLn('unit nested: ' + IntToStr(Perimeter(3, 4)) + ' ' + Describe(3, 4));
PrintLn('unit overloads: ' + IntToStr(Scale(4)) + ' ' + Scale('ab'));
