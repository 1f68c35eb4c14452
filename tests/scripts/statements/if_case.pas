// if with and without else, the empty then-part, and case with values,
// lists, ranges and else.
var c := False;
if c then PrintLn('then') else PrintLn('else');
if not c then PrintLn('then');
if c then else PrintLn('runs when false');
if True then if c then PrintLn('inner') else PrintLn('else binds to the inner if');
var v: Variant := True;
if v then PrintLn('variant condition');
var i: Integer;
for i := 0 to 6 do
  case i of
    0: PrintLn('zero');
    1, 2: PrintLn('one or two');
    3..4: PrintLn('three to four');
  else
    PrintLn('other'); PrintLn('  (else takes a list)');
  end;
case 4 of
  1..5: PrintLn('first match wins');
  4: PrintLn('never');
end;
case 'b' of
  'a': PrintLn('a');
  'b', 'c': PrintLn('b or c');
end;
case 2.5 of
  1.0..2.0: PrintLn('low');
  2.0..3.0: PrintLn('high');
end;
case 9 of
  1: PrintLn('no match, no else');
end;
