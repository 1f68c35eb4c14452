// Max, Min and Clamp: the Integer overloads keep Integer results, a Float
// argument picks the Float overload; Clamp with min > max.
var i: Integer := 2;
var f: Float := 2.5;
var r := Max(i, 3);
Print('Max(2, 3) = '); PrintLn(r);
Print('Max(2, 3) is an Integer: 7 div Max(2, 3) = '); PrintLn(7 div r);
Print('Max(1, 2.5) = '); PrintLn(Max(1, f));
Print('Max(2.5, 1) = '); PrintLn(Max(f, 1));
Print('Min(2, 3) = '); PrintLn(Min(i, 3));
Print('Min(1, 2.5) = '); PrintLn(Min(1, f));
Print('Min(-2.5, -2) = '); PrintLn(Min(-f, -i));
Print('Max(-9223372036854775807, 0) = '); PrintLn(Max(-9223372036854775807, i - 2));
Print('MaxInt(4, -9) = '); PrintLn(MaxInt(4, i - 11));
Print('MinInt(4, -9) = '); PrintLn(MinInt(4, i - 11));
Print('Clamp(5, 0, 10) = '); PrintLn(Clamp(f * 2, 0, 10));
Print('Clamp(-1, 0, 10) = '); PrintLn(Clamp(f - 3.5, 0, 10));
Print('Clamp(12.5, 0, 10) = '); PrintLn(Clamp(f * 5, 0, 10));
Print('Clamp(5, 10, 0) = '); PrintLn(Clamp(f * 2, 10, 0));
Print('Clamp(-5, 10, 0) = '); PrintLn(Clamp(-f * 2, 10, 0));
Print('ClampInt(5, 0, 10) = '); PrintLn(ClampInt(i + 3, 0, 10));
Print('ClampInt(-5, 10, 0) = '); PrintLn(ClampInt(-i - 3, 10, 0));
Print('ClampInt(20, 0, 10) = '); PrintLn(ClampInt(i * 10, 0, 10));
