// Operator nodes: the semantics of each family, evaluation order,
// short-circuiting, float faults against NaN propagation, and the unary
// and conversion nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "op_test_nodes.h"
#include "zym/util/variant_arith.h"

using namespace zym;
using namespace zym::testing;

namespace {

// These limits are where 64-bit results wrap. The cases below rely on kMax + 1 giving kMin and on
// kMin having no positive counterpart.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// NaN and infinity serve both as operands and as expected results. NaN is unequal even to itself,
// so a row that expects kNaN has to be checked with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using TBinaryMaker = Ref<TBinaryOpExpr> (*)(TzymProgram&, Ref<TTypedExpr>, Ref<TTypedExpr>);

// Integer results wrap modulo 2^64 instead of raising. For example kMax * 2 is 2^64 - 2, which
// reads back as -2, and 2^32 * 2^32 is exactly 2^64, which reads back as 0.
TEST(IntegerOperators, WrapTruncateAndShift) {
  TTestWorld w;
  // Division truncates toward zero and the remainder takes the sign of the left operand, so -7 and
  // 2 give -3 and -1. kMin by -1 needs its own rows because the true quotient 2^63 does not fit
  // and plain C++ division is undefined there. TShlExpr and TShrExpr use the count modulo 64, so
  // 65 shifts by 1 and -1 by 63. TSarExpr does not wrap a count such as 64: 8 gives 0, while
  // TShrExpr leaves -8 unchanged by 64.
  struct {
    TBinaryMaker make;
    int64_t l, r, expected;
  } cases[] = {
      {BinaryFactory<TAddIntExpr>, kMax, 1, kMin},
      {BinaryFactory<TSubIntExpr>, kMin, 1, kMax},
      {BinaryFactory<TMultIntExpr>, kMax, 2, -2},
      {BinaryFactory<TMultIntExpr>, int64_t(1) << 32, int64_t(1) << 32, 0},
      {BinaryFactory<TDivExpr>, 7, -2, -3},
      {BinaryFactory<TDivExpr>, -7, 2, -3},
      {BinaryFactory<TDivExpr>, kMin, -1, kMin},
      {BinaryFactory<TDivExpr>, kMin, 1, kMin},
      {BinaryFactory<TModExpr>, 7, -2, 1},
      {BinaryFactory<TModExpr>, -7, 2, -1},
      {BinaryFactory<TModExpr>, kMin, -1, 0},
      {BinaryFactory<TIntAndExpr>, 0b1100, 0b1010, 0b1000},
      {BinaryFactory<TIntOrExpr>, 0b1100, 0b1010, 0b1110},
      {BinaryFactory<TIntXorExpr>, 0b1100, 0b1010, 0b0110},
      {BinaryFactory<TShlExpr>, 1, 64, 1},
      {BinaryFactory<TShlExpr>, 1, 65, 2},
      {BinaryFactory<TShlExpr>, 1, 63, kMin},
      {BinaryFactory<TShlExpr>, 1, -1, kMin},
      {BinaryFactory<TShrExpr>, -1, 60, 15},
      {BinaryFactory<TShrExpr>, -8, 64, -8},
      {BinaryFactory<TSarExpr>, -8, 1, -4},
      {BinaryFactory<TSarExpr>, -8, 100, -1},
      {BinaryFactory<TSarExpr>, 8, 100, 0},
      {BinaryFactory<TSarExpr>, 8, 64, 0},
      {BinaryFactory<TSarExpr>, -8, 0, -8},
      {BinaryFactory<TSarExpr>, kMin, 63, -1},
      {BinaryFactory<TSarExpr>, -8, -1, -1},  // a negative count shifts by 63 with the sign filled
      {BinaryFactory<TSarExpr>, 8, -1, 0},
      {BinaryFactory<TSarExpr>, -8, kMin, -1},  // count 0 mod 64, but the fill shifts by 0 too
      {BinaryFactory<TSarExpr>, 8, kMin, 8},
  };
  for (auto& c : cases) {
    // A fresh node is built for each row and then evaluated through three entry points, so the
    // node has to give the same answer each time it is asked.
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, MakeRef<TProbeExpr>(w.Integer.get(), Variant::Int(c.l)),
                                  MakeRef<TProbeExpr>(w.Integer.get(), Variant::Int(c.r)));
    // The rows share the same assertion lines, so the trace with node class and operands is what
    // identifies a failing row.
    SCOPED_TRACE(Utf16ToUtf8(n->ClassName()) + " " + std::to_string(c.l) + ", " + std::to_string(c.r));
    EXPECT_EQ(n->EvaluateInteger(*w.Exec), c.expected);
    // The Float view is the exact double of the wrapped result, and the
    // variant view an Int64.
    EXPECT_EQ(n->EvaluateFloat(*w.Exec), double(c.expected));
    // The assertion on the kind comes before AsInt because ASSERT_TRUE leaves the test at once, so
    // a result of another kind is not read as an integer.
    Variant v = n->Evaluate(*w.Exec);
    ASSERT_TRUE(v.IsInt());
    EXPECT_EQ(v.AsInt(), c.expected);
    // The static type of the node has to agree with the kind of value it yields, whatever the
    // operand values are.
    EXPECT_EQ(n->ExprType(), w.Integer.get());
  }
}

