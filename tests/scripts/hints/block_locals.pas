// Locals of nested blocks get the unused-variable hints when their block
// ends, as a routine's locals do when its body ends.
var total := 0;
begin
  var unusedHere: Integer;
  var readOnly: Integer;
  total := total + readOnly;
  var counter: Integer;
  for counter := 1 to 3 do begin
    var step := counter;
    var neverUsed: String;
    total += step;
  end;
  var items: array of Integer;
  items.Add(2);
  var each: Integer;
  for each in items do total += each;
end;

procedure P;
begin
  if total > 0 then begin
    var deep: Integer;
    var deepRead: Integer;
    total := deepRead;
  end;
  repeat
    var inLoop: Float;
    total -= 1;
  until total <= 0;
  try
    var inTry: Integer;
  finally
    var inFinally := 1;
  end;
end;

P;
PrintLn(total);
