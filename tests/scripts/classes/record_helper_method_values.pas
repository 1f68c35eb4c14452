// Class methods of records, and of helpers for types that are neither
// records nor classes, take no Self: they are plain routines, and become
// routine values where a routine type is expected, named through the type
// or through a value of it. Class methods of helpers for records and
// classes take the helped type's meta value as Self, from a type name, a
// value, an object (its class) or their own Self; those of helpers for
// class-of types, interfaces and arrays take no Self.
type TIntFunc = function(n: Integer): Integer;

procedure Apply(const what: String; f: TIntFunc);
begin
  PrintLn(what + ': ' + IntToStr(f(10)));
end;

type TPoint = record
  X: Integer;
  class function Twice(n: Integer): Integer; static;
  class function Thrice(n: Integer): Integer;
  function Scaled(n: Integer): Integer;
end;

class function TPoint.Twice(n: Integer): Integer; begin Result := 2 * n; end;
class function TPoint.Thrice(n: Integer): Integer; begin Result := 3 * n; end;
// A class method named inside an instance method is a value as well.
function TPoint.Scaled(n: Integer): Integer;
var f: TIntFunc;
begin
  f := Twice;
  Result := f(n) + X;
end;

type TIntHelper = helper for Integer
  class function Neg(n: Integer): Integer;
  function Plus(n: Integer): Integer;
end;

class function TIntHelper.Neg(n: Integer): Integer; begin Result := -n; end;
function TIntHelper.Plus(n: Integer): Integer;
begin
  Apply('own class method', Neg);
  Result := Self + n;
end;

var r: TPoint;
r.X := 1;
var f: TIntFunc := TPoint.Twice;
PrintLn(f(4));
f := r.Thrice;
PrintLn(f(4));
Apply('record type', TPoint.Thrice);
Apply('record value', r.Twice);
PrintLn(r.Scaled(5));
f := Integer.Neg;
PrintLn(f(4));
// "@" takes the same values, also where no routine type is expected.
f := @r.Twice;
PrintLn(f(6));
var g := @TPoint.Thrice;
PrintLn(g(6));
f := @Integer.Neg;
PrintLn(f(6));
var i := 3;
Apply('helper through a value', i.Neg);
Apply('helper through the type', Integer.Neg);
PrintLn(i.Plus(1));
PrintLn(Integer.Neg(7));

type TPointHelper = record helper for TPoint
  class function Origin(n: Integer): Integer;
  class function Again(n: Integer): Integer;
  function Shifted: Integer;
end;

class function TPointHelper.Origin(n: Integer): Integer; begin Result := n + 1000; end;
class function TPointHelper.Again(n: Integer): Integer; begin Result := Origin(n) + 1; end;
function TPointHelper.Shifted: Integer; begin Result := X + Origin(0); end;

PrintLn(TPoint.Origin(1));
PrintLn(r.Origin(2));
PrintLn(TPoint.Again(3));
PrintLn(r.Shifted);

type TAnimal = class
end;
type TDog = class(TAnimal)
end;
type TAnimalHelper = class helper for TAnimal
  class function Kind(n: Integer): String;
  class function Twice(n: Integer): String;
  function Describe: String;
end;

class function TAnimalHelper.Kind(n: Integer): String; begin Result := ClassName + ' ' + IntToStr(n); end;
class function TAnimalHelper.Twice(n: Integer): String; begin Result := Kind(n) + Kind(n + 1); end;
function TAnimalHelper.Describe: String; begin Result := Kind(0); end;

var pet: TAnimal := TDog.Create;
PrintLn(TAnimal.Kind(1));
PrintLn(TDog.Kind(2));
PrintLn(pet.Kind(3));
PrintLn(pet.Twice(4));
PrintLn(pet.Describe);

type TMetaHelper = class helper for TClass
  class function Count(n: Integer): String;
  function Named: String;
end;

class function TMetaHelper.Count(n: Integer): String; begin Result := 'count ' + IntToStr(n); end;
function TMetaHelper.Named: String; begin Result := Self.ClassName; end;

var cls: TClass := TDog;
PrintLn(cls.Named);
PrintLn(cls.Count(2));

type IShape = interface
  function Sides: Integer;
end;
type TSquare = class(TObject, IShape)
  function Sides: Integer;
end;
function TSquare.Sides: Integer; begin Result := 4; end;
type TShapeHelper = interface helper for IShape
  class function Scale(n: Integer): Integer;
  function Perimeter: Integer;
end;
class function TShapeHelper.Scale(n: Integer): Integer; begin Result := n * 10; end;
function TShapeHelper.Perimeter: Integer; begin Result := Scale(Sides); end;

var shape: IShape := TSquare.Create;
PrintLn(shape.Scale(1));
PrintLn(shape.Perimeter);

type TNumbersHelper = helper for array of Integer
  class function Start(n: Integer): Integer;
  function Total: Integer;
end;
class function TNumbersHelper.Start(n: Integer): Integer; begin Result := n; end;
function TNumbersHelper.Total: Integer;
var x: Integer;
begin
  Result := Start(100);
  for x in Self do Result += x;
end;

var numbers: array of Integer := [1, 2, 3];
PrintLn(numbers.Total);
PrintLn(numbers.Start(5));
