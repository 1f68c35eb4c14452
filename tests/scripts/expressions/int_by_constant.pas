// Integer div and mod by a constant over the operand shapes read in place
// (locals, globals, fields, elements, var parameters, nodes), with negative
// dividends and divisors, and Integer results read as Floats.
type TPair = record a, b : Integer; end;

var g : Integer = -17;
var gp : TPair;
var ga : array [0..2] of Integer;

procedure Show(name : String; v : Integer);
begin
  PrintLn(name + ' ' + IntToStr(v));
end;

procedure Shapes(var r : Integer; p : TPair);
var
  l : Integer;
  i : Integer;
begin
  l := 29;
  i := 2;
  Show('local div 4', l div 4);
  Show('local mod 4', l mod 4);
  Show('global div 5', g div 5);
  Show('global mod 5', g mod 5);
  Show('global div -5', g div -5);
  Show('global mod -5', g mod -5);
  Show('field div 3', p.a div 3);
  Show('field mod 3', p.b mod 3);
  Show('element div 7', ga[i] div 7);
  Show('element mod 7', ga[i] mod 7);
  Show('var param div 2', r div 2);
  Show('var param mod 2', r mod 2);
  Show('node div 2', (l + g) div 2);
  Show('node mod 10', (l * g) mod 10);
  Show('div 1', g div 1);
  Show('mod 1', g mod 1);
  Show('big div 3', High(Integer) div 3);
  Show('low div 2', Low(Integer) div 2);
  Show('low mod 7', Low(Integer) mod 7);
  PrintLn('float ' + FloatToStr(1.0 / ((l + i) * (l + i + 1) div 2 + i + 1)));
  PrintLn('float sum ' + FloatToStr(0.5 + (l mod 4 + i)));
end;

var x : Integer = -9;
gp.a := -10; gp.b := 11;
ga[2] := -50;
Shapes(x, gp);
