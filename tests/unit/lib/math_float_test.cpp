// The Float routines of the math library: values against known results,
// the float errors of domain faults, poles and overflow, and NaN and
// infinities passing through.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "zym/lib/math_float.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Written out so that the expected values do not depend on lib::Pi, which has a test of its own.
constexpr double kPi = 3.141592653589793;

using Unary = double (*)(double);

// One row of the value table. The name is carried along because a function pointer would say
// nothing useful in a failure message.
struct UnaryCase {
  const char* name;
  Unary fn;
  double arg;
  double expected;
};

TEST(MathFloat, UnaryValues) {
  const UnaryCase cases[] = {
      {"Sin", lib::Sin, kPi / 2, 1.0},
      {"Sin", lib::Sin, 0.0, 0.0},
      {"Sinh", lib::Sinh, 1.0, 1.1752011936438014},
      {"Cos", lib::Cos, 0.0, 1.0},
      {"Cos", lib::Cos, kPi, -1.0},
      {"Cosh", lib::Cosh, 1.0, 1.5430806348152437},
      {"Tan", lib::Tan, kPi / 4, 1.0},
      {"Tanh", lib::Tanh, 1.0, 0.7615941559557649},
      {"Tanh", lib::Tanh, 1000.0, 1.0},
      {"ArcSin", lib::ArcSin, 1.0, kPi / 2},
      {"ArcSinh", lib::ArcSinh, 1.0, 0.881373587019543},
      {"ArcCos", lib::ArcCos, -1.0, kPi},
      {"ArcCosh", lib::ArcCosh, 2.0, 1.3169578969248166},
      {"ArcTan", lib::ArcTan, 1.0, kPi / 4},
      {"ArcTan", lib::ArcTan, kInf, kPi / 2},
      {"ArcTanh", lib::ArcTanh, 0.5, 0.5493061443340549},
      {"Cotan", lib::Cotan, kPi / 4, 1.0},
      {"Exp", lib::Exp, 1.0, 2.718281828459045},
      {"Exp", lib::Exp, -1000.0, 0.0},  // underflow is quiet
      {"Ln", lib::Ln, 2.718281828459045, 1.0},
      {"Log2", lib::Log2, 1024.0, 10.0},
      {"Log10", lib::Log10, 1e-3, -3.0},
      {"Sqrt", lib::Sqrt, 2.0, 1.4142135623730951},
      {"Sqrt", lib::Sqrt, kInf, kInf},
      {"DegToRad", lib::DegToRad, 180.0, kPi},
      {"RadToDeg", lib::RadToDeg, kPi, 180.0},
  };
  for (const UnaryCase& c : cases) {
    const double r = c.fn(c.arg);
    // A tolerance relative to the expected value is useless at both ends: it is zero for 0, and
    // for infinity the difference is not a number. Those rows are compared exactly. For the others
    // 4e-16 allows one to three units in the last place.
    if (std::isinf(c.expected) || c.expected == 0.0)
      EXPECT_EQ(r, c.expected) << c.name << "(" << c.arg << ")";
    else
      EXPECT_NEAR(r, c.expected, 4e-16 * std::fabs(c.expected)) << c.name << "(" << c.arg << ")";
  }
}

TEST(MathFloat, BinaryValues) {
  EXPECT_DOUBLE_EQ(lib::ArcTan2(1.0, -1.0), 3 * kPi / 4);  // second quadrant
  EXPECT_DOUBLE_EQ(lib::ArcTan2(-1.0, -1.0), -3 * kPi / 4);
  // The angle of the origin is undefined in mathematics, but here it is 0 and raises nothing.
  EXPECT_EQ(lib::ArcTan2(0.0, 0.0), 0.0);
  EXPECT_EQ(lib::Hypot(3.0, 4.0), 5.0);
  EXPECT_DOUBLE_EQ(lib::Hypot(1e300, 1e300), 1e300 * std::sqrt(2.0));  // no overflow inside
  // The base comes first: LogN(2, 8) is 3. The tolerance leaves room for an error of a unit or two
  // in the last place.
  EXPECT_NEAR(lib::LogN(2.0, 8.0), 3.0, 1e-15);
  EXPECT_NEAR(lib::LogN(10.0, 1e6), 6.0, 1e-15);
  EXPECT_EQ(lib::Power(2.0, 10.0), 1024.0);
  EXPECT_EQ(lib::Power(2.0, -1.0), 0.5);
  // A negative base is accepted with a whole exponent; with a fractional one, such as 1/3, it is
  // an invalid operation, as the error table shows.
  EXPECT_EQ(lib::Power(-2.0, 3.0), -8.0);
  EXPECT_EQ(lib::Power(0.0, 0.0), 1.0);
  // An exponent of 0 gives 1 for any base, even NaN, so this is an exception to NaN passing
  // through.
  EXPECT_EQ(lib::Power(kNaN, 0.0), 1.0);
  EXPECT_EQ(lib::Power(9.0, 0.5), 3.0);
}

