// With the symbol dictionary kept, variables never mentioned again, never
// written, and function results never set are reported when their scope
// ends; a value at the declaration counts as a write.
var unused: Integer;
var onlyRead: Integer;
var initialised := 5;
var written: Integer;
written := onlyRead;

type TPoint = record X, Y: Integer; end;
var p: TPoint;
p.X := 1;
var list: array of Integer;
list.Add(1);
var total: Integer;
var k: Integer;
for k := 1 to 2 do total += k;
var each: Integer;
for each in list do total += each;

procedure Bump(var n: Integer);
begin
  n := n + 1;
end;
var counter: Integer;
Bump(counter);

function Forgets(a: Integer): Integer;
var local: Integer;
begin
  PrintLn(a);
end;

function Named: Integer;
begin
  Named := 3;
end;

function Sets: Integer;
var temp: String;
begin
  Result := Length(temp);
end;

PrintLn(written + p.X + total + counter + Forgets(1) + Named + Sets);
