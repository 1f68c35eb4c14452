// Integer arithmetic that wraps around on overflow, as the script's Integer
// does: the operation runs on the unsigned bits, where overflow is defined,
// and the result reads back as signed. The compiler makes each one the
// plain machine instruction.
#pragma once

#include <cstdint>

namespace zym {

constexpr int64_t WrappingAdd(int64_t a, int64_t b) noexcept { return int64_t(uint64_t(a) + uint64_t(b)); }
constexpr int64_t WrappingSub(int64_t a, int64_t b) noexcept { return int64_t(uint64_t(a) - uint64_t(b)); }
constexpr int64_t WrappingMul(int64_t a, int64_t b) noexcept { return int64_t(uint64_t(a) * uint64_t(b)); }

}  // namespace zym