// Integer division by zero has its own error class, EDivByZero, apart from the EZeroDivide that
// the Float division raises further down. Quotient and remainder nodes have to raise the same one.
TEST(IntegerOperators, DivisionByZeroRaisesThePlatformError) {
  TTestWorld w;
  for (TBinaryMaker make : {BinaryFactory<TDivExpr>, BinaryFactory<TModExpr>}) {
    Ref<TBinaryOpExpr> n = make(*w.Prog, IntC(w, 5), IntC(w, 0));
    // A try block is used instead of EXPECT_THROW because the message and the class name are
    // inspected too. ADD_FAILURE records a missing exception without leaving the loop, so the
    // second node is still tested.
    try {
      n->EvaluateInteger(*w.Exec);
      ADD_FAILURE() << "no exception";
    } catch (const EDivByZero& e) {
      EXPECT_EQ(e.Message(), u"Division by zero");
      EXPECT_EQ(UnicodeString(e.ClassName()), u"EDivByZero");
    }
  }
}

// The two views have to be computed independently of each other. If the integer view went through
// the double, the low bit of the sum would be lost.
TEST(IntegerOperators, EvaluateFloatOfALargeResultIsExact) {
  TTestWorld w;
  // Between 2^62 and 2^63 neighbouring doubles are 1024 apart, so double(big) is 2^62 and the
  // final 1 disappears. EvaluateInteger must still return 2^62 + 1.
  int64_t big = (int64_t(1) << 62) + 1;  // needs 62 bits: the double rounds it
  auto n = MakeRef<TAddIntExpr>(*w.Prog, IntC(w, big), IntC(w, 0));
  EXPECT_EQ(n->EvaluateFloat(*w.Exec), double(big));
  EXPECT_EQ(n->EvaluateInteger(*w.Exec), big);
}

// Float nodes accept Integer operands on either side and widen them first. That is why 1 divided
// by 2 through TDivideExpr gives 0.5 and not the 0 of an integer division.
TEST(FloatOperators, ArithmeticAndIntegerOperands) {
  TTestWorld w;
  // The operands and results have exact binary representations, such as 0.75 and 3.5, so the
  // equality checks need no tolerance.
  struct {
    TBinaryMaker make;
    Ref<TTypedExpr> l, r;
    double expected;
  } cases[] = {
      {BinaryFactory<TAddFloatExpr>, FloatC(w, 1.5), IntC(w, 2), 3.5},
      {BinaryFactory<TSubFloatExpr>, IntC(w, 1), FloatC(w, 0.25), 0.75},
      {BinaryFactory<TMultFloatExpr>, FloatC(w, 1.5), FloatC(w, -2.0), -3.0},
      {BinaryFactory<TDivideExpr>, IntC(w, 1), IntC(w, 2), 0.5},
      {BinaryFactory<TDivideExpr>, FloatC(w, 1.0), FloatC(w, 4.0), 0.25},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, c.l, c.r);
    SCOPED_TRACE(Utf16ToUtf8(n->ClassName()));
    EXPECT_EQ(n->EvaluateFloat(*w.Exec), c.expected);
    Variant v = n->Evaluate(*w.Exec);
    // The kind must be Float even where an operand was an Integer; otherwise AsFloat would be read
    // from the wrong kind of value.
    ASSERT_TRUE(v.IsFloat());
    EXPECT_EQ(v.AsFloat(), c.expected);
  }
}

