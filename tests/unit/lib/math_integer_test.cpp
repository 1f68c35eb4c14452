// The Integer routines: Euclid's signed results, Lcm, the prime tests
// against a sieve, the Integer Max/Min/Clamp, and the extremes of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "zym/lib/math_integer.h"

using namespace zym;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(MathInteger, OddAndSign) {
  struct Case {
    int64_t v;
    bool odd;
    int64_t sign;
  } cases[] = {{0, false, 0}, {1, true, 1}, {2, false, 1}, {-1, true, -1}, {-3, true, -1},
               {-4, false, -1}, {kMax, true, 1}, {kMin, false, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(lib::Odd(c.v), c.odd) << c.v;
    EXPECT_EQ(lib::Sign(c.v), c.sign) << c.v;
  }
}

TEST(MathInteger, MaxMinClamp) {
  EXPECT_EQ(lib::Max(int64_t(2), int64_t(3)), 3);
  EXPECT_EQ(lib::Max(int64_t(-2), int64_t(-3)), -2);
  EXPECT_EQ(lib::Min(int64_t(2), int64_t(3)), 2);
  EXPECT_EQ(lib::Min(kMin, kMax), kMin);
  EXPECT_EQ(lib::Max(int64_t(7), int64_t(7)), 7);
  struct Case {
    int64_t v, min, max, expected;
  } cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 0, 0}, {-5, 10, 0, 10},
               {10, 10, 0, 0}, {0, 10, 0, 10}, {kMin, kMin, kMax, kMin}};
  for (const Case& c : cases)
    EXPECT_EQ(lib::ClampInt(c.v, c.min, c.max), c.expected) << c.v << " in " << c.min << ".." << c.max;
}

TEST(MathInteger, GcdAndLcm) {
  struct Case {
    int64_t a, b, gcd, lcm;
  } cases[] = {
      {12, 18, 6, 36},
      {18, 12, 6, 36},
      {4, 6, 2, 12},
      {4, -6, -2, 12},   // the remainder keeps the dividend's sign
      {-4, 6, 2, -12},
      {-4, -6, -2, -12},
      {0, 0, 0, 0},
      {7, 0, 7, 0},
      {-7, 0, -7, 0},
      {0, 5, 5, 0},
      {0, -5, -5, 0},
      {17, 5, 1, 85},
      {kMax, kMax, kMax, kMax},
      {kMin, 0, kMin, 0},
      {kMin, -1, -1, kMin},  // -2^63 mod -1 and div -1 never trap
      {kMin, kMin, kMin, kMin},
      {kMin, 6, -2, int64_t(uint64_t(kMin / -2) * 6)},  // wraps in 64 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib::Gcd(c.a, c.b), c.gcd) << "Gcd(" << c.a << ", " << c.b << ")";
    EXPECT_EQ(lib::Lcm(c.a, c.b), c.lcm) << "Lcm(" << c.a << ", " << c.b << ")";
  }
}

TEST(MathInteger, LeastFactorAndIsPrime) {
  struct Case {
    int64_t n, least;
    bool prime;
  } cases[] = {
      {-4, 0, false}, {-7, 0, false}, {0, 0, false}, {1, 1, false}, {2, 2, true},
      {3, 3, true},   {4, 2, false},  {9, 3, false}, {25, 5, false}, {35, 5, false},
      {49, 7, false}, {77, 7, false}, {121, 11, false}, {143, 11, false}, {169, 13, false},
      {2147483647, 2147483647, true},
      {4294967297, 641, false},                          // 2^32 + 1
      {999983LL * 1000003LL, 999983, false},  // two primes near the root
      {1000000000039, 1000000000039, true},
      {kMax, 7, false},
      // Primes near the top, whose trial division would take seconds.
      {9223372036854775783LL, 9223372036854775783LL, true},  // the largest below 2^63
      {9223372036854775643LL, 9223372036854775643LL, true},
      {4611686018427387847LL, 4611686018427387847LL, true},
      // Composites that pass weaker primality tests: Carmichael numbers and
      // strong pseudoprimes to the first witnesses.
      {561, 3, false}, {41041, 7, false}, {321197185, 5, false},
      {3215031751LL, 151, false},                   // strong to 2, 3, 5, 7
      {3825123056546413051LL, 149491, false},      // strong to 2 .. 23
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib::LeastFactor(c.n), c.least) << "LeastFactor(" << c.n << ")";
    EXPECT_EQ(lib::IsPrime(c.n), c.prime) << "IsPrime(" << c.n << ")";
  }
}

TEST(MathInteger, PrimesAgreeWithASieve) {
  constexpr int kLimit = 20000;
  std::vector<int> least(kLimit + 1, 0);
  for (int i = 2; i <= kLimit; ++i)
    if (least[i] == 0)
      for (int j = i; j <= kLimit; j += i)
        if (least[j] == 0) least[j] = i;
  for (int n = 2; n <= kLimit; ++n) {
    ASSERT_EQ(lib::LeastFactor(n), least[n]) << n;
    ASSERT_EQ(lib::IsPrime(n), least[n] == n) << n;
  }
}

}  // namespace
