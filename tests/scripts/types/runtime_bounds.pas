// Indexes that are not constant are checked when they run.
type TGrid = array [0..1, 0..2] of Integer;
var grid: TGrid;
var i := 1;
var j := 2;
grid[i, j] := 5;
PrintLn('grid[i, j] = ' + IntToStr(grid[i, j]));
j := 3;
PrintLn(grid[i, j]);