// A fault depends on the operands as well as on the result. Finite operands with an infinite or
// undefined result raise, while a NaN or infinite operand lets the result through. So 1 / 0
// raises, but infinity / 0 quietly gives infinity.
TEST(FloatOperators, FaultsOnlyFromFiniteOperands) {
  TTestWorld w;
  // The overflow rows leave the double range, which ends near 1.8e308: 1e308 / 1e-10 would be
  // 1e318. 0 / 0 is reported as an invalid operation and not as a division by zero, so the zero
  // numerator has to be told apart.
  struct {
    TBinaryMaker make;
    double l, r;
    const char16_t* error;  // null: no error
    double expected;        // checked when there is no error (NaN: expect NaN)
  } cases[] = {
      {BinaryFactory<TDivideExpr>, 1.0, 0.0, kFloatZeroDivide, 0},
      {BinaryFactory<TDivideExpr>, -1.0, 0.0, kFloatZeroDivide, 0},
      {BinaryFactory<TDivideExpr>, 0.0, 0.0, kInvalidFloatOp, 0},
      {BinaryFactory<TDivideExpr>, 1e308, 1e-10, kFloatOverflow, 0},
      {BinaryFactory<TMultFloatExpr>, 1e308, 10.0, kFloatOverflow, 0},
      {BinaryFactory<TAddFloatExpr>, 1e308, 1e308, kFloatOverflow, 0},
      {BinaryFactory<TSubFloatExpr>, -1e308, 1e308, kFloatOverflow, 0},
      // Non-finite inputs propagate without an error.
      {BinaryFactory<TAddFloatExpr>, kNaN, 1.0, nullptr, kNaN},
      {BinaryFactory<TSubFloatExpr>, kInf, kInf, nullptr, kNaN},
      {BinaryFactory<TMultFloatExpr>, kInf, 0.0, nullptr, kNaN},
      {BinaryFactory<TMultFloatExpr>, kInf, 2.0, nullptr, kInf},
      {BinaryFactory<TDivideExpr>, kInf, 0.0, nullptr, kInf},
      {BinaryFactory<TDivideExpr>, kNaN, 0.0, nullptr, kNaN},
      {BinaryFactory<TDivideExpr>, 1.0, kInf, nullptr, 0.0},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, MakeRef<TProbeExpr>(w.Float.get(), Variant::Float(c.l)),
                                  MakeRef<TProbeExpr>(w.Float.get(), Variant::Float(c.r)));
    SCOPED_TRACE(Utf16ToUtf8(n->ClassName()) + " " + std::to_string(c.l) + ", " + std::to_string(c.r));
    if (c.error) {
      // EMathError is caught as the common base so that one handler serves the three kinds of
      // fault. The message then tells them apart, and the exact classes are checked after the
      // loop.
      try {
        n->EvaluateFloat(*w.Exec);
        ADD_FAILURE() << "no exception";
      } catch (const EMathError& e) {
        EXPECT_EQ(e.Message(), UnicodeString(c.error));
      }
    } else {
      double r = n->EvaluateFloat(*w.Exec);
      // EXPECT_EQ would fail for a correct NaN, so these rows ask only whether the result is a
      // NaN.
      if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(r));
      else
        EXPECT_EQ(r, c.expected);
    }
  }
  // The error classes are the platform's.
  auto zero = MakeRef<TDivideExpr>(*w.Prog, FloatC(w, 1.0), FloatC(w, 0.0));
  // Three separate classes are expected for three causes, so a handler for one kind of fault does
  // not pick up another.
  EXPECT_THROW(zero->EvaluateFloat(*w.Exec), EZeroDivide);
  auto invalid = MakeRef<TDivideExpr>(*w.Prog, FloatC(w, 0.0), FloatC(w, 0.0));
  EXPECT_THROW(invalid->EvaluateFloat(*w.Exec), EInvalidOp);
  // 1e300 * 1e300 would be 1e600, far outside the range of a double, although both operands are
  // finite.
  auto over = MakeRef<TMultFloatExpr>(*w.Prog, FloatC(w, 1e300), FloatC(w, 1e300));
  EXPECT_THROW(over->EvaluateFloat(*w.Exec), EOverflow);
}

// The order in which operands run shows whenever they have side effects, so it is part of each
// node's behaviour. Multiplication, div, mod, shl and shr run the right operand first, while sar
// and the other nodes in the table run the left one first. Nodes that may skip an operand are
// covered by the next test.
TEST(Operators, EvaluationOrderPerClass) {
  TTestWorld w;
  std::string log;
  // Each probe appends its id to the shared log when it is evaluated. The log is declared before
  // the probes because they keep its address.
  auto probe = [&](TTypeSymbol* t, Variant v, char id) { return MakeRef<TProbeExpr>(t, std::move(v), &log, id); };
  TTypeSymbol* I = w.Integer.get();
  TTypeSymbol* F = w.Float.get();
  TTypeSymbol* S = w.String.get();
  TTypeSymbol* B = w.Boolean.get();
  TTypeSymbol* V = w.VariantType.get();
  // The values are chosen so that no row raises, for instance a divisor of 2, because an exception
  // would cut the log short.
  struct {
    TBinaryMaker make;
    TTypeSymbol* type;
    Variant l, r;
    const char* order;
  } cases[] = {
      {BinaryFactory<TAddIntExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TSubIntExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TMultIntExpr>, I, Variant::Int(1), Variant::Int(2), "RL"},
      {BinaryFactory<TDivExpr>, I, Variant::Int(1), Variant::Int(2), "RL"},
      {BinaryFactory<TModExpr>, I, Variant::Int(1), Variant::Int(2), "RL"},
      {BinaryFactory<TShlExpr>, I, Variant::Int(1), Variant::Int(2), "RL"},
      {BinaryFactory<TShrExpr>, I, Variant::Int(1), Variant::Int(2), "RL"},
      {BinaryFactory<TSarExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TIntAndExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TIntOrExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TIntXorExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TAddFloatExpr>, F, Variant::Float(1), Variant::Float(2), "LR"},
      {BinaryFactory<TSubFloatExpr>, F, Variant::Float(1), Variant::Float(2), "LR"},
      {BinaryFactory<TMultFloatExpr>, F, Variant::Float(1), Variant::Float(2), "LR"},
      {BinaryFactory<TDivideExpr>, F, Variant::Float(1), Variant::Float(2), "LR"},
      {BinaryFactory<TAddStrExpr>, S, Variant::Str(u"a"), Variant::Str(u"b"), "LR"},
      {BinaryFactory<TAddVariantExpr>, V, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TVariantAndExpr>, V, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TBoolXorExpr>, B, Variant::Bool(true), Variant::Bool(true), "LR"},
      {BinaryFactory<TRelLessIntExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TRelLessFloatExpr>, F, Variant::Float(1), Variant::Float(2), "LR"},
      {BinaryFactory<TRelLessStringExpr>, S, Variant::Str(u"a"), Variant::Str(u"b"), "LR"},
      {BinaryFactory<TRelLessVariantExpr>, V, Variant::Int(1), Variant::Int(2), "LR"},
      {BinaryFactory<TRelEqualBoolExpr>, B, Variant::Bool(true), Variant::Bool(true), "LR"},
      {BinaryFactory<TRelEqualMetaExpr>, I, Variant::Int(1), Variant::Int(2), "LR"},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, probe(c.type, c.l, 'L'), probe(c.type, c.r, 'R'));
    // The log is shared by the rows, so it has to start empty for each one.
    log.clear();
    n->Evaluate(*w.Exec);
    // Comparing the whole string also proves that each operand ran exactly once: a second
    // evaluation of the left side would give LLR instead of LR.
    EXPECT_EQ(log, c.order) << Utf16ToUtf8(n->ClassName());
  }
}

