// Literals, and the prefix operators not, - and +.
var i := 5;
var v: Variant := 12;
PrintLn(4294967296);         // not taken for the shared 0
PrintLn(-1 + 2);             // the shared small integers
PrintLn(0.0 + 0.5);
PrintLn($FF);
PrintLn(#65#66);
PrintLn('it''s');
PrintLn('' + 'x');
PrintLn(1e3);
PrintLn(1.5E-7);
PrintLn(not 5);              // bitwise complement
PrintLn(not True);
PrintLn(not v);
PrintLn(not not i);
PrintLn(-i);
PrintLn(-2.5);
PrintLn(-v);
PrintLn(- -i);
PrintLn(+i);
PrintLn(+v);
PrintLn(-9223372036854775807 - 1);
