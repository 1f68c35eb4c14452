#include "lib/math_integer.h"

#include <cmath>

#include "util/wrapping.h"

namespace zym::lib {

namespace {

// a mod b and a div b with the one case the hardware traps on, -2^63 by -1,
// given its wrapped result. b is never 0 here.
int64_t Rem(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
int64_t Quot(int64_t a, int64_t b) { return b == -1 ? int64_t(0 - uint64_t(a)) : a / b; }

}  // namespace

bool Odd(int64_t i) { return (i & 1) != 0; }

int64_t Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int64_t Max(int64_t v1, int64_t v2) { return v1 > v2 ? v1 : v2; }

int64_t Min(int64_t v1, int64_t v2) { return v1 < v2 ? v1 : v2; }

int64_t ClampInt(int64_t v, int64_t min, int64_t max) {
  // As Clamp: the upper bound first, which only matters when min > max.
  if (v > max) return max;
  if (v < min) return min;
  return v;
}

int64_t Gcd(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t r = Rem(a, b);
    a = b;
    b = r;
  }
  return a;
}

int64_t Lcm(int64_t a, int64_t b) {
  const int64_t g = Gcd(a, b);
  if (g == 0) return 0;
  return WrappingMul(Quot(a, g), b);
}

int64_t LeastFactor(int64_t n) {
  if (n <= 1) return n == 1 ? 1 : 0;
  if (n % 2 == 0) return 2;
  if (n % 3 == 0) return 3;
  // Candidates 6k - 1 and 6k + 1 up to the rounded square root; the root of
  // any Integer is below 3.04e9, so i + 2 cannot overflow.
  const int64_t limit = std::llround(std::sqrt(double(n)));
  for (int64_t i = 5; i <= limit; i += 6) {
    if (n % i == 0) return i;
    if (n % (i + 2) == 0) return i + 2;
  }
  return n;
}

bool IsPrime(int64_t n) {
  if (n <= 3) return n >= 2;
  if (n % 2 == 0) return false;
  return LeastFactor(n) == n;
}

}  // namespace zym::lib
