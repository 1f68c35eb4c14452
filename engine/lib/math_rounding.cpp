#include "zym/lib/math_rounding.h"

#include <cmath>

#include "zym/lib/math_faults.h"

namespace zym::lib {

namespace {

// A whole-number double as an Integer. -2^63 is the lowest value that fits;
// 2^63 is the first that does not. NaN fails both tests.
int64_t WholeToInt64(double whole) {
  if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) RaiseInvalidOp();
  return int64_t(whole);
}

}  // namespace

double Int(double v) { return std::trunc(v); }

double Frac(double v) { return v - std::trunc(v); }

// The mathematical floor and ceiling over the whole Integer range; a narrower
// 32-bit intermediate would only cut the range short.
int64_t Floor(double v) { return WholeToInt64(std::floor(v)); }

int64_t Ceil(double v) { return WholeToInt64(std::ceil(v)); }

int64_t Trunc(double v) { return WholeToInt64(std::trunc(v)); }

int64_t Round(double v) {
  // Ties to even by hand rather than through the current rounding mode,
  // which a host may have changed. v - floor(v) is exact for every double.
  double whole = std::floor(v);
  const double rest = v - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return WholeToInt64(whole);
}

int64_t Sign(double v) {
  if (v < 0) return -1;
  if (v > 0) return 1;
  return 0;
}

}  // namespace zym::lib
