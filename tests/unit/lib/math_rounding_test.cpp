// The rounding routines: ties to even, the direction of each routine for
// negative values, the whole Integer range and the errors beyond it.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "zym/lib/math_rounding.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// -2^63 is exact as a double, but 2^63 - 1 is not: the largest double below 2^63 is 2^63 - 1024,
// which is why the table's top case ends in 4784.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// One input with the result of each routine, in the order the rows list them: -1.7 rounds to -2,
// truncates to -1, floors to -2 and ceils to -1.
struct RoundCase {
  double v;
  int64_t round, trunc, floor, ceil;
};

TEST(MathRounding, Directions) {
  const RoundCase cases[] = {
      {0.5, 0, 0, 0, 1},
      {1.5, 2, 1, 1, 2},
      {2.5, 2, 2, 2, 3},
      {3.5, 4, 3, 3, 4},
      {-0.5, 0, 0, -1, 0},
      {-1.5, -2, -1, -2, -1},
      {-2.5, -2, -2, -3, -2},
      {-1.7, -2, -1, -2, -1},
      {1.7, 2, 1, 1, 2},
      {2.4999999999999996, 2, 2, 2, 3},
      {0.49999999999999994, 0, 0, 0, 1},
      {-0.49999999999999994, 0, 0, -1, 0},
      {4503599627370497.0, 4503599627370497, 4503599627370497, 4503599627370497, 4503599627370497},
      {-0.0, 0, 0, 0, 0},
      // Beyond the 32-bit range the results stay mathematical.
      {3e9 + 0.5, 3000000000, 3000000000, 3000000000, 3000000001},
      {-3e9 - 0.5, -3000000000, -3000000000, -3000000001, -3000000000},
      {-9223372036854775808.0, kMin, kMin, kMin, kMin},
      {9223372036854774784.0, 9223372036854774784, 9223372036854774784, 9223372036854774784,
       9223372036854774784},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(lib::Round(c.v), c.round) << "Round(" << c.v << ")";
    EXPECT_EQ(lib::Trunc(c.v), c.trunc) << "Trunc(" << c.v << ")";
    EXPECT_EQ(lib::Floor(c.v), c.floor) << "Floor(" << c.v << ")";
    EXPECT_EQ(lib::Ceil(c.v), c.ceil) << "Ceil(" << c.v << ")";
  }
}

TEST(MathRounding, RoundAgreesWithNearestEvenEverywhere) {
  // Halves and their neighbours at every scale, and random values.
  std::mt19937_64 gen(7);
  // The largest value, 2^61 x 1.37, is about 3.2e18 and still fits an int64_t, so no case raises.
  // From 2^53 up the added or subtracted 0.5 is lost, and Round must return such whole numbers
  // unchanged.
  for (int e = -3; e < 62; ++e) {
    const double base = std::ldexp(1.0, e);
    for (double v : {base + 0.5, base - 0.5, std::nextafter(base + 0.5, 0.0),
                     std::nextafter(base + 0.5, 1e300), base * 1.37}) {
      for (double s : {v, -v}) {
        // nearbyint follows the current rounding mode, so it serves as the reference only while
        // that mode is to nearest, ties to even.
        ASSERT_EQ(std::fegetround(), FE_TONEAREST);
        EXPECT_EQ(lib::Round(s), int64_t(std::nearbyint(s))) << s;
      }
    }
  }
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  for (int i = 0; i < 10000; ++i) {
    const double v = std::round(dist(gen) * 4) / 4;  // many exact quarters and halves
    EXPECT_EQ(lib::Round(v), int64_t(std::nearbyint(v))) << v;
  }
}

TEST(MathRounding, RoundIgnoresTheCurrentRoundingMode) {
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  // The results are kept in locals so that the mode is restored before an expectation runs; a
  // leaked upward mode would upset later tests. Rounding upward would give 3, -3 and 2 here.
  const int64_t a = lib::Round(2.5), b = lib::Round(-3.5), c = lib::Round(1.2);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, -4);
  EXPECT_EQ(c, 1);
}

TEST(MathRounding, OutOfRangeRaisesInvalidOp) {
  using F = int64_t (*)(double);
  const F all[] = {lib::Round, lib::Trunc, lib::Floor, lib::Ceil};
  for (F f : all) {
    // The finite limits are the nearest failing doubles: 2^63 itself, and -2^63 - 2048, the next
    // double below -2^63, which is still valid.
    for (double v : {kNaN, kInf, -kInf, 9223372036854775808.0, -9223372036854777856.0, 1e300}) {
      try {
        f(v);
        // Reached only when f returns normally. An exception of another type leaves the test body,
        // and the framework reports it as a failure.
        ADD_FAILURE() << "no error for " << v;
      } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), u"Invalid floating point operation");
      }
    }
  }
}

TEST(MathRounding, IntFracSign) {
  EXPECT_EQ(lib::Int(-1.7), -1.0);
  EXPECT_EQ(lib::Int(1.7), 1.0);
  // Int answers a double, so it has no Integer range to exceed and large values pass through.
  EXPECT_EQ(lib::Int(1e300), 1e300);
  EXPECT_EQ(lib::Frac(-1.75), -0.75);
  EXPECT_EQ(lib::Frac(2.25), 0.25);
  EXPECT_EQ(lib::Frac(5.0), 0.0);
  EXPECT_EQ(lib::Int(kInf), kInf);
  // Infinity less its own integer part is infinity minus infinity, which is NaN in IEEE
  // arithmetic.
  EXPECT_TRUE(std::isnan(lib::Frac(kInf)));
  EXPECT_TRUE(std::isnan(lib::Int(kNaN)));

  // The sign comes from the value and not from the sign bit: -0.0 gives 0, the subnormal 1e-320
  // still gives 1, and NaN, neither above nor below zero, gives 0.
  struct Case {
    double v;
    int64_t sign;
  } cases[] = {{-2.5, -1}, {0.0, 0}, {-0.0, 0}, {1e-320, 1}, {-kInf, -1}, {kInf, 1}, {kNaN, 0}};
  for (const Case& c : cases) EXPECT_EQ(lib::Sign(c.v), c.sign) << c.v;
}

}  // namespace
