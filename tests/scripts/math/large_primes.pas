// Primality of Integers near the top of the range is decided at once: each
// call here would take seconds of trial division, and the run has 1.
var p := 9223372036854775783;
PrintLn(IsPrime(p));
PrintLn(LeastFactor(p) = p);
PrintLn(IsPrime(p - 2));
PrintLn(LeastFactor(3825123056546413051));
PrintLn(IsPrime(4611686018427387847));
PrintLn('done');
