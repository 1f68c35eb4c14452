// Rounding NaN or a value beyond 64 bits has no Integer result.
var nan: Float := 1e400 - 1e400;
var big: Float := 1e19;
try PrintLn(Round(nan)); except PrintLn('Round(nan) raised'); end;
try PrintLn(Trunc(big)); except PrintLn('Trunc(1e19) raised'); end;
try PrintLn(Floor(big * 1e10)); except PrintLn('Floor(1e29) raised'); end;
try PrintLn(Exp(big)); except PrintLn('Exp(1e19) raised'); end;
try PrintLn(ArcSin(big)); except PrintLn('ArcSin(1e19) raised'); end;
try PrintLn(Factorial(171 + Round(big - big))); except PrintLn('Factorial(171) raised'); end;
try PrintLn(Log10(big - big)); except PrintLn('Log10(0) raised'); end;
PrintLn('after');
PrintLn(Round(nan));
