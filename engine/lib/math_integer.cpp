#include "zym/lib/math_integer.h"

#include <cmath>
#include <initializer_list>

#include "zym/util/wrapping.h"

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

namespace {

// a * b mod m for a, b < m, without overflow.
uint64_t MulMod(uint64_t a, uint64_t b, uint64_t m) {
#if defined(__SIZEOF_INT128__)
  return uint64_t((unsigned __int128)a * b % m);
#else
  // Doubling and adding, each step kept below m.
  uint64_t result = 0;
  for (; b; b >>= 1) {
    if (b & 1) result = result >= m - a ? result - (m - a) : result + a;
    a = a >= m - a ? a - (m - a) : a + a;
  }
  return result;
#endif
}

uint64_t PowMod(uint64_t base, uint64_t exponent, uint64_t m) {
  uint64_t result = 1;
  base %= m;
  for (; exponent; exponent >>= 1) {
    if (exponent & 1) result = MulMod(result, base, m);
    base = MulMod(base, base, m);
  }
  return result;
}

// Miller-Rabin with the first twelve primes as witnesses, which decides
// every n below 2^64 exactly, in a few hundred multiplications where trial
// division takes up to 10^9 steps (seconds, with no statement boundary at
// which a stop could take effect). For odd n > 37.
bool IsPrimeOdd(uint64_t n) {
  uint64_t d = n - 1;
  int r = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++r;
  }
  for (uint64_t a : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
    uint64_t x = PowMod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (int i = 1; i < r && composite; ++i) {
      x = MulMod(x, x, n);
      composite = x != n - 1;
    }
    if (composite) return false;
  }
  return true;
}

}  // namespace

int64_t LeastFactor(int64_t n) {
  if (n <= 1) return n == 1 ? 1 : 0;
  if (n % 2 == 0) return 2;
  if (n % 3 == 0) return 3;
  // A prime is its own least factor: no need to divide up to its root.
  if (n > 37 && IsPrimeOdd(uint64_t(n))) return n;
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
  if (n <= 37) return LeastFactor(n) == n;
  return IsPrimeOdd(uint64_t(n));
}

}  // namespace zym::lib
