// Records of scalars and variables by reference, in every shape a lean call
// passes in place: local and global record variables and fields and
// elements by value (the callee changes its copy only), the same by var
// (the callee changes the caller's cells), Integer and Float variables by
// var, and a record with a String field, which is copied cell by cell.
type TVec = record x, y, z : Float; end;
type TRay = record o, d : TVec; n : Integer; end;
type TNamed = record v : TVec; name : String; end;

var gv : TVec;
var gr : TRay;
var ga : array [0..2] of TVec;
var gi : Integer = 5;

function Show(const v : TVec) : String;
begin
  Result := FloatToStr(v.x) + ',' + FloatToStr(v.y) + ',' + FloatToStr(v.z);
end;

function Sum(a : TVec; b : TVec) : Float;
begin
  a.x := a.x + 100;  // the copy only
  Result := a.x + a.y + a.z + b.x + b.y + b.z;
end;

procedure Scale(var r : TVec; a : TVec; s : Float);
begin
  r.x := a.x * s;
  r.y := a.y * s;
  r.z := a.z * s;
end;

procedure Bump(var i : Integer; var f : Float; by : Integer);
begin
  i := i + by;
  f := f * 2;
end;

function NameLength(n : TNamed) : Integer;
begin
  n.name := n.name + '!';
  Result := Length(n.name);
end;

procedure Run;
var
  lv, out : TVec;
  lr : TRay;
  la : array [0..1] of TVec;
  f : Float;
  i : Integer;
  nm : TNamed;
begin
  lv.x := 1; lv.y := 2; lv.z := 3;
  gv.x := 0.5; gv.y := 0.25; gv.z := 0.125;
  lr.o := lv; lr.d := gv; lr.n := 7;
  la[1] := lv;
  i := 1;
  PrintLn('local+global ' + FloatToStr(Sum(lv, gv)) + ' then ' + Show(lv));
  PrintLn('fields ' + FloatToStr(Sum(lr.o, lr.d)) + ' then ' + Show(lr.o));
  PrintLn('elements ' + FloatToStr(Sum(la[i], ga[2])) + ' then ' + Show(la[i]));
  Scale(out, lv, 2);
  PrintLn('var local ' + Show(out));
  Scale(gv, gv, 4);
  PrintLn('var global over itself ' + Show(gv));
  Scale(lr.d, lr.o, -1);
  PrintLn('var field ' + Show(lr.d) + ' o ' + Show(lr.o));
  Scale(la[i], la[i], 0.5);
  PrintLn('var element ' + Show(la[1]));
  Scale(gr.o, lv, 3);
  PrintLn('var global field ' + Show(gr.o));
  f := 1.5;
  Bump(i, f, 10);
  Bump(gi, f, -1);
  PrintLn('var scalars ' + IntToStr(i) + ' ' + IntToStr(gi) + ' ' + FloatToStr(f));
  nm.v := lv; nm.name := 'abc';
  PrintLn('string field ' + IntToStr(NameLength(nm)) + ' keeps ' + nm.name);
end;

Run;
