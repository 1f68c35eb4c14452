// Arithmetic, logic and comparison over Variant values, and the checks that
// turn a non-finite float result into the platform's float errors.
//
// These are the variant library's operators: the Variant operator nodes call
// them, and so may any built-in routine that combines variants. The rules
// (see variant_arith.cpp for the reasoning behind each) are:
// - Null propagates through arithmetic, negation and not; and/or follow
//   three-valued logic (False and Null = False, True or Null = True).
// - Empty stands for nothing: it takes the other operand's kind (0, False
//   or ''), and Empty op Empty stays Empty.
// - String + String concatenates; a string meeting a number in arithmetic is
//   converted (to Integer when it is an integer literal, else to Float) and
//   text that is no number raises the cast error.
// - Boolean counts as -1 / 0 in arithmetic; Boolean op Boolean in logic
//   stays Boolean.
// - Integer op Integer stays Integer (wrapping on overflow); anything with a
//   Float becomes Float, with the float checks below.
// - Equality never raises: values that cannot be compared are unequal. An
//   ordered comparison with Null or NaN is false; text that is no number
//   against a number, or an interface, raises the cast error.
#pragma once

#include <cmath>

#include "zym/util/variant.h"

namespace zym {

// Messages of the platform float errors.
inline constexpr char16_t kInvalidFloatOp[] = u"Invalid floating point operation";
inline constexpr char16_t kFloatOverflow[] = u"Floating point overflow";
inline constexpr char16_t kFloatZeroDivide[] = u"Floating point division by zero";
// Message of the platform integer division error.
inline constexpr char16_t kIntDivByZero[] = u"Division by zero";

// The cold path of a float operation whose result `r` of `a` and `b` is not
// finite: when both operands were finite it raises EInvalidOp (NaN result)
// or EOverflow (infinite result); otherwise NaN and infinities given as
// inputs propagate and `r` is answered.
[[gnu::cold, gnu::noinline]] double FloatFault(double r, double a, double b);
// The same for a quotient a / b: a finite a over zero raises EZeroDivide
// (0 / 0 is an invalid operation).
[[gnu::cold, gnu::noinline]] double DivideFault(double r, double a, double b);
// Raises EDivByZero "Division by zero".
[[noreturn, gnu::cold, gnu::noinline]] void RaiseIntDivByZero();

inline double CheckedFloat(double r, double a, double b) {
  if (!std::isfinite(r)) [[unlikely]] return FloatFault(r, a, b);
  return r;
}
inline double CheckedQuotient(double a, double b) {
  double r = a / b;
  if (!std::isfinite(r)) [[unlikely]] return DivideFault(r, a, b);
  return r;
}

Variant VarAdd(const Variant& a, const Variant& b);
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarNeg(const Variant& a);
Variant VarNot(const Variant& a);

bool VarEqual(const Variant& a, const Variant& b);
bool VarNotEqual(const Variant& a, const Variant& b);
bool VarLess(const Variant& a, const Variant& b);
bool VarLessEqual(const Variant& a, const Variant& b);
bool VarGreater(const Variant& a, const Variant& b);
bool VarGreaterEqual(const Variant& a, const Variant& b);

}  // namespace zym
