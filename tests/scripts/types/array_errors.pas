// Faults of array types that let reading go on.
// Reversed bounds: reported, and the array becomes 5..5.
type TReversed = array [5..3] of Integer;
var reversed: TReversed;
reversed[5] := 1;
reversed[6] := 1;
// Bounds that are not constant or not ordinal.
var n := 3;
type TNotConstant = array [1..n] of Integer;
type TNotOrdinal = array [1.5..3] of Integer;
type TMixed = array [False..3] of Integer;
// An open array is only a parameter's or a declared type.
type TOpenWithIndex = array [0..1] of const;
var open: array of const;
// Indexes beyond the bounds of either dimension.
type TGrid = array [0..1, 0..2] of Integer;
var grid: TGrid;
grid[1, 2] := 0;
grid[2, 0] := 0;
grid[0, 3] := 0;
grid[-1, 0] := 0;
grid[0, 1, 2] := 0;
// Index types.
type TByFlag = array [Boolean] of Integer;
var byFlag: TByFlag;
byFlag[1] := 0;
// Static arrays of another length do not assign.
var short: array [0..1] of Integer;
short := [1, 2, 3];
