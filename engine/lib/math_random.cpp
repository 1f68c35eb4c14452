#include "zym/lib/math_random.h"

#include <cmath>

#include "zym/util/random.h"
#include "zym/util/xplatform.h"

namespace zym::lib {

double Random(uint64_t& state) { return RandomFloat(state); }

int64_t RandomInt(uint64_t& state, int64_t range) {
  const double r = Random(state);
  // double(range) may round away from zero for ranges beyond 2^53; the
  // product stays inside the Integer range, and the result is pulled back
  // inside the half-open interval if that rounding reached its end.
  int64_t result = int64_t(double(range) * r);
  if (range > 0 && result >= range) result = range - 1;
  if (range < 0 && result <= range) result = range + 1;
  return result;
}

uint64_t RandomizeSeed(uint32_t ticks) {
  const uint64_t seed = uint64_t(ticks) * ((uint64_t(1) << 40) + 1);
  return seed != 0 ? seed : kRandomStateK;
}

void Randomize(uint64_t& state) { state = RandomizeSeed(uint32_t(xplatform::TickCountMs())); }

double PolarNormal(double u, double s) { return u * std::sqrt(-2.0 * std::log(s) / s); }

double RandG(uint64_t& state, double mean, double stdDev) {
  return RandGFrom([&state] { return Random(state); }, mean, stdDev);
}

int64_t RandSeed(const uint64_t& state) { return int64_t(state); }

void SetRandSeed(uint64_t& state, int64_t seed) {
  state = seed != 0 ? uint64_t(seed) : kRandomStateK;
}

}  // namespace zym::lib
