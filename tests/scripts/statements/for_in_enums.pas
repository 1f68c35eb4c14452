// for ... in over enumeration types: every value from the lowest to the
// highest, the gaps of explicit values included.
type TColor = (Red, Green, Blue);
var c: TColor;
for c in TColor do PrintLn(Ord(c));

type TSparse = (One = 1, Five = 5);
var sp: TSparse;
for sp in TSparse do Print(Ord(sp));
PrintLn('');

type TScoped = enum (First, Second);
var sc: TScoped;
for sc in TScoped do PrintLn(Ord(sc));

type TFlags = flags (fA, fB, fC);
var fl: TFlags;
for fl in TFlags do Print(Ord(fl));
PrintLn('');

for c in TColor do begin
  if c = Blue then break;
  PrintLn('before blue ' + IntToStr(Ord(c)));
end;
PrintLn(Ord(c));