TEST(MathFloat, IntPower) {
  // The rows aim at the edges of the exponent. The smallest int64_t has no positive counterpart,
  // so it cannot simply be negated. 2^-1074 is representable although 2^1074 overflows, so taking
  // the reciprocal of the positive power would wrongly give 0. Odd exponents keep the sign of a
  // negative base, even when the result shrinks to -0.0.
  struct Case {
    double base;
    int64_t exponent;
    double expected;
  } cases[] = {
      {2.0, 10, 1024.0},
      {2.0, -2, 0.25},
      {-2.0, 3, -8.0},
      {-2.0, 4, 16.0},
      {5.0, 0, 1.0},
      {0.0, 0, 1.0},
      {0.0, 5, 0.0},
      {1.0, std::numeric_limits<int64_t>::min(), 1.0},
      {-1.0, std::numeric_limits<int64_t>::max(), -1.0},
      {10.0, -400, 0.0},      // the reciprocal of an overflowing power underflows
      {-10.0, -401, -0.0},
      {1.5, 7, 17.0859375},
      {2.0, 1023, std::ldexp(1.0, 1023)},
      {2.0, -1074, std::ldexp(1.0, -1074)},  // the smallest subnormal
      {-2.0, -1073, -std::ldexp(1.0, -1073)},
      {2.0, -1080, 0.0},
      {4.0, -520, std::ldexp(1.0, -1040)},
  };
  for (const Case& c : cases) {
    const double r = lib::IntPower(c.base, c.exponent);
    EXPECT_EQ(r, c.expected) << c.base << "^" << c.exponent;
    // -0.0 == 0.0 is true, so the check above cannot see a lost sign, as for (-10)^-401.
    EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.base << "^" << c.exponent;
  }
}

TEST(MathFloat, Factorial) {
  EXPECT_EQ(lib::Factorial(0), 1.0);
  EXPECT_EQ(lib::Factorial(1), 1.0);
  // Arguments below 1 give the empty product, 1, and no error.
  EXPECT_EQ(lib::Factorial(-3), 1.0);
  EXPECT_EQ(lib::Factorial(std::numeric_limits<int64_t>::min()), 1.0);
  EXPECT_EQ(lib::Factorial(5), 120.0);
  // This product is still exact in a double, because its many factors of two leave fewer than 53
  // significant bits.
  EXPECT_EQ(lib::Factorial(20), 2432902008176640000.0);
  // 170 is the largest argument whose factorial fits in a double; 171 overflows. Rounding errors
  // add up over so many multiplications, hence the relative tolerance of 1e-13.
  EXPECT_NEAR(lib::Factorial(170), 7.257415615307994e306, 7.3e306 * 1e-13);
}