// And, or and implies stop after the left operand when it already decides the result: false for
// and, true for or, false for implies. Xor depends on both sides whatever the left one is, so it
// cannot skip the right.
TEST(BooleanOperators, ShortCircuitSkipsTheRightOperand) {
  TTestWorld w;
  std::string log;
  // With raises set, evaluating the probe throws, which makes an unwanted evaluation of the right
  // operand fail the test even if the result would have been right.
  auto b = [&](bool v, char id, bool raises = false) {
    return MakeRef<TProbeExpr>(w.Boolean.get(), Variant::Bool(v), &log, id, raises);
  };
  // Where raisingRight is true the rightValue plays no part, since that operand must not be
  // reached. False implies anything is true, which is why the implies row expects true with only L
  // in the log.
  struct {
    TBinaryMaker make;
    bool l;
    bool raisingRight;  // the right operand raises when evaluated
    bool rightValue;
    bool expected;
    const char* order;
  } cases[] = {
      {BinaryFactory<TBoolAndExpr>, false, true, false, false, "L"},
      {BinaryFactory<TBoolAndExpr>, true, false, true, true, "LR"},
      {BinaryFactory<TBoolAndExpr>, true, false, false, false, "LR"},
      {BinaryFactory<TBoolOrExpr>, true, true, false, true, "L"},
      {BinaryFactory<TBoolOrExpr>, false, false, false, false, "LR"},
      {BinaryFactory<TBoolImpliesExpr>, false, true, false, true, "L"},
      {BinaryFactory<TBoolImpliesExpr>, true, false, false, false, "LR"},
      {BinaryFactory<TBoolImpliesExpr>, true, false, true, true, "LR"},
      {BinaryFactory<TBoolXorExpr>, true, false, true, false, "LR"},
      {BinaryFactory<TBoolXorExpr>, false, false, true, true, "LR"},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, b(c.l, 'L'), b(c.rightValue, 'R', c.raisingRight));
    log.clear();
    EXPECT_EQ(n->EvaluateBoolean(*w.Exec), c.expected) << Utf16ToUtf8(n->ClassName());
    EXPECT_EQ(log, c.order) << Utf16ToUtf8(n->ClassName());
  }
  // True xor f() calls f, and its failure comes through.
  auto x = MakeRef<TBoolXorExpr>(*w.Prog, b(true, 'L'), b(true, 'R', true));
  EXPECT_THROW(x->EvaluateBoolean(*w.Exec), EScriptError);
}

// As a number, True is 1 and not -1, in the Integer and the Float view alike, while the variant
// view stays a Boolean.
TEST(BooleanOperators, BooleanResultsAreOneAndZeroAsNumbers) {
  TTestWorld w;
  auto t = MakeRef<TBoolOrExpr>(*w.Prog, BoolC(w, false), BoolC(w, true));
  EXPECT_EQ(t->EvaluateInteger(*w.Exec), 1);
  EXPECT_EQ(t->EvaluateFloat(*w.Exec), 1.0);
  Variant v = t->Evaluate(*w.Exec);
  ASSERT_TRUE(v.IsBool());
  EXPECT_TRUE(v.AsBool());
  auto f = MakeRef<TNotBoolExpr>(*w.Prog, BoolC(w, true));
  EXPECT_EQ(f->EvaluateInteger(*w.Exec), 0);
}

