// The Integer routines of the math library. All arithmetic is signed 64-bit
// and wraps where the result does not fit (Lcm of large values); nothing
// here raises.
#pragma once

#include <cstdint>

namespace zym::lib {

// The lowest bit: true for odd values, negative ones included.
bool Odd(int64_t i);
int64_t Sign(int64_t v);  // -1, 0 or 1
int64_t Max(int64_t v1, int64_t v2);
int64_t Min(int64_t v1, int64_t v2);
// max when v > max, else min when v < min, else v.
int64_t ClampInt(int64_t v, int64_t min, int64_t max);
// Euclid on signed values: the remainder takes the dividend's sign, so the
// result may be negative (Gcd(4, -6) = -2); Gcd(a, 0) = a.
int64_t Gcd(int64_t a, int64_t b);
// (a div Gcd(a, b)) x b; 0 when the Gcd is 0.
int64_t Lcm(int64_t a, int64_t b);
// 2 and 3, and odd n > 3 whose least factor is n itself.
bool IsPrime(int64_t n);
// The smallest divisor above 1; 1 for n = 1, 0 for n < 1, n for a prime.
int64_t LeastFactor(int64_t n);

}  // namespace zym::lib
