// Elements of strings and of arrays built from array constants.
var s := 'hello';
PrintLn(s[1] + s[5]);
s[1] := 'J';
PrintLn(s);
var v: Variant := 2;
PrintLn(s[v]);
var a := [10, 20, 30];
PrintLn(a[0] + a[2]);
a[1] := 25;
PrintLn(a[1]);
var i := 2;
PrintLn(a[i]);
PrintLn(a[i - 2]);
const Primes = [2, 3, 5, 7];
PrintLn(Primes[3]);
var words := ['ab', 'cd'];
PrintLn(words[1][2]);
PrintLn(words[0] + words[1]);
