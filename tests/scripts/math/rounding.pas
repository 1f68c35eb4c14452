// Rounding and sign: ties go to the even neighbour, truncation and Int go
// toward zero, Frac keeps the sign. Values come from variables, so the calls
// run when the script runs.
var h: Float;
h := 0.5;  Print('Round(0.5) = ');  PrintLn(Round(h));
h := 1.5;  Print('Round(1.5) = ');  PrintLn(Round(h));
h := 2.5;  Print('Round(2.5) = ');  PrintLn(Round(h));
h := 3.5;  Print('Round(3.5) = ');  PrintLn(Round(h));
h := -1.5; Print('Round(-1.5) = '); PrintLn(Round(h));
h := -2.5; Print('Round(-2.5) = '); PrintLn(Round(h));
h := 2.4999999; Print('Round(2.4999999) = '); PrintLn(Round(h));
h := -2.6; Print('Round(-2.6) = '); PrintLn(Round(h));
h := 1e15 + 0.5; Print('Round(1e15 + 0.5) = '); PrintLn(Round(h));
h := -1.7; Print('Trunc(-1.7) = '); PrintLn(Trunc(h));
h := 1.7;  Print('Trunc(1.7) = ');  PrintLn(Trunc(h));
h := 9007199254740993.0; Print('Trunc(2^53 + 1) = '); PrintLn(Trunc(h));
h := -1.7; Print('Int(-1.7) = ');   PrintLn(Int(h));
h := 2.9;  Print('Int(2.9) = ');    PrintLn(Int(h));
h := -1.75; Print('Frac(-1.75) = '); PrintLn(Frac(h));
h := 3.25; Print('Frac(3.25) = ');  PrintLn(Frac(h));
h := -0.5; Print('Floor(-0.5) = '); PrintLn(Floor(h));
h := -0.5; Print('Ceil(-0.5) = ');  PrintLn(Ceil(h));
h := 2.0;  Print('Floor(2.0) = ');  PrintLn(Floor(h));
h := 2.0;  Print('Ceil(2.0) = ');   PrintLn(Ceil(h));
h := 2.1;  Print('Ceil(2.1) = ');   PrintLn(Ceil(h));
h := -2147483647.5; Print('Floor(-2147483647.5) = '); PrintLn(Floor(h));
h := -0.5; Print('Sign(-0.5) = ');  PrintLn(Sign(h));
h := 0;    Print('Sign(0.0) = ');   PrintLn(Sign(h));
h := 1e-300; Print('Sign(1e-300) = '); PrintLn(Sign(h));
var n: Integer;
n := -7; Print('Sign(-7) = '); PrintLn(Sign(n));
n := 0;  Print('Sign(0) = ');  PrintLn(Sign(n));
n := 12; Print('Sign(12) = '); PrintLn(Sign(n));
