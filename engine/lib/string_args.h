// Argument conventions shared by the string routines.
#pragma once

#include <cstdint>
#include <limits>

namespace zym::lib {

// Index and count arguments of the string routines are 32-bit values. A
// script passes 64-bit Integers; values outside the 32-bit range saturate,
// so a huge count still means "to the end" and a hugely negative index
// still means "before the start" instead of wrapping to an arbitrary value.
inline int32_t Arg32(int64_t v) noexcept {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// The longest string a routine builds; UnicodeString refuses longer ones.
inline constexpr int64_t kMaxStringLength = 0x3FFFFFF0;

// Raises EOutOfMemory "Out of memory" when a result of `length` code units
// cannot be built. Routines that multiply lengths check before allocating.
void CheckResultLength(int64_t length);

}  // namespace zym::lib
