// The float checks of the math routines. A routine's result that is not
// finite although its arguments were raises the float error that names the
// cause; NaN and infinities given as arguments propagate without an error,
// as they do through the arithmetic operators.
#pragma once

#include <cmath>

#include "zym/util/exceptions.h"
#include "zym/util/variant_arith.h"

namespace zym::lib {

[[noreturn, gnu::cold, gnu::noinline]] inline void RaiseInvalidOp() {
  throw EInvalidOp(UnicodeString(kInvalidFloatOp));
}
[[noreturn, gnu::cold, gnu::noinline]] inline void RaiseFloatOverflow() {
  throw EOverflow(UnicodeString(kFloatOverflow));
}
[[noreturn, gnu::cold, gnu::noinline]] inline void RaiseZeroDivide() {
  throw EZeroDivide(UnicodeString(kFloatZeroDivide));
}

// `r` computed from the finite-or-not argument `a`: NaN is an invalid
// operation, an infinity an overflow.
inline double Checked1(double r, double a) { return CheckedFloat(r, a, 0.0); }
inline double Checked2(double r, double a, double b) { return CheckedFloat(r, a, b); }

// For functions with a pole (logarithms at 0, artanh at +-1): an infinite
// result from a finite argument is a division by zero, not an overflow.
inline double CheckedPole(double r, double a) {
  if (!std::isfinite(r)) [[unlikely]] {
    if (!std::isfinite(a)) return r;
    if (std::isnan(r)) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return r;
}

}  // namespace zym::lib