TEST(MathFloat, MaxMinClamp) {
  EXPECT_EQ(lib::Max(1.0, 2.5), 2.5);
  EXPECT_EQ(lib::Max(2.5, 1.0), 2.5);
  EXPECT_EQ(lib::Min(1.0, 2.5), 1.0);
  EXPECT_EQ(lib::Min(2.5, 1.0), 1.0);
  // The comparisons decide which side a NaN or an equal pair comes from.
  EXPECT_EQ(lib::Max(kNaN, 1.0), 1.0);
  // Max returns v1 only if v1 > v2. A comparison with NaN is false, so the second argument wins:
  // 1.0 above, NaN here.
  EXPECT_TRUE(std::isnan(lib::Max(1.0, kNaN)));
  // Min returns v2 only if v1 >= v2, so with a NaN on either side the first argument comes back,
  // the opposite of Max.
  EXPECT_TRUE(std::isnan(lib::Min(kNaN, 1.0)));
  EXPECT_EQ(lib::Min(1.0, kNaN), 1.0);
  EXPECT_TRUE(std::signbit(lib::Max(0.0, -0.0)));   // not v1 > v2: v2
  EXPECT_FALSE(std::signbit(lib::Min(-0.0, 0.0)));  // v1 >= v2: v2

  // The upper limit is tested first, which matters only when the limits are swapped. With min 10
  // and max 0, the value 5 is above 0 and gives 0, while 0 is not above 0 but is below 10 and
  // gives 10.
  struct Case {
    double v, min, max, expected;
  } cases[] = {
      {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
      {5, 10, 0, 0},    // min > max: above max gives max
      {-5, 10, 0, 10},  // not above max gives min
      {0, 10, 0, 10}, {10, 10, 0, 0},
      {-kInf, 0, 1, 0}, {kInf, 0, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lib::Clamp(c.v, c.min, c.max), c.expected) << c.v << " in " << c.min << ".." << c.max;
}

TEST(MathFloat, PiIsTheNearestDouble) {
  EXPECT_EQ(std::bit_cast<uint64_t>(lib::Pi()), 0x400921FB54442D18ull);
  EXPECT_EQ(lib::Pi(), std::acos(-1.0));
}

// One value for each exception type the float routines are expected to raise; the catch clauses
// below map the types back to these.
enum class Fault { kInvalid, kOverflow, kZeroDivide };

// The call is stored as a function so that it runs inside the try block and not while the table is
// built.
struct FaultCase {
  const char* what;
  std::function<double()> call;
  Fault fault;
};

// The kind of fault follows from the mathematics. An argument outside the domain is invalid, a
// pole at a finite argument counts as a division by zero, and a finite result too large for a
// double is an overflow. So Ln(-1) is invalid but Ln(0) is a pole, and LogN(1, 5) divides by the
// logarithm of 1, which is 0. Factorial of the largest int64_t must stop once it overflows, since
// multiplying through the whole range would not end in practice.
TEST(MathFloat, FloatErrors) {
  const FaultCase cases[] = {
      {"Sqrt(-1)", [] { return lib::Sqrt(-1.0); }, Fault::kInvalid},
      {"ArcSin(2)", [] { return lib::ArcSin(2.0); }, Fault::kInvalid},
      {"ArcCos(-1.5)", [] { return lib::ArcCos(-1.5); }, Fault::kInvalid},
      {"ArcCosh(0.5)", [] { return lib::ArcCosh(0.5); }, Fault::kInvalid},
      {"ArcTanh(2)", [] { return lib::ArcTanh(2.0); }, Fault::kInvalid},
      {"Ln(-1)", [] { return lib::Ln(-1.0); }, Fault::kInvalid},
      {"Log10(-1)", [] { return lib::Log10(-1.0); }, Fault::kInvalid},
      {"Power(-8, 1/3)", [] { return lib::Power(-8.0, 1.0 / 3); }, Fault::kInvalid},
      {"Ln(0)", [] { return lib::Ln(0.0); }, Fault::kZeroDivide},
      {"Log2(0)", [] { return lib::Log2(0.0); }, Fault::kZeroDivide},
      {"Log10(-0)", [] { return lib::Log10(-0.0); }, Fault::kZeroDivide},
      {"ArcTanh(1)", [] { return lib::ArcTanh(1.0); }, Fault::kZeroDivide},
      {"ArcTanh(-1)", [] { return lib::ArcTanh(-1.0); }, Fault::kZeroDivide},
      {"Cotan(0)", [] { return lib::Cotan(0.0); }, Fault::kZeroDivide},
      {"LogN(1, 5)", [] { return lib::LogN(1.0, 5.0); }, Fault::kZeroDivide},
      {"LogN(2, 0)", [] { return lib::LogN(2.0, 0.0); }, Fault::kZeroDivide},
      {"Power(0, -1)", [] { return lib::Power(0.0, -1.0); }, Fault::kZeroDivide},
      {"IntPower(0, -1)", [] { return lib::IntPower(0.0, -1); }, Fault::kZeroDivide},
      {"Exp(1000)", [] { return lib::Exp(1000.0); }, Fault::kOverflow},
      {"Sinh(1000)", [] { return lib::Sinh(1000.0); }, Fault::kOverflow},
      {"Cosh(-1000)", [] { return lib::Cosh(-1000.0); }, Fault::kOverflow},
      {"Hypot(1.5e308, 1.5e308)", [] { return lib::Hypot(1.5e308, 1.5e308); }, Fault::kOverflow},
      {"Power(10, 400)", [] { return lib::Power(10.0, 400.0); }, Fault::kOverflow},
      {"IntPower(10, 400)", [] { return lib::IntPower(10.0, 400); }, Fault::kOverflow},
      {"IntPower(0.1, -400)", [] { return lib::IntPower(0.1, -400); }, Fault::kOverflow},
      {"RadToDeg(1e307)", [] { return lib::RadToDeg(1e307); }, Fault::kOverflow},
      {"Factorial(171)", [] { return lib::Factorial(171); }, Fault::kOverflow},
      {"Factorial(max)", [] { return lib::Factorial(std::numeric_limits<int64_t>::max()); },
       Fault::kOverflow},
  };
  for (const FaultCase& c : cases) {
    try {
      // Returning a value, even NaN or infinity, counts as a failure here: finite arguments have
      // to raise.
      const double r = c.call();
      ADD_FAILURE() << c.what << " gave " << r;
    } catch (const EInvalidOp& e) {
      // The clause that catches the exception tells its type, so only the expected fault and the
      // message text remain to be compared.
      EXPECT_EQ(c.fault, Fault::kInvalid) << c.what;
      EXPECT_EQ(e.Message(), u"Invalid floating point operation");
    } catch (const EOverflow& e) {
      EXPECT_EQ(c.fault, Fault::kOverflow) << c.what;
      EXPECT_EQ(e.Message(), u"Floating point overflow");
    } catch (const EZeroDivide& e) {
      EXPECT_EQ(c.fault, Fault::kZeroDivide) << c.what;
      EXPECT_EQ(e.Message(), u"Floating point division by zero");
    }
  }
}

TEST(MathFloat, NaNAndInfinitiesPropagate) {
  const Unary all[] = {lib::Sin,    lib::Sinh,   lib::Cos,    lib::Cosh,    lib::Tan,   lib::Tanh,
                       lib::ArcSin, lib::ArcSinh, lib::ArcCos, lib::ArcCosh, lib::ArcTan, lib::ArcTanh,
                       lib::Cotan,  lib::Exp,    lib::Ln,     lib::Log2,    lib::Log10, lib::Sqrt,
                       lib::DegToRad, lib::RadToDeg};
  // A NaN argument must come out as NaN without raising; an exception would end the test.
  for (Unary f : all) EXPECT_TRUE(std::isnan(f(kNaN)));
  // Infinite arguments never raise, whatever the result.
  for (Unary f : all) {
    // The error depends on a finite argument: Exp(1000) overflows, but Exp of infinity quietly
    // returns infinity.
    EXPECT_NO_THROW(f(kInf));
    EXPECT_NO_THROW(f(-kInf));
  }
  EXPECT_TRUE(std::isnan(lib::Sin(kInf)));
  EXPECT_EQ(lib::Exp(kInf), kInf);
  EXPECT_EQ(lib::Exp(-kInf), 0.0);
  EXPECT_EQ(lib::Ln(kInf), kInf);
  // Minus infinity is outside the domain just as -1 is, yet it gives NaN where Sqrt(-1) raises.
  EXPECT_TRUE(std::isnan(lib::Sqrt(-kInf)));
  EXPECT_EQ(lib::Power(kInf, 2.0), kInf);
  EXPECT_TRUE(std::isnan(lib::Power(kNaN, 2.0)));
  // The reciprocal of an infinite base is a true 0, not an underflow or a fault.
  EXPECT_EQ(lib::IntPower(kInf, -1), 0.0);
  EXPECT_TRUE(std::isnan(lib::IntPower(kNaN, 3)));
  // An infinite side makes the length infinite whatever the other side is, so here the NaN does
  // not pass through.
  EXPECT_EQ(lib::Hypot(kInf, kNaN), kInf);
  EXPECT_TRUE(std::isnan(lib::LogN(kNaN, 2.0)));
}

}  // namespace
