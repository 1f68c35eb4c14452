// The script random generator: a 64-bit xorshift (shifts 13, 17, 5) whose
// draw is (state shr 1) x 2^-63, in [0, 1). Each execution owns one state.
#pragma once

#include <bit>
#include <cstdint>

namespace zym {

// Marsaglia's example seed; also replaces a zero state, which xorshift
// would never leave.
inline constexpr uint64_t kRandomStateK = 0x0139408DCBBF7A44ull;

// Advances the state and answers the next value in [0, 1). A zero state
// becomes the constant itself (not shifted), so the draw after it is
// (K shr 1) x 2^-63.
//
// (state shr 1) has up to 63 significant bits and a double holds 53: the
// conversion rounds towards zero, so the draw is exact whenever the value
// fits and never reaches 1 (rounding to nearest would turn the top few
// hundred states into exactly 1).
inline double RandomFloat(uint64_t& state) noexcept {
  uint64_t x = state;
  if (x == 0) [[unlikely]] {
    x = kRandomStateK;
  } else {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
  }
  state = x;
  uint64_t v = x >> 1;
  const int bits = 64 - std::countl_zero(v);
  if (bits > 53) v &= ~((uint64_t(1) << (bits - 53)) - 1);  // exact in a double now
  return double(v) * 1.0842021724855044e-19;
}

// The next value of the process-wide generator, in 0 .. 2147483646. Safe to
// call from several threads.
int32_t ProcessRandomInt();

// A fresh execution's state: the process-wide value shifted left by 15 and
// mixed with the constant.
inline uint64_t NewRandomState() { return (uint64_t(uint32_t(ProcessRandomInt())) << 15) ^ kRandomStateK; }

}  // namespace zym
