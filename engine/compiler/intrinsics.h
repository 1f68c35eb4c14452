// The functions the compiler compiles itself instead of looking their names
// up: each call becomes a dedicated node (intrinsics.cpp). Their
// names cannot be declared.
#pragma once

#include <cstdint>
#include <string_view>

namespace zym {

enum TSpecialFunction : uint8_t {
  sfNone,
  sfAbs,
  sfAssert,
  sfAssigned,
  sfHigh,
  sfLength,
  sfLow,
  sfOrd,
  sfSizeOf,
  sfDefined,
  sfDeclared,
  sfSqr,
  sfInc,
  sfDec,
  sfSucc,
  sfPred,
  sfSwap,
  sfConditionalDefined
};

// The special function `name` spells, ignoring case; sfNone for any other.
TSpecialFunction SpecialFunctionKind(std::u16string_view name) noexcept;

}  // namespace zym
