// Operator precedence and associativity: three binary levels over the
// prefix operators.
var t := True;
var f := False;
var i := 3;
PrintLn(1 + 2 * 3);          // 7: * before +
PrintLn(2 * 3 + 1);          // 7
PrintLn(1 + 2 and 3);        // 3: (1 + 2) and 3, "and" binds like "+"
PrintLn(t and f = f);        // True: (t and f) = f
PrintLn(not t = f);          // True: (not t) = f
PrintLn(-i * 2);             // -6: (-i) * 2
PrintLn(1 = 1 = t);          // True: comparisons chain left to right
PrintLn(2 + 1 shl 2);        // 12: (2 + 1) shl 2
PrintLn(1 shl 2 + 1);        // 5: (1 shl 2) + 1
PrintLn(10 - 4 - 3);         // 3: left-associative
PrintLn(64 div 4 div 2);     // 8
PrintLn(7 div 2 * 2);        // 6
PrintLn(2 * 3 mod 4);        // 2: (2 * 3) mod 4
PrintLn(1 + 2 * 3 - 4 div 2);// 5
PrintLn(t or f and f);       // False: (t or f) and f
PrintLn(f or t xor t);       // False: (f or t) xor t
PrintLn((1 + 2) * 3);        // 9
PrintLn(-(2 + 3) * 2);       // -10
