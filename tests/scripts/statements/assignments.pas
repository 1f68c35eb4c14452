// Plain and compound assignments over the base types.
var i := 10;
i += 5; PrintLn(i);
i -= 3; PrintLn(i);
i *= 2; PrintLn(i);
i := i + 1; PrintLn(i);                 // in-place increment
i := i - 2; PrintLn(i);
var f := 1.0;
f /= 4; PrintLn(f);
f += 1; PrintLn(f);                     // an Integer value for a Float target
f := 3; PrintLn(f);
var s := 'a';
s += 'b'; PrintLn(s);
s := s + 'c'; PrintLn(s);               // in-place append
s := s + s; PrintLn(s);
var v: Variant := 1;
v += 2; PrintLn(v);
v := 'text'; PrintLn(v);
var t := 'abc';
t[2] := 'X'; PrintLn(t);
PrintLn(t[3]);
var b: Boolean;
b := not b; PrintLn(b);
