// Instance methods of records and helpers pass their record or helped
// value as an argument, which a routine value cannot carry, and so do the
// class methods of helpers for records and classes (their meta value):
// named where a routine type is expected, they are called, and the call
// or its result does not fit. An instance method through a type name
// needs a value.
type TProc = procedure;
type TIntFunc = function(n: Integer): Integer;
procedure Run(f: TIntFunc); begin end;

type TPoint = record
  X: Integer;
  procedure Show;
  function Add(n: Integer): Integer;
end;
procedure TPoint.Show; begin end;
function TPoint.Add(n: Integer): Integer; begin Result := X + n; end;

type TIntHelper = helper for Integer
  function Plus(n: Integer): Integer;
end;
function TIntHelper.Plus(n: Integer): Integer; begin Result := Self + n; end;

type TAnimal = class end;
type TAnimalHelper = class helper for TAnimal
  class function Kind(n: Integer): Integer;
end;
class function TAnimalHelper.Kind(n: Integer): Integer; begin Result := n; end;

var r: TPoint;
var p: TProc := r.Show;
p := @r.Show;
var f: TIntFunc := r.Add;
Run(r.Add);
var i := 1;
f := i.Plus;
f := TAnimal.Kind;
f := TPoint.Add;
