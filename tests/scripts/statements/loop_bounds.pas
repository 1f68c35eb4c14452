// Counting loops whose bounds are constants or Integer variables plus or
// minus a constant (read in place): locals, globals and parameters, upward,
// downward and with a step; the bounds are read once, before the first
// run of the body, even when the body changes the variable they read; the
// body may change the control variable; a start past the end runs nothing.
var g : Integer = 3;

procedure Line(name : String; s : String);
begin
  PrintLn(name + ':' + s);
end;

procedure Loops(n : Integer);
var
  i, k : Integer;
  s : String;
begin
  s := '';
  for i := 0 to n - 1 do s := s + ' ' + IntToStr(i);
  Line('0 to n-1', s);
  s := '';
  for i := n + 1 downto g do s := s + ' ' + IntToStr(i);
  Line('n+1 downto g', s);
  s := '';
  k := 2;
  for i := k to k + 3 do begin
    s := s + ' ' + IntToStr(i);
    k := 100;
  end;
  Line('k to k+3, k changed', s);
  s := '';
  for i := g - 3 to n step 2 do s := s + ' ' + IntToStr(i);
  Line('g-3 to n step 2', s);
  s := '';
  for i := 1 to 10 do begin
    s := s + ' ' + IntToStr(i);
    i := i + 2;
  end;
  Line('1 to 10, i changed', s);
  s := '';
  for i := n to n - 1 do s := s + ' ' + IntToStr(i);
  Line('n to n-1', s + ' (none) i=' + IntToStr(i));
  s := '';
  for i := High(Integer) - 2 to High(Integer) do s := s + ' ' + IntToStr(i - High(Integer));
  Line('to High', s + ' i=' + IntToStr(i - High(Integer)));
  for g := g to g + 2 do s := s + ' g' + IntToStr(g);
  Line('global control', s);
end;

Loops(5);
