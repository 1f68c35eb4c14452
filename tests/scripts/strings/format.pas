// Format with each conversion, with width, precision, index, left
// alignment and * taken from the arguments. Values come from variables.
var i: Integer := 42;
var m: Integer := -7;
var f: Float := 3.14159;
var big: Float := 1234567.891;
var s: String := 'abc';
PrintLn(Format('[%d] [%5d] [%-5d] [%.4d] [%5.3d] [%d]', [i, i, i, i, m, m]));
PrintLn(Format('[%u] [%x] [%X] [%4x] [%.4x] [%x]', [i, i, i + 213, i, i, m]));
PrintLn(Format('[%s] [%5s] [%-5s] [%.2s] [%s] [%3s]', [s, s, s, s, '', Chr(128512)]));
PrintLn(Format('[%f] [%.2f] [%8.3f] [%-8.1f] [%.0f] [%f]', [f, f, f, f, f, m * 1.0]));
PrintLn(Format('[%e] [%.3e] [%12.2e] [%e]', [f, f, big, m * 1.0]));
PrintLn(Format('[%g] [%.3g] [%g] [%g] [%g]', [f, f, big, 1e20 + f, 0.00001234]));
PrintLn(Format('[%n] [%.1n] [%n] [%.0n]', [big, big, m * 1000.5, 999.5]));
PrintLn(Format('[%m] [%.1m] [%m]', [big, f, m * 1.0]));
PrintLn(Format('[%1:s %0:s] [%0:s-%s] [%2:d]', ['a', 'b', i]));
PrintLn(Format('[%*d] [%-*d] [%.*f] [%*.*f]', [6, i, 6, i, 1, f, 8, 2, f]));
PrintLn(Format('[100%%] [%%d] [%s%%]', [s]));
PrintLn(Format('no arguments', []));

PrintLn(Format('[%p]', [i]));
PrintLn(Format('%d-%s', [5, 'x']));