// Comparison nodes take their operand kind from the class of the node, yet the result type is
// Boolean throughout.
TEST(RelationalOperators, TypedComparisons) {
  TTestWorld w;
  auto I = [&](int64_t v) { return IntC(w, v); };
  auto F = [&](double v) { return MakeRef<TProbeExpr>(w.Float.get(), Variant::Float(v)); };
  auto S = [&](const char16_t* v) { return StrC(w, v); };
  auto B = [&](bool v) { return BoolC(w, v); };
  // kMin < kMax guards against comparing by subtraction, since the wrapped difference is 1 and
  // would look positive. With a NaN both less and greater-or-equal are false, so one cannot be
  // written as the negation of the other. 0.1 + 0.2 is slightly more than 0.3 in binary, and no
  // tolerance hides that. Strings are ordered by code unit: a is 97 and B is 66.
  struct {
    TBinaryMaker make;
    Ref<TTypedExpr> l, r;
    bool expected;
  } cases[] = {
      {BinaryFactory<TRelLessIntExpr>, I(-1), I(0), true},
      {BinaryFactory<TRelLessIntExpr>, I(kMin), I(kMax), true},
      {BinaryFactory<TRelGreaterEqualIntExpr>, I(3), I(3), true},
      {BinaryFactory<TRelNotEqualIntExpr>, I(3), I(3), false},
      {BinaryFactory<TRelEqualFloatExpr>, F(0.1 + 0.2), F(0.3), false},  // exact equality
      {BinaryFactory<TRelEqualFloatExpr>, F(-0.0), F(0.0), true},
      {BinaryFactory<TRelEqualFloatExpr>, I(2), F(2.0), true},
      {BinaryFactory<TRelEqualFloatExpr>, F(kNaN), F(kNaN), false},
      {BinaryFactory<TRelNotEqualFloatExpr>, F(kNaN), F(kNaN), true},
      {BinaryFactory<TRelLessFloatExpr>, F(kNaN), F(1.0), false},
      {BinaryFactory<TRelGreaterEqualFloatExpr>, F(kNaN), F(1.0), false},
      {BinaryFactory<TRelLessEqualFloatExpr>, F(-kInf), F(-1e308), true},
      {BinaryFactory<TRelLessStringExpr>, S(u"a"), S(u"B"), false},  // 'B' has the smaller code
      {BinaryFactory<TRelGreaterStringExpr>, S(u"a"), S(u"B"), true},
      {BinaryFactory<TRelLessStringExpr>, S(u"ab"), S(u"abc"), true},
      {BinaryFactory<TRelLessStringExpr>, S(u""), S(u"a"), true},
      {BinaryFactory<TRelLessStringExpr>, S(u"\u00e9"), S(u"f"), false},  // by code unit, not by locale
      {BinaryFactory<TRelEqualStringExpr>, S(u"Abc"), S(u"abc"), false},
      {BinaryFactory<TRelNotEqualStringExpr>, S(u"Abc"), S(u"abc"), true},
      {BinaryFactory<TRelLessEqualStringExpr>, S(u"abc"), S(u"abc"), true},
      {BinaryFactory<TRelGreaterEqualStringExpr>, S(u"abc"), S(u"abd"), false},
      {BinaryFactory<TRelEqualBoolExpr>, B(true), B(true), true},
      {BinaryFactory<TRelNotEqualBoolExpr>, B(true), B(false), true},
      {BinaryFactory<TRelEqualMetaExpr>, I(4096), I(4096), true},
      {BinaryFactory<TRelNotEqualMetaExpr>, I(4096), I(8192), true},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, c.l, c.r);
    EXPECT_EQ(n->EvaluateBoolean(*w.Exec), c.expected) << Utf16ToUtf8(n->ClassName());
    EXPECT_EQ(n->ExprType(), w.Boolean.get());
  }
}

// Operands of different kinds are brought together before they are compared. The text 2 equals the
// number 2, and an empty variant counts as 0 in an ordering, but Null does not equal 0 although
// Null is greater than or equal to Null.
TEST(RelationalOperators, VariantComparisonsUseTheVariantLibrary) {
  TTestWorld w;
  auto V = [&](Variant v) { return VarLeaf(w, std::move(v)); };
  struct {
    TBinaryMaker make;
    Variant l, r;
    bool expected;
  } cases[] = {
      {BinaryFactory<TRelEqualVariantExpr>, Variant::Int(2), Variant::Float(2.0), true},
      {BinaryFactory<TRelEqualVariantExpr>, Variant::Str(u"2"), Variant::Int(2), true},
      {BinaryFactory<TRelNotEqualVariantExpr>, Variant::Null(), Variant::Int(0), true},
      {BinaryFactory<TRelLessVariantExpr>, Variant::Str(u"a"), Variant::Str(u"B"), false},
      {BinaryFactory<TRelLessEqualVariantExpr>, Variant(), Variant::Int(0), true},
      {BinaryFactory<TRelGreaterVariantExpr>, Variant::Int(3), Variant::Float(2.5), true},
      {BinaryFactory<TRelGreaterEqualVariantExpr>, Variant::Null(), Variant::Null(), true},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, V(c.l), V(c.r));
    EXPECT_EQ(n->EvaluateBoolean(*w.Exec), c.expected) << Utf16ToUtf8(n->ClassName());
  }
  // The text abc cannot become a number, so comparing it with 1 raises instead of falling back to
  // a text comparison or to false.
  auto bad = MakeRef<TRelLessVariantExpr>(*w.Prog, V(Variant::Str(u"abc")), V(Variant::Int(1)));
  EXPECT_THROW(bad->EvaluateBoolean(*w.Exec), EVariantTypeCastError);
}

