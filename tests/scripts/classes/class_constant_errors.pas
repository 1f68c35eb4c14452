// A class constant needs a constant value of its declared type, and a name
// no other member of its type has.
var v := 3;
type TA = class
  const Bad = v;
  const Wrong: Integer = 'x';
  const Twice = 1;
  const Twice = 2;
  F: Integer;
  const F = 3;
end;
type TB = class
  const Missing;
end;
