// Float arithmetic and comparisons over every operand shape that is read in
// place: constants, local and global variables, fields of local and global
// records, fields of array elements indexed by a variable, by-reference
// parameters and their fields, and operands that stay nodes.
type TVec = record x, y, z : Float; end;
type TVecs = array [0..2] of TVec;

var g : Float = 2.5;
var gv : TVec;
var ga : TVecs;
var gf : array [1..3] of Float;

procedure Show(name : String; v : Float);
begin
  PrintLn(name + ' ' + FloatToStr(v));
end;

procedure Shapes(var r : TVec; const c : TVec; var f : Float; a : TVec);
var
  l : Float;
  lv : TVec;
  la : TVecs;
  i : Integer;
begin
  l := 1.25;
  lv.x := 3; lv.y := -0.5; lv.z := 8;
  for i := 0 to 2 do begin
    la[i].x := i + 0.5; la[i].y := i * 2; la[i].z := -i;
  end;
  i := 1;
  Show('const*local', 2 * l);
  Show('local*const', l * 4);
  Show('local+global', l + g);
  Show('global-local', g - l);
  Show('field/local', lv.x / l);
  Show('global field*field', gv.y * lv.z);
  Show('element field+const', la[i].x + 1);
  Show('element field*global element field', la[i].y * ga[i].z);
  Show('global element-local element', ga[2].x - la[2].x);
  Show('var param field*const param field', r.x * c.y);
  Show('var param/const', f / 4);
  Show('value param field-local', a.z - l);
  Show('global array*local', gf[i + 1] * l);
  Show('node+field', Sqrt(lv.z * 2) + lv.y);
  Show('nested', (l + lv.x) * (lv.z - g) / (la[i].x - 0.5));
  if l < g then PrintLn('local < global');
  if lv.y <= -0.5 then PrintLn('field <= const');
  if la[i].x > ga[i].x then PrintLn('element > global element') else PrintLn('element <= global element');
  if r.x >= c.x then PrintLn('var field >= const field');
  if f <> f + 1 then PrintLn('var param <> node');
  if a.z = 8 then PrintLn('value field = const');
  r.x := r.x * l;
  f := f * f - l;
end;

var p, q : TVec;
var pf : Float;
gv.x := 1; gv.y := 2; gv.z := 3;
ga[0].x := 10; ga[1].x := 20; ga[2].x := 30;
ga[1].z := -4;
gf[1] := 1; gf[2] := 0.5; gf[3] := 0.25;
p.x := 6; q.x := 6; q.y := 7; pf := 9;
Shapes(p, q, pf, gv);
Show('p.x', p.x);
Show('pf', pf);
