// new T[n, ...] creates a dynamic array, an array of arrays for several
// lengths, each element holding its type's default.
var grid := new Integer[2, 3];
PrintLn(grid.Length);
PrintLn(grid[0].Length);
grid[1][2] := 5;
PrintLn(grid[1, 2]);
PrintLn(grid[0, 2]);

var names: array of String := new String[4];
PrintLn(names.Length);
PrintLn('[' + names[3] + ']');

PrintLn(new Float[3].Length);
PrintLn(new Integer[2][1]);

// Every row is an array of its own.
grid[0].Add(9);
PrintLn(grid[0].Length);
PrintLn(grid[1].Length);

var n := 2;
var cube := new Boolean[n, n + 1, 1];
PrintLn(cube[1][2][0]);
PrintLn(Length(new Integer[0]));

type TPoint = record X, Y: Integer; end;
var points := new TPoint[2];
points[1].Y := 4;
PrintLn(points[1].Y + points[0].X);