TEST(StringOperators, ConcatenationAndIndexing) {
  TTestWorld w;
  auto cat = MakeRef<TAddStrExpr>(*w.Prog, StrC(w, u"ab"), StrC(w, u"cd"));
  UnicodeString s;
  cat->EvaluateString(*w.Exec, s);
  EXPECT_EQ(s, u"abcd");
  Variant v = cat->Evaluate(*w.Exec);
  ASSERT_TRUE(v.IsString());
  EXPECT_EQ(v.AsString(), u"abcd");
  // Appending to the left operand's text must not change the constant.
  UnicodeString left;
  StrC(w, u"ab")->EvaluateString(*w.Exec, left);
  EXPECT_EQ(left, u"ab");
  auto empty = MakeRef<TAddStrExpr>(*w.Prog, StrC(w, u""), StrC(w, u"x"));
  // The string s still holds abcd from the earlier call, so this also shows that EvaluateString
  // replaces the content of its output and does not append to it.
  empty->EvaluateString(*w.Exec, s);
  EXPECT_EQ(s, u"x");

  // The positions set below refer to this file object, so it is kept alive for the whole loop.
  auto file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), UnicodeString(u""));
  // Indexes are one-based. For the three characters of abc, 1 to 3 are valid, 4 is past the upper
  // bound, and both 0 and -5 are below the lower one. The message carries the index as it was
  // given.
  struct {
    int64_t index;
    const char16_t* result;  // or the error text
    bool fails;
  } cases[] = {
      {1, u"a", false},
      {3, u"c", false},
      {4, u"Upper bound exceeded! Index 4", true},
      {0, u"Lower bound exceeded! Index 0", true},
      {-5, u"Lower bound exceeded! Index -5", true},
  };
  for (auto& c : cases) {
    auto at = MakeRef<TStringArrayOpExpr>(*w.Prog, StrC(w, u"abc"), IntC(w, c.index));
    at->Pos = TScriptPos(file.get(), 2, 7);
    UnicodeString out;
    if (!c.fails) {
      at->EvaluateString(*w.Exec, out);
      EXPECT_EQ(out, c.result);
      continue;
    }
    try {
      at->EvaluateString(*w.Exec, out);
      ADD_FAILURE() << "no exception for " << c.index;
    } catch (const EScriptOutOfBounds& e) {
      EXPECT_EQ(e.Message(), c.result);
      EXPECT_EQ(e.Pos.Line, 2);
      EXPECT_EQ(e.Pos.Column, 7);
    }
  }
}

// The result kind follows from the operand kinds: two texts concatenate, two Booleans stay a
// Boolean, and integers combine bitwise, as in 4 or 1 giving 5. Null absorbs the other operand, so
// Null * 1 is Null.
TEST(VariantOperators, NodesCombineThroughTheVariantLibrary) {
  TTestWorld w;
  auto V = [&](Variant v) { return VarLeaf(w, std::move(v)); };
  struct {
    TBinaryMaker make;
    Variant l, r, expected;
  } cases[] = {
      {BinaryFactory<TAddVariantExpr>, Variant::Int(2), Variant::Int(3), Variant::Int(5)},
      {BinaryFactory<TAddVariantExpr>, Variant::Str(u"a"), Variant::Str(u"b"), Variant::Str(u"ab")},
      {BinaryFactory<TSubVariantExpr>, Variant::Float(1.5), Variant::Int(1), Variant::Float(0.5)},
      {BinaryFactory<TMultVariantExpr>, Variant::Null(), Variant::Int(1), Variant::Null()},
      {BinaryFactory<TVariantAndExpr>, Variant::Bool(true), Variant::Bool(false), Variant::Bool(false)},
      {BinaryFactory<TVariantOrExpr>, Variant::Int(4), Variant::Int(1), Variant::Int(5)},
      {BinaryFactory<TVariantXorExpr>, Variant::Int(5), Variant::Int(1), Variant::Int(4)},
  };
  for (auto& c : cases) {
    Ref<TBinaryOpExpr> n = c.make(*w.Prog, V(c.l), V(c.r));
    Variant out = n->Evaluate(*w.Exec);
    // The kind is compared as well as the content, so an Integer 5 would not pass for a Float 5.
    EXPECT_EQ(out.vt, c.expected.vt) << Utf16ToUtf8(n->ClassName());
    EXPECT_TRUE(SameCell(out, c.expected)) << Utf16ToUtf8(n->ClassName());
    EXPECT_EQ(n->ExprType(), w.VariantType.get());
  }
  // The typed views convert the variant result.
  auto sum = MakeRef<TAddVariantExpr>(*w.Prog, V(Variant::Int(2)), V(Variant::Str(u"3")));
  EXPECT_EQ(sum->EvaluateInteger(*w.Exec), 5);
  // The addition itself succeeds and gives the text xy. The error comes only from the later
  // conversion of that result to Float.
  auto text = MakeRef<TAddVariantExpr>(*w.Prog, V(Variant::Str(u"x")), V(Variant::Str(u"y")));
  EXPECT_THROW(text->EvaluateFloat(*w.Exec), EzymVariantTypeCastError);
}

using TUnaryMaker = Ref<TUnaryOpExpr> (*)(TzymProgram&, Ref<TTypedExpr>);

