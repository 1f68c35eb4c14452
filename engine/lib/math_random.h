// The random routines of the math library over an execution's generator
// state (util/random.h). Every routine takes the state explicitly, so two
// executions never share a sequence and a given seed always repeats one.
#pragma once

#include <cstdint>

namespace zym::lib {

// The next draw, 0 <= r < 1.
double Random(uint64_t& state);
// Trunc(range x Random): 0 <= r < range for a positive range, range < r <= 0
// for a negative one, 0 for 0.
int64_t RandomInt(uint64_t& state, int64_t range);
// Seeds from the 32-bit millisecond tick count t: t x (2^40 + 1) mod 2^64.
void Randomize(uint64_t& state);
// The seed Randomize derives from tick count `ticks`, through the zero rule
// of SetRandSeed.
uint64_t RandomizeSeed(uint32_t ticks);
// A normally distributed value (polar method): mean + stdDev x N(0, 1).
double RandG(uint64_t& state, double mean, double stdDev);
// The current state as a signed value.
int64_t RandSeed(const uint64_t& state);
// Sets the state; 0, which the generator would never leave, sets the
// generator's fixed replacement state instead.
void SetRandSeed(uint64_t& state, int64_t seed);

// u x sqrt(-2 ln(s) / s), the polar method's normal value.
double PolarNormal(double u, double s);

// RandG over any source of draws in [0, 1): two draws per attempt, u first,
// until the point lies strictly inside the unit circle and off its centre.
template <typename Draw>
double RandGFrom(Draw&& draw, double mean, double stdDev) {
  double u, s;
  do {
    u = 2.0 * draw() - 1.0;
    const double w = 2.0 * draw() - 1.0;
    s = u * u + w * w;
    // s = 0 (both draws exactly 0.5) would give 0 x infinity = NaN.
  } while (s >= 1.0 || s == 0.0);
  return PolarNormal(u, s) * stdDev + mean;
}

}  // namespace zym::lib
