// Calls of built-in routines: overloads chosen by their arguments,
// defaults, conversions and var parameters.
var v: Variant := 3;
PrintLn(Max(1, 2));          // Integer overload
PrintLn(Max(1.5, 2));        // Float overload
PrintLn(Max(v, v) / 2);      // a Variant prefers Float over Integer
PrintLn(Sign(-2.5));
PrintLn(Sign(-3));
PrintLn(IntToStr(v));        // a Variant is converted for an Integer parameter
PrintLn(Sqrt(16));           // an Integer for a Float parameter
var s := 'abc';
Delete(s, 1, 1);             // a var parameter writes back
PrintLn(s);
Insert('X', s, 2);
PrintLn(s);
PrintLn(Copy('abcdef', 2, 3));
