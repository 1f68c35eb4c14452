// Static arrays: bounds, index types, nesting, constants and copies.
type TRange = array [2..4] of Integer;
var r: TRange;
r[2] := 20;
r[4] := 40;
PrintLn('r[2] + r[4] = ' + IntToStr(r[2] + r[4]));
PrintLn('r[3] starts at ' + IntToStr(r[3]));

// A Boolean index has the two elements False and True.
type TByFlag = array [Boolean] of String;
var byFlag: TByFlag;
byFlag[False] := 'no';
byFlag[True] := 'yes';
PrintLn('byFlag: ' + byFlag[False] + ' ' + byFlag[True]);
var count := 0;
var s: String;
for s in byFlag do count := count + 1;
PrintLn('byFlag has ' + IntToStr(count) + ' elements');

// An enumeration index covers its lowest to highest value.
type TSpread = (spTwo = 2, spFive = 5);
type TBySpread = array [TSpread] of Integer;
var bySpread: TBySpread;
var n: Integer;
count := 0;
for n in bySpread do count := count + 1;
PrintLn('bySpread has ' + IntToStr(count) + ' elements');
bySpread[spFive] := 5;
bySpread[spTwo] := 2;
PrintLn('bySpread ends: ' + IntToStr(bySpread[spTwo]) + ' ' + IntToStr(bySpread[spFive]));

// Two ranges make an array of arrays: the first range is the outer one.
type TGrid = array [0..1, 0..2] of Integer;
var grid: TGrid;
var i, j: Integer;
for i := 0 to 1 do
  for j := 0 to 2 do
    grid[i, j] := i * 10 + j;
PrintLn('grid[1, 2] = ' + IntToStr(grid[1, 2]));
PrintLn('grid[1][0] = ' + IntToStr(grid[1][0]));
count := 0;
var row: array [0..2] of Integer;
for row in grid do count := count + 1;
PrintLn('grid has ' + IntToStr(count) + ' rows');
count := 0;
for n in grid[0] do count := count + 1;
PrintLn('grid[0] has ' + IntToStr(count) + ' elements');
row := grid[1];
PrintLn('last row: ' + IntToStr(row[0]) + ' ' + IntToStr(row[1]) + ' ' + IntToStr(row[2]));

// Boolean and Integer ranges together.
type TTable = array [Boolean, 0..2] of Integer;
var table: TTable;
table[True, 2] := 7;
table[False, 0] := 3;
PrintLn('table[True, 2] + table[False, 0] = ' + IntToStr(table[True, 2] + table[False, 0]));

// A one-element Boolean range holds only its own value.
type TOnlyTrue = array [True..True] of Integer;
var onlyTrue: TOnlyTrue;
onlyTrue[True] := 11;
PrintLn('onlyTrue[True] = ' + IntToStr(onlyTrue[True]));

// Assignment copies the cells.
var saved: TGrid;
saved := grid;
grid[0, 0] := 99;
PrintLn('saved[0, 0] after changing grid = ' + IntToStr(saved[0, 0]));

// Constants, nested ones included.
const Corners: TGrid = [[1, 2, 3], [4, 5, 6]];
PrintLn('Corners[1, 1] = ' + IntToStr(Corners[1, 1]));
grid := [[6, 5, 4], [3, 2, 1]];
PrintLn('grid[0, 0] after a constant = ' + IntToStr(grid[0, 0]));
var floats: array [1..2] of Float := [1, 2];
PrintLn('floats[2] / 4 = ' + FloatToStr(floats[2] / 4));

// Bounds from constant expressions.
const Size = 3;
type TSized = array [Size - 2 .. Size * 2] of Integer;
var sized: TSized;
count := 0;
for n in sized do count := count + 1;
PrintLn('TSized has ' + IntToStr(count) + ' elements');
