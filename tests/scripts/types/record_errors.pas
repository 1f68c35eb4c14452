// Faults of records that let reading go on.
type TEmpty = record
end;
type TDuplicate = record
  A, B: Integer;
  A: String;
end;
type TProtected = record
  protected
    Hidden: Integer;
end;
var v := 1;
type TDefaults = record
  NotConstant: Integer = v;
  Incompatible: Integer = 'text';
  Untyped := nil;
end;
// A field with neither type nor value is a Variant: it takes any value.
type TLoose = record
  Anything;
end;
var loose: TLoose;
loose.Anything := 'text';
loose.Anything := 42;
var point: record X, Y: Integer; end;
// Records have no comparison operators.
var other: record X, Y: Integer; end;
var same := point = other;
var missing := point.Z;
