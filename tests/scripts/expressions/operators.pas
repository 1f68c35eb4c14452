// Binary operators over the base types, resolved through the operator
// registry.
var i := 7;
var x := 2.5;
var s := 'ab';
var v: Variant := 5;
PrintLn(i / 2);              // Integer / Integer is a Float
PrintLn(1 + 2.5);            // Integer + Float is a Float
PrintLn(x * 2);
PrintLn(x - i);
PrintLn(i mod 4);
PrintLn(-7 div 2);           // truncates toward zero
PrintLn(-7 mod 2);
PrintLn(3 xor 5);
PrintLn(6 and 3);
PrintLn(6 or 3);
PrintLn(-8 sar 1);           // arithmetic shift keeps the sign
PrintLn(-8 shr 60);          // logical shift does not
PrintLn(True xor True);
PrintLn(False implies False);
PrintLn(True implies False);
PrintLn(s + 'cd');
PrintLn(s < 'b');
PrintLn(s = 'AB');           // string comparison is case-sensitive
PrintLn(1.5 < 2);
PrintLn(2 <> 2.0);
PrintLn(i >= 7);
PrintLn(v + 1);
PrintLn(v * 1.5);
PrintLn(v + 'x');
PrintLn(4294967296 * 2);
PrintLn(9223372036854775807 + 1);  // wraps around
