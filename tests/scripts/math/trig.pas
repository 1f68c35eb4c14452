// Trigonometric and hyperbolic functions, angles in radians; Pi is the
// double nearest to pi.
var x: Float := 0.5;
Print('Pi = '); PrintLn(Pi);
Print('Sin(Pi/2) = '); PrintLn(Sin(Pi / 2));
Print('Sin(0.5) = '); PrintLn(Sin(x));
Print('Cos(0.5) = '); PrintLn(Cos(x));
Print('Cos(Pi) = '); PrintLn(Cos(Pi));
Print('Tan(0.5) = '); PrintLn(Tan(x));
Print('Cotan(0.5) = '); PrintLn(Cotan(x));
Print('Sinh(0.5) = '); PrintLn(Sinh(x));
Print('Cosh(0.5) = '); PrintLn(Cosh(x));
Print('Tanh(0.5) = '); PrintLn(Tanh(x));
Print('ArcSin(0.5) = '); PrintLn(ArcSin(x));
Print('ArcCos(0.5) = '); PrintLn(ArcCos(x));
Print('ArcTan(0.5) = '); PrintLn(ArcTan(x));
Print('ArcSinh(0.5) = '); PrintLn(ArcSinh(x));
Print('ArcCosh(1.5) = '); PrintLn(ArcCosh(x + 1));
Print('ArcTanh(0.5) = '); PrintLn(ArcTanh(x));
Print('ArcSin(1) * 2 = Pi? '); PrintLn(ArcSin(x * 2) * 2 = Pi);
Print('ArcTan2(0.5, -0.5) = '); PrintLn(ArcTan2(x, -x));
Print('ArcTan2(-0.5, -0.5) = '); PrintLn(ArcTan2(-x, -x));
Print('ArcTan2(0, -0.5) = '); PrintLn(ArcTan2(0, -x));
Print('Hypot(3, 4) = '); PrintLn(Hypot(x * 6, x * 8));
Print('Hypot(1e200, 1e200) = '); PrintLn(Hypot(1e200, 1e200));
Print('DegToRad(180) = '); PrintLn(DegToRad(180));
Print('RadToDeg(Pi) = '); PrintLn(RadToDeg(Pi));
Print('RadToDeg(DegToRad(45)) = '); PrintLn(RadToDeg(DegToRad(x * 90)));
