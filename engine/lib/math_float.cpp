#include "zym/lib/math_float.h"

#include <cmath>

#include "zym/lib/math_faults.h"

namespace zym::lib {

double Sin(double a) { return std::sin(a); }
double Sinh(double a) { return Checked1(std::sinh(a), a); }
double Cos(double a) { return std::cos(a); }
double Cosh(double a) { return Checked1(std::cosh(a), a); }
double Tan(double a) { return std::tan(a); }
double Tanh(double a) { return std::tanh(a); }
double ArcSin(double v) { return Checked1(std::asin(v), v); }
double ArcSinh(double v) { return std::asinh(v); }
double ArcCos(double v) { return Checked1(std::acos(v), v); }
double ArcCosh(double v) { return Checked1(std::acosh(v), v); }
double ArcTan(double v) { return std::atan(v); }
double ArcTan2(double y, double x) { return std::atan2(y, x); }
double ArcTanh(double v) { return CheckedPole(std::atanh(v), v); }

double Cotan(double a) {
  // Sin and Cos of a finite value are finite; Tan may be 0 (Cotan(0)).
  return CheckedQuotient(1.0, std::tan(a));
}

double Hypot(double x, double y) { return Checked2(std::hypot(x, y), x, y); }

double Factorial(int64_t v) {
  // Checked at each step: the product leaves the Float range after a few
  // dozen factors at most, so even a huge v ends quickly.
  double product = 1.0;
  for (int64_t n = v; n >= 2; --n) {
    product *= double(n);
    if (std::isinf(product)) RaiseFloatOverflow();
  }
  return product;
}

double Exp(double v) { return Checked1(std::exp(v), v); }
double Ln(double v) { return CheckedPole(std::log(v), v); }
double Log2(double v) { return CheckedPole(std::log2(v), v); }
double Log10(double v) { return CheckedPole(std::log10(v), v); }

double LogN(double n, double x) { return CheckedQuotient(Ln(x), Ln(n)); }

double Power(double base, double exponent) {
  const double r = std::pow(base, exponent);
  if (!std::isfinite(r)) [[unlikely]] {
    if (!std::isfinite(base) || !std::isfinite(exponent)) return r;
    if (std::isnan(r)) RaiseInvalidOp();
    if (base == 0.0) RaiseZeroDivide();  // 0 to a negative power
    RaiseFloatOverflow();
  }
  return r;
}

namespace {

double PowerBySquaring(double base, uint64_t n) {
  double result = 1.0;
  while (n != 0) {
    if (n & 1) result *= base;
    n >>= 1;
    if (n != 0) base *= base;
  }
  return result;
}

}  // namespace

double IntPower(double base, int64_t exponent) {
  const uint64_t n = exponent < 0 ? 0 - uint64_t(exponent) : uint64_t(exponent);
  const double result = PowerBySquaring(base, n);
  if (!std::isfinite(base)) return exponent < 0 ? 1.0 / result : result;
  if (exponent >= 0) {
    if (std::isinf(result)) RaiseFloatOverflow();
    return result;
  }
  // A product that overflowed has a reciprocal below the normal range: it is
  // formed again from the reciprocal of the base, which reaches subnormals
  // (IntPower(2, -1074)) and rounds to 0 below them. A product that
  // underflowed to 0 from a non-zero base means the true result overflows.
  if (std::isinf(result)) return PowerBySquaring(1.0 / base, n);
  if (result == 0.0) {
    if (base == 0.0) RaiseZeroDivide();
    RaiseFloatOverflow();
  }
  return 1.0 / result;
}

double Sqrt(double v) { return Checked1(std::sqrt(v), v); }

double DegToRad(double a) {
  constexpr double k = 0.017453292519943295769;
  return a * k;
}

double RadToDeg(double a) {
  constexpr double k = 57.295779513082320877;
  return Checked1(a * k, a);
}

double Max(double v1, double v2) { return v1 > v2 ? v1 : v2; }
double Min(double v1, double v2) { return v1 >= v2 ? v2 : v1; }

double Clamp(double v, double min, double max) {
  // The upper bound is tested first: with min > max, values above max give
  // max and the rest give min (Clamp(5, 10, 0) = 0, Clamp(-5, 10, 0) = 10).
  if (v > max) return max;
  if (v < min) return min;
  return v;
}

double Pi() { return 3.141592653589793; }

}  // namespace zym::lib
