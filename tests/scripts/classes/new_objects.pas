// new constructs through the class's default constructor, from a class name,
// a class reference variable or a parenthesised class reference.
type TA = class
  N: Integer;
  constructor Create(v: Integer);
end;
type TB = class(TA) end;
constructor TA.Create(v: Integer); begin N := v; end;
var a: TA := new TB(4);
PrintLn(a.N);
PrintLn((new TA(5)).N);
var c: class of TA := TB;
var b := new c(6);
PrintLn(b.ClassName + IntToStr(b.N));
var cr: TClass := TB;
PrintLn((new (cr)).ClassName);
