// Type names called like routines convert their operand.
var v: Variant := '12';
PrintLn(Integer(2.7));       // rounds to nearest
PrintLn(Integer(True));
PrintLn(Integer(v) + 1);
PrintLn(Float(3) / 2);
PrintLn(Float(v) / 8);
PrintLn(String('x') + 'y');
PrintLn(String(v) + '3');
PrintLn(Boolean(0));
PrintLn(Boolean(2));
PrintLn(Boolean(0.5));
PrintLn(Variant(3) + 1);
PrintLn(integer(1.2));       // type names ignore case as well
