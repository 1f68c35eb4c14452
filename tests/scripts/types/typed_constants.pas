// Array constants of a declared type, written in parentheses or brackets.
const Primes: array [0..3] of Integer = (2, 3, 5, 7);
PrintLn(Primes[3]);
PrintLn(Length(Primes));

const Ratios: array [1..2] of Float = (1, 2.5);
PrintLn(Ratios[1] / 4);
PrintLn(Ratios[2]);

const Names: array [Boolean] of String = ('F', 'T');
PrintLn(Names[False] + Names[True]);
PrintLn(Names[1 > 0]);

type TColor = (Red, Green, Blue);
const Hex: array [TColor] of String = ('#f00', '#0f0', '#00f');
PrintLn(Hex[Green]);
var c: TColor;
for c in TColor do Print(Hex[c] + ' ');
PrintLn('');

const Grid: array [0..1] of array [0..2] of Integer = ((1, 2, 3), (4, 5, 6));
PrintLn(Grid[1][2]);
PrintLn(Grid[0, 1]);
PrintLn(High(Grid[0]));

const Squares: array [0..2] of Integer = [0, 1, 4];
PrintLn(Squares[2]);

// A dynamic array type takes a static array of the elements, from 0.
const Dyn: array of String = ('a', 'b', 'c');
PrintLn(Low(Dyn));
PrintLn(High(Dyn));
PrintLn(Dyn[2]);

procedure Show;
const Local: array [0..1] of Integer = (10 + 1, 2 * 6);
begin
  PrintLn(Local[0] + Local[1]);
end;
Show;

const Empty: array of Integer = ();
PrintLn(Length(Empty));
