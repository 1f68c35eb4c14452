// The Float routines of the math library: trigonometry, hyperbolic
// functions, exponentials and logarithms, powers, Factorial, the degree
// conversions and the Float forms of Max, Min and Clamp.
//
// Domain errors raise EInvalidOp "Invalid floating point operation"
// (Sqrt(-1), ArcSin(2), Ln(-1)), poles raise EZeroDivide "Floating point
// division by zero" (Ln(0), Cotan(0), ArcTanh(1), Power(0, -1)) and results
// beyond the Float range raise EOverflow "Floating point overflow"
// (Exp(1000), Factorial(171)). NaN and infinities given as arguments
// propagate into the result; underflow quietly gives 0 or a subnormal.
#pragma once

#include <cstdint>

namespace zym::lib {

double Sin(double a);
double Sinh(double a);
double Cos(double a);
double Cosh(double a);
double Tan(double a);
double Tanh(double a);
double ArcSin(double v);
double ArcSinh(double v);
double ArcCos(double v);
double ArcCosh(double v);
double ArcTan(double v);
double ArcTan2(double y, double x);
double ArcTanh(double v);
double Cotan(double a);  // 1 / Tan(a)
double Hypot(double x, double y);
// The Float product v x (v - 1) x ... x 2; 1.0 for any v <= 1.
double Factorial(int64_t v);
double Exp(double v);
double Ln(double v);
double Log2(double v);
double Log10(double v);
double LogN(double n, double x);  // Ln(x) / Ln(n)
double Power(double base, double exponent);
// Repeated squaring; a negative exponent gives the reciprocal.
double IntPower(double base, int64_t exponent);
double Sqrt(double v);
double DegToRad(double a);
double RadToDeg(double a);
// v1 when v1 > v2, else v2 (so Max(NaN, x) = x but Max(x, NaN) = NaN).
double Max(double v1, double v2);
// v2 when v1 >= v2, else v1.
double Min(double v1, double v2);
// max when v > max, else min when v < min, else v; with min > max every
// value above max gives max and every other value min.
double Clamp(double v, double min, double max);
// The double nearest pi.
double Pi();

}  // namespace zym::lib
