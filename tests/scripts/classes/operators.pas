// Class operators: compound assignments and `in` on a class, implemented by
// its methods; global operator overloads implemented by routines.
type TBag = class
  FItems: array of String;
  procedure AddItem(s: String);
  procedure AddCount(n: Integer);
  function Has(s: String): Boolean;
  class operator += String uses AddItem;
  class operator += Integer uses AddCount;
  class operator in String uses Has;
end;
procedure TBag.AddItem(s: String); begin FItems.Add(s); end;
procedure TBag.AddCount(n: Integer); var i: Integer; begin for i := 1 to n do FItems.Add('#'); end;
function TBag.Has(s: String): Boolean; begin Result := FItems.IndexOf(s) >= 0; end;
var b := TBag.Create;
b += 'apple';
b += 'pear';
b += 2;
PrintLn(b.FItems.Length);
PrintLn('pear' in b);
PrintLn('plum' in b);

type TVec = record X, Y: Float; end;
function AddVec(a, b: TVec): TVec; begin Result.X := a.X + b.X; Result.Y := a.Y + b.Y; end;
function ScaleVec(a: TVec; f: Float): TVec; begin Result.X := a.X * f; Result.Y := a.Y * f; end;
operator + (TVec, TVec): TVec uses AddVec;
operator * (TVec, Float): TVec uses ScaleVec;
var v, w: TVec;
v.X := 1; v.Y := 2; w.X := 10; w.Y := 20;
var z := v + w * 2.0;
PrintLn(FloatToStr(z.X) + ' ' + FloatToStr(z.Y));
// A class operator is inherited.
type TBigBag = class(TBag) end;
var big := TBigBag.Create;
big += 'fig';
PrintLn('fig' in big);
// Script operators take part in larger expressions.
var sum := v;
var k: Integer;
for k := 1 to 3 do sum := sum + v;
PrintLn(FloatToStr(sum.X) + ' ' + FloatToStr(sum.Y));
