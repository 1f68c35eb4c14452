// Parameter modes: value, var, const and lazy, and default values.
procedure SwapInt(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

procedure SwapFloat(var a, b: Float);
var t: Float;
begin
  t := a; a := b; b := t;
end;

procedure SwapStr(var a, b: String);
var t: String;
begin
  t := a; a := b; b := t;
end;

var i := 1;
var j := 2;
SwapInt(i, j);
PrintLn('var Integer: ' + IntToStr(i) + ' ' + IntToStr(j));

var x := 1.5;
var y := -2.25;
SwapFloat(x, y);
PrintLn('var Float: ' + FloatToStr(x) + ' ' + FloatToStr(y));

var s := 'left';
var t := 'right';
SwapStr(s, t);
PrintLn('var String: ' + s + ' ' + t);

// A value parameter is the callee's own copy.
procedure Clear(n: Integer; text: String);
begin
  n := 0;
  text := '';
end;
Clear(i, s);
PrintLn('value copies: ' + IntToStr(i) + ' ' + s);

// A var parameter passed on to another var parameter reaches the caller's cell.
procedure Twice(var n: Integer);
begin
  SwapInt(n, n);
  n := n * 2;
end;
procedure Relay(var n: Integer);
begin
  Twice(n);
  Twice(n);
end;
Relay(i);
PrintLn('var relayed: ' + IntToStr(i));

procedure Describe(const name: String; const weight: Float);
begin
  PrintLn('const: ' + name + ' ' + FloatToStr(weight));
end;
Describe(t, x);
Describe('lit', 3);

var calls := 0;
function Counted: Integer;
begin
  calls := calls + 1;
  Result := calls;
end;
function Sum3(lazy v: Integer): Integer;
begin
  Result := v + v + v;
end;
function Never(lazy v: Integer): Integer;
begin
  Result := 0;
end;
PrintLn('lazy evaluated each read: ' + IntToStr(Sum3(Counted)) + ' after ' + IntToStr(calls) + ' calls');
Never(Counted);
PrintLn('lazy never read: ' + IntToStr(calls) + ' calls');

function Join(a: String; sep: String = ', '; b: String = 'end'): String;
begin
  Result := a + sep + b;
end;
PrintLn('defaults: ' + Join('a') + ' | ' + Join('a', '-') + ' | ' + Join('a', '+', 'b'));

// An Integer default of a Float parameter becomes a Float.
function Scale(v: Float; factor: Float = 2): Float;
begin
  Result := v * factor;
end;
PrintLn('Float default: ' + FloatToStr(Scale(1.25)) + ' ' + FloatToStr(Scale(1, 0.5)));

procedure Bump(var n: Integer; by: Integer = 1);
begin
  n := n + by;
end;
var k := 10;
Bump(k);
Bump(k, 5);
PrintLn('var with default: ' + IntToStr(k));