// The integer forms wrap like the binary nodes: negating kMin or taking its absolute value gives
// kMin again, since 2^63 does not fit, and the square of 2^32 is 0.
TEST(UnaryOperators, IntegerAndFloatForms) {
  TTestWorld w;
  struct {
    TUnaryMaker make;
    int64_t operand, expected;
  } ints[] = {
      {UnaryFactory<TNegIntExpr>, 5, -5},
      {UnaryFactory<TNegIntExpr>, kMin, kMin},
      {UnaryFactory<TNotIntExpr>, 0, -1},
      {UnaryFactory<TNotIntExpr>, 0x0F, ~int64_t(0x0F)},
      {UnaryFactory<TAbsIntExpr>, -7, 7},
      {UnaryFactory<TAbsIntExpr>, kMin, kMin},
      {UnaryFactory<TSqrIntExpr>, -9, 81},
      {UnaryFactory<TSqrIntExpr>, int64_t(1) << 32, 0},
      {UnaryFactory<TOrdIntExpr>, 42, 42},
      {UnaryFactory<TConvIntegerExpr>, -3, -3},
  };
  for (auto& c : ints) {
    Ref<TUnaryOpExpr> n = c.make(*w.Prog, MakeRef<TProbeExpr>(w.Integer.get(), Variant::Int(c.operand)));
    EXPECT_EQ(n->EvaluateInteger(*w.Exec), c.expected) << Utf16ToUtf8(n->ClassName());
    // The Float view of an integer node converts the wrapped integer result. For kMin this gives
    // -2^63, not the mathematically correct +2^63.
    EXPECT_EQ(n->EvaluateFloat(*w.Exec), double(c.expected));
  }
  struct {
    TUnaryMaker make;
    double operand, expected;
  } floats[] = {
      {UnaryFactory<TNegFloatExpr>, 1.5, -1.5},
      {UnaryFactory<TAbsFloatExpr>, -2.5, 2.5},
      {UnaryFactory<TSqrFloatExpr>, -1.5, 2.25},
      {UnaryFactory<TConvFloatExpr>, 2.0, 2.0},
  };
  for (auto& c : floats) {
    Ref<TUnaryOpExpr> n = c.make(*w.Prog, MakeRef<TProbeExpr>(w.Float.get(), Variant::Float(c.operand)));
    EXPECT_EQ(n->EvaluateFloat(*w.Exec), c.expected) << Utf16ToUtf8(n->ClassName());
    EXPECT_TRUE(n->Evaluate(*w.Exec).IsFloat());
  }
  // Negation has to flip the sign bit. Computing 0.0 - x would give +0.0 here, and an equality
  // check would not notice because -0.0 equals 0.0.
  auto neg0 = MakeRef<TNegFloatExpr>(*w.Prog, FloatC(w, 0.0));
  EXPECT_TRUE(std::signbit(neg0->EvaluateFloat(*w.Exec)));
  // The square follows the same fault rule as the binary Float nodes: the finite 1e200 overflows
  // to 1e400 and raises, while the infinite operand below passes through.
  auto sqrBig = MakeRef<TSqrFloatExpr>(*w.Prog, FloatC(w, 1e200));
  EXPECT_THROW(sqrBig->EvaluateFloat(*w.Exec), EOverflow);
  auto sqrInf = MakeRef<TSqrFloatExpr>(*w.Prog, FloatC(w, kInf));
  EXPECT_EQ(sqrInf->EvaluateFloat(*w.Exec), kInf);
  // Integer to Float is exact as far as the double goes.
  auto conv = MakeRef<TConvFloatExpr>(*w.Prog, IntC(w, kMax));
  // The nearest double to kMax is 2^63, one more than the integer itself. The literal rounds in
  // the same way, so the two sides are equal.
  EXPECT_EQ(conv->EvaluateFloat(*w.Exec), 9223372036854775807.0);
}

// The result kind depends on the operation as well as the operand. Not is logical for a Boolean
// but bitwise for an Integer, so 0 becomes -1, and the absolute value of an Integer or a numeric
// text comes back as a Float.
TEST(UnaryOperators, VariantForms) {
  TTestWorld w;
  auto V = [&](Variant v) { return VarLeaf(w, std::move(v)); };
  struct {
    TUnaryMaker make;
    Variant operand, expected;
  } cases[] = {
      {UnaryFactory<TNegVariantExpr>, Variant::Int(3), Variant::Int(-3)},
      {UnaryFactory<TNegVariantExpr>, Variant::Null(), Variant::Null()},
      {UnaryFactory<TNotVariantExpr>, Variant::Bool(true), Variant::Bool(false)},
      {UnaryFactory<TNotVariantExpr>, Variant::Int(0), Variant::Int(-1)},
      {UnaryFactory<TAbsVariantExpr>, Variant::Int(-3), Variant::Float(3.0)},
      {UnaryFactory<TAbsVariantExpr>, Variant::Str(u"-2.5"), Variant::Float(2.5)},
      {UnaryFactory<TConvVariantExpr>, Variant::Str(u"s"), Variant::Str(u"s")},
      {UnaryFactory<TConvExternalExpr>, Variant::Int(1), Variant::Int(1)},
  };
  for (auto& c : cases) {
    Ref<TUnaryOpExpr> n = c.make(*w.Prog, V(c.operand));
    Variant out = n->Evaluate(*w.Exec);
    EXPECT_EQ(out.vt, c.expected.vt) << Utf16ToUtf8(n->ClassName());
    EXPECT_TRUE(SameCell(out, c.expected)) << Utf16ToUtf8(n->ClassName());
  }
}

