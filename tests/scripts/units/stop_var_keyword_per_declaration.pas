// Each top-level declaration needs its own var: the second one reads as a
// statement.
var a: Integer; b: Integer;
