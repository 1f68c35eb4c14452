// in and not in with a dynamic array: whether the array holds the value.
var a: array of Integer;
PrintLn(1 in a);
a.Add(1, 2, 3);
PrintLn(2 in a);
PrintLn(5 in a);
PrintLn(5 not in a);
PrintLn(2 not in a);
PrintLn(1 + 1 in a);

var names: array of String;
names.Add('ann', 'bob');
PrintLn('bob' in names);
PrintLn('Bob' in names);

// An Integer is looked for as a Float.
var floats: array of Float;
floats.Add(1.0, 2.5);
PrintLn(1 in floats);
PrintLn(2 in floats);

// Routine values are found by the routine they denote.
type TFunc = function: Integer;
function FA: Integer; begin Result := 1; end;
function FB: Integer; begin Result := 2; end;
var funcs: array of TFunc;
funcs.Add(FA);
PrintLn(FA in funcs);
PrintLn(FB in funcs);
var v: TFunc := FA;
PrintLn(v in funcs);
PrintLn(funcs.IndexOf(FA));
PrintLn(funcs.IndexOf(FB));
funcs.Add(FB);
PrintLn(funcs.IndexOf(FB));
PrintLn(funcs.IndexOf(FB, 2));

type TProc = procedure;
procedure PA; begin end;
procedure PB; begin end;
var procs: array of TProc;
procs.Add(PA);
procs.Add(PB);
PrintLn(procs.IndexOf(PB));
PrintLn(procs.IndexOf(@PA));
if @PB in procs then PrintLn('PB held');

// Records are compared field by field; a call's array is searched too.
type TPoint = record X, Y: Integer; end;
var points: array of TPoint;
points.SetLength(2);
points[1].X := 3;
var p: TPoint;
p.X := 3;
PrintLn(p in points);
p.X := 4;
PrintLn(p in points);
function Fours: array of Integer;
begin
  Result.Add(4, 44);
end;
PrintLn(44 in Fours());
PrintLn(5 in Fours);
