// The variant library's operators, pinned as one table per family.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zym/util/celldata.h"
#include "zym/util/variant_arith.h"

using namespace zym;

namespace {

// Runs the variant operators over tables of operands and expected results. The one-letter helpers
// build the operands, and Same compares kind as well as value, so a table also fixes which kind an
// operator returns. Binary rows go through RunBinary, while the unary and comparison tests have
// loops of their own; all of them put the operands into the failure trace with Show. The last test
// calls the floating-point and division checks directly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

Variant S(const char16_t* s) { return Variant::Str(UnicodeString(s)); }
Variant I(int64_t v) { return Variant::Int(v); }
Variant F(double v) { return Variant::Float(v); }
Variant B(bool v) { return Variant::Bool(v); }
Variant E() { return Variant(); }
Variant N() { return Variant::Null(); }

// Text is quoted and other values carry their type name, so the text '5' and the number 5 look
// different in a failure message.
std::string Show(const Variant& v) {
  if (v.vt == varString) return "'" + v.AsString().ToUtf8() + "'";
  if (v.vt == varEmpty) return "Empty";
  if (v.vt == varNull) return "Null";
  return Utf16ToUtf8(VarTypeName(v)) + "(" + v.ToString().ToUtf8() + ")";
}

// Same kind and same value (NaN equal to NaN for the table's sake).
bool Same(const Variant& a, const Variant& b) {
  // The kind comes first: Integer 3 is not the same as Float 3, so a result of the right value but
  // the wrong kind fails.
  if (a.vt != b.vt) return false;
  // NaN differs from itself in an ordinary comparison, so it is handled before SameCell. The kinds
  // already match here, so b is a Float too.
  if (a.vt == varDouble && std::isnan(a.AsFloat())) return std::isnan(b.AsFloat());
  return SameCell(a, b);
}

// The exception a row expects; with kNo the operator must return the row's expected value instead.
enum class Fails { kNo, kCast, kOverflow };

using TBinary = Variant (*)(const Variant&, const Variant&);

struct TBinaryCase {
  TBinary op;
  const char* name;
  Variant a, b, expected;
  // Defaults to kNo so that ordinary rows can leave it out. In a failing row expected is never
  // read, and E() just fills the place.
  Fails fails = Fails::kNo;
};

void RunBinary(const TBinaryCase& c) {
  // All rows share the same assertion lines, so the trace is what tells which row failed.
  SCOPED_TRACE(std::string(c.name) + " " + Show(c.a) + ", " + Show(c.b));
  switch (c.fails) {
    case Fails::kCast: EXPECT_THROW(c.op(c.a, c.b), EVariantTypeCastError); return;
    case Fails::kOverflow: EXPECT_THROW(c.op(c.a, c.b), EOverflow); return;
    case Fails::kNo: {
      Variant r = c.op(c.a, c.b);
      EXPECT_TRUE(Same(r, c.expected)) << "got " << Show(r) << ", expected " << Show(c.expected);
    }
  }
}

TEST(VariantArith, Arithmetic) {
  // Integers wrap modulo 2^64: kMax * 2 = 2^64 - 2, which reads as -2. Text decides by its content
  // which number it becomes: "3" + 4 is Integer 7, but "2.5" + 1 is Float 3.5. Null * "abc" gives
  // Null and no cast error, because the text is never converted. 1e308 * 10 overflows from finite
  // operands, whereas a NaN operand passes through.
  const TBinaryCase cases[] = {
      // Integer op Integer stays Integer and wraps.
      {VarAdd, "add", I(2), I(3), I(5)},
      {VarAdd, "add", I(kMax), I(1), I(kMin)},
      {VarSub, "sub", I(kMin), I(1), I(kMax)},
      {VarMul, "mul", I(kMax), I(2), I(-2)},
      // Anything with a Float is Float.
      {VarAdd, "add", I(1), F(0.5), F(1.5)},
      {VarMul, "mul", F(1.5), I(2), F(3.0)},
      {VarSub, "sub", F(0.5), F(0.25), F(0.25)},
      // Booleans count as -1 and 0.
      {VarAdd, "add", B(true), I(1), I(0)},
      {VarMul, "mul", B(true), B(true), I(1)},
      {VarAdd, "add", B(false), F(2.5), F(2.5)},
      // Text with text concatenates; text with a number converts.
      {VarAdd, "add", S(u"ab"), S(u"cd"), S(u"abcd")},
      {VarAdd, "add", S(u"3"), I(4), I(7)},
      {VarAdd, "add", I(4), S(u"3"), I(7)},
      {VarAdd, "add", S(u"2.5"), I(1), F(3.5)},
      {VarSub, "sub", S(u"10"), S(u"4"), I(6)},
      {VarMul, "mul", S(u"1.5"), S(u"2"), F(3.0)},
      {VarAdd, "add", S(u"abc"), I(1), E(), Fails::kCast},
      {VarSub, "sub", S(u"a"), S(u"b"), E(), Fails::kCast},
      // Null propagates, before any conversion.
      {VarAdd, "add", N(), I(1), N()},
      {VarSub, "sub", F(1), N(), N()},
      {VarMul, "mul", N(), S(u"abc"), N()},
      {VarAdd, "add", N(), N(), N()},
      // Empty takes the other operand's kind.
      {VarAdd, "add", E(), I(5), I(5)},
      {VarSub, "sub", E(), F(1.5), F(-1.5)},
      {VarAdd, "add", E(), S(u"x"), S(u"x")},
      {VarAdd, "add", S(u"x"), E(), S(u"x")},
      {VarMul, "mul", E(), E(), E()},
      {VarAdd, "add", E(), B(true), I(-1)},
      // Float results are checked like the typed operators.
      {VarMul, "mul", F(1e308), I(10), E(), Fails::kOverflow},
      {VarAdd, "add", F(kNaN), I(1), F(kNaN)},
  };
  for (auto& c : cases) RunBinary(c);
  // Interfaces have no arithmetic.
  struct TObj : TRefCountedObject {};
  TObj* o = new TObj;
  EXPECT_THROW(VarAdd(Variant::Obj(o), I(1)), EVariantTypeCastError);
  o->Release();
}

TEST(VariantArith, Logic) {
  // The bitwise rows in binary: 1100 and 1010 give 1000 = 8, 1110 = 14 and 0110 = 6; "6" and 3
  // give 110 and 011 = 010 = 2. With Null, a Boolean result is known only where the other operand
  // settles it: False for and, True for or. The Integer 0 does not settle it, so Null and 0 stays
  // Null.
  const TBinaryCase cases[] = {
      {VarAnd, "and", B(true), B(false), B(false)},
      {VarOr, "or", B(true), B(false), B(true)},
      {VarXor, "xor", B(true), B(true), B(false)},
      // With a number the operation is bitwise, True being -1.
      {VarAnd, "and", I(12), I(10), I(8)},
      {VarOr, "or", I(12), I(10), I(14)},
      {VarXor, "xor", I(12), I(10), I(6)},
      {VarAnd, "and", B(true), I(5), I(5)},
      {VarOr, "or", F(2.0), I(1), I(3)},
      {VarAnd, "and", S(u"6"), I(3), I(2)},
      // A Boolean with text reads the text as a Boolean; Empty is False.
      {VarOr, "or", B(false), S(u"True"), B(true)},
      {VarAnd, "and", B(true), E(), B(false)},
      {VarAnd, "and", B(true), S(u"maybe"), E(), Fails::kCast},
      // Three-valued logic with Null.
      {VarAnd, "and", N(), B(false), B(false)},
      {VarAnd, "and", B(true), N(), N()},
      {VarOr, "or", N(), B(true), B(true)},
      {VarOr, "or", B(false), N(), N()},
      {VarXor, "xor", B(true), N(), N()},
      {VarAnd, "and", N(), I(0), N()},
      {VarOr, "or", E(), E(), E()},
  };
  for (auto& c : cases) RunBinary(c);
}

TEST(VariantArith, Unary) {
  // Negation wraps as well: -kMin does not fit and gives kMin again. Not is logical for a Boolean
  // and for the text "false", but bitwise for numbers, where it equals -x - 1: 0 gives -1, 2.0
  // gives -3 and "5" gives -6.
  struct {
    Variant (*op)(const Variant&);
    Variant a, expected;
    // A flag is enough here, since the cast error is the only exception this table expects.
    bool fails = false;
  } cases[] = {
      {VarNeg, I(5), I(-5)},
      {VarNeg, I(kMin), I(kMin)},
      {VarNeg, F(1.5), F(-1.5)},
      {VarNeg, B(true), I(1)},
      {VarNeg, S(u"7"), I(-7)},
      {VarNeg, S(u"0.5"), F(-0.5)},
      {VarNeg, N(), N()},
      {VarNeg, E(), E()},
      {VarNeg, S(u"x"), E(), true},
      {VarNot, B(true), B(false)},
      {VarNot, I(0), I(-1)},
      {VarNot, F(2.0), I(-3)},
      {VarNot, S(u"false"), B(true)},
      {VarNot, S(u"5"), I(-6)},
      {VarNot, N(), N()},
      {VarNot, E(), E()},
      {VarNot, S(u"x"), E(), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(Show(c.a));
    if (c.fails) {
      EXPECT_THROW(c.op(c.a), EVariantTypeCastError);
      continue;
    }
    Variant r = c.op(c.a);
    EXPECT_TRUE(Same(r, c.expected)) << "got " << Show(r);
  }
}

TEST(VariantArith, Comparison) {
  using TRel = bool (*)(const Variant&, const Variant&);
  TRel eq = VarEqual, ne = VarNotEqual, lt = VarLess, le = VarLessEqual, gt = VarGreater, ge = VarGreaterEqual;
  // Example: 1 against 2 reads "011100": = is false, <>, < and <= are true, > and >= are false. In
  // "010000" only <> holds, which is how Null and NaN answer without raising.
  struct {
    Variant a, b;
    // Answers of = <> < <= > >= in that order; F: the ordered ones raise.
    const char* answers;
  } cases[] = {
      {I(1), I(2), "011100"},
      {I(2), F(2.0), "100101"},
      {F(2.5), I(2), "010011"},
      {S(u"a"), S(u"B"), "010011"},  // ordinal: 'B' is smaller
      {S(u"ab"), S(u"abc"), "011100"},
      {S(u"10"), I(9), "010011"},    // numeric text compares as a number
      {S(u"x"), I(9), "01FFFF"},     // text that is no number cannot be ordered
      {B(false), B(true), "011100"},
      {E(), I(0), "100101"},
      {E(), S(u""), "100101"},
      {N(), N(), "100101"},
      {N(), I(0), "010000"},          // Null is unordered, quietly
      {F(kNaN), F(kNaN), "010000"},
      {F(kNaN), I(1), "010000"},
  };
  // Must keep the order of the characters in answers, because position k there is the expected
  // result of ops[k].
  TRel ops[] = {eq, ne, lt, le, gt, ge};
  for (auto& c : cases) {
    SCOPED_TRACE(Show(c.a) + ", " + Show(c.b));
    for (int k = 0; k < 6; ++k) {
      char want = c.answers[k];
      // Only the cast error counts as a pass; = and <> still have to answer for the same operands,
      // as in "01FFFF".
      if (want == 'F') {
        EXPECT_THROW(ops[k](c.a, c.b), EVariantTypeCastError) << "op " << k;
      } else {
        EXPECT_EQ(ops[k](c.a, c.b), want == '1') << "op " << k;
      }
    }
  }
}

TEST(VariantArith, FloatFaultsNeedFiniteOperands) {
  // The first argument is the result, the other two are its operands. An infinity or NaN that
  // arises from finite operands raises, while a NaN that was already an operand is handed back.
  EXPECT_THROW(FloatFault(std::numeric_limits<double>::infinity(), 1e308, 1e308), EOverflow);
  EXPECT_THROW(FloatFault(kNaN, 1.0, 2.0), EInvalidOp);
  EXPECT_TRUE(std::isnan(FloatFault(kNaN, kNaN, 2.0)));
  EXPECT_THROW(CheckedQuotient(1.0, 0.0), EZeroDivide);
  EXPECT_THROW(CheckedQuotient(0.0, 0.0), EInvalidOp);
  // Infinity divided by zero does not raise, because the dividend is not finite; 1 / 0 and 0 / 0
  // above do, each with its own exception.
  EXPECT_EQ(CheckedQuotient(std::numeric_limits<double>::infinity(), 0.0), std::numeric_limits<double>::infinity());
  // Caught by hand because the message is checked as well as the type.
  try {
    RaiseIntDivByZero();
  } catch (const EDivByZero& e) {
    EXPECT_EQ(e.Message(), u"Division by zero");
  }
}

}  // namespace
