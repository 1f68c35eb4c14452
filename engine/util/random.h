// The script random generator: a 64-bit xorshift (shifts 13, 17, 5) whose
// draw is (state shr 1) x 2^-63, in [0, 1). Each execution owns one state.
#pragma once

#include <cstdint>

namespace zym {

// Marsaglia's example seed; also replaces a zero state, which xorshift
// would never leave.
inline constexpr uint64_t kRandomStateK = 0x0139408DCBBF7A44ull;

// Advances the state and answers the next value in [0, 1). A zero state
// becomes the constant itself (not shifted), so the draw after it is
// (K shr 1) x 2^-63.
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
  return double(x >> 1) * 1.0842021724855044e-19;
}

// The next value of the process-wide generator, in 0 .. 2147483646. Safe to
// call from several threads.
int32_t ProcessRandomInt();

// A fresh execution's state: the process-wide value shifted left by 15 and
// mixed with the constant.
inline uint64_t NewRandomState() { return (uint64_t(uint32_t(ProcessRandomInt())) << 15) ^ kRandomStateK; }

}  // namespace zym