TEST(UnaryOperators, OrdinalsLengthsAndConversions) {
  TTestWorld w;
  TzymExecution& e = *w.Exec;
  EXPECT_EQ(MakeRef<TOrdBoolExpr>(*w.Prog, BoolC(w, true))->EvaluateInteger(e), 1);
  EXPECT_EQ(MakeRef<TOrdBoolExpr>(*w.Prog, BoolC(w, false))->EvaluateInteger(e), 0);
  // Only the first character counts, so Az gives the code of A, 65. Empty text has no first
  // character and gives 0 instead of an error.
  EXPECT_EQ(MakeRef<TOrdStrExpr>(*w.Prog, StrC(w, u"Az"))->EvaluateInteger(e), 65);
  EXPECT_EQ(MakeRef<TOrdStrExpr>(*w.Prog, StrC(w, u""))->EvaluateInteger(e), 0);
  EXPECT_EQ(MakeRef<TStringLengthExpr>(*w.Prog, StrC(w, u"h\u00e9llo"))->EvaluateInteger(e), 5);
  EXPECT_EQ(MakeRef<TStringLengthExpr>(*w.Prog, StrC(w, u"\U0001F600"))->EvaluateInteger(e), 2);  // code units
  // A length asked of a number is taken from its text form: 1234 has four characters.
  EXPECT_EQ(MakeRef<TStringLengthExpr>(*w.Prog, VarLeaf(w, Variant::Int(1234)))->EvaluateInteger(e), 4);

  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Truncation
  // would give 3 for 3.5, and rounding away from zero would give 3 for 2.5, so the rows rule out
  // both.
  struct {
    Variant operand;
    int64_t expected;
  } ords[] = {
      {Variant::Int(-4), -4}, {Variant::Float(2.5), 2},    {Variant::Float(3.5), 4},
      {Variant::Float(-2.5), -2}, {Variant::Str(u"a"), 97}, {Variant::Str(u""), 0},
      {Variant::Bool(true), 1}, {Variant::Bool(false), 0},
  };
  for (auto& c : ords)
    EXPECT_EQ(MakeRef<TOrdExpr>(*w.Prog, VarLeaf(w, c.operand))->EvaluateInteger(e), c.expected);
  // Null and an empty variant have no ordinal and raise, although an empty variant compares like 0
  // elsewhere. Empty text, by contrast, yields 0.
  for (Variant bad : {Variant::Null(), Variant()}) {
    try {
      MakeRef<TOrdExpr>(*w.Prog, VarLeaf(w, bad))->EvaluateInteger(e);
      ADD_FAILURE() << "no exception";
    } catch (const EScriptError& err) {
      EXPECT_EQ(err.Message(), u"Ordinal expected");
    }
  }

  // A conversion of a Variant node that holds text that is no number names
  // the variant's type, the target and the conversion error.
  auto text = MakeRef<TAddVariantExpr>(*w.Prog, VarLeaf(w, Variant::Str(u"a")), VarLeaf(w, Variant::Str(u"b")));
  try {
    MakeRef<TConvIntegerExpr>(*w.Prog, text)->EvaluateInteger(e);
    FAIL();
  } catch (const EzymVariantTypeCastError& err) {
    EXPECT_EQ(err.Message(), u"Couldn't cast variant from \"String\" to \"Integer\" (EVariantTypeCastError)");
  }
  UnicodeString s;
  MakeRef<TConvStringExpr>(*w.Prog, VarLeaf(w, Variant::Float(0.5)))->EvaluateString(e, s);
  EXPECT_EQ(s, u"0.5");
  EXPECT_TRUE(MakeRef<TConvBoolExpr>(*w.Prog, VarLeaf(w, Variant::Str(u"true")))->EvaluateBoolean(e));
}

// The mask is a set of the values 0 to 31, one bit each, here 1, 3 to 5 and 31. A value outside
// that range is not a member, and it must be rejected before any shift.
TEST(UnaryOperators, BitwiseMembership) {
  TTestWorld w;
  uint32_t mask = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 31);
  // A shift that used only the low five bits would take 33 for 1 and -1 for 31, both of which are
  // in the mask, so these two rows catch a missing range check.
  struct {
    int64_t value;
    bool expected;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {5, true}, {6, false},
               {31, true}, {32, false}, {33, false}, {-1, false}, {kMin, false}};
  for (auto& c : cases) {
    auto in = MakeRef<TBitwiseInOpExpr>(*w.Prog, IntC(w, c.value), mask);
    EXPECT_EQ(in->EvaluateBoolean(*w.Exec), c.expected) << c.value;
  }
}

}  // namespace
