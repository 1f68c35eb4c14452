// Dynamic arrays declared in types and variables, filled from static arrays.
type TInts = array of Integer;
var d: TInts := [10, 20, 30];
PrintLn('from a constant: ' + IntToStr(d[0] + d[1] + d[2]));

// Each assignment of a constant makes a new array: changing one never
// changes what the next assignment gives.
var k: Integer;
for k := 1 to 2 do begin
  d := [1, 2, 3];
  PrintLn('fresh constant, pass ' + IntToStr(k) + ': ' + IntToStr(d[0]));
  d[0] := 100;
end;

// A static array is copied: the dynamic array does not see later changes.
var s: array [1..3] of Integer := [7, 8, 9];
d := s;
s[1] := 0;
PrintLn('copied from a static array: ' + IntToStr(d[0]) + ' ' + IntToStr(d[2]));

// Assigning a dynamic array shares it.
var e: TInts;
e := d;
e[1] := 88;
PrintLn('shared: ' + IntToStr(d[1]));

// Elements of other types; Integer constants become Float elements.
var f: array of Float := [1, 2.5];
PrintLn('floats: ' + FloatToStr(f[0] + f[1]));
var words: array of String := ['a', 'b'];
PrintLn('strings: ' + words[0] + words[1]);

// Arrays of arrays index like a grid.
var grid: array of array of Integer;
var rowA: array of Integer := [1, 2];
var rowB: array of Integer := [3, 4];
var rows: array [0..1] of array of Integer;
rows[0] := rowA;
rows[1] := rowB;
grid := rows;
PrintLn('grid[1, 0] = ' + IntToStr(grid[1, 0]) + ', grid[0][1] = ' + IntToStr(grid[0][1]));
