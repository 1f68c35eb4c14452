// The built-in libraries that register into the internal unit, one line
// each: ZYM_INTERNAL_LIBRARY(RegisterMathFunctions) declares
// `void RegisterMathFunctions(TInternalUnit& unit)` and has the process's
// registration entry point call it, in the order of the lines.
#pragma once

namespace zym {

class TInternalUnit;

#define ZYM_INTERNAL_LIBRARIES(ZYM_INTERNAL_LIBRARY) \
  ZYM_INTERNAL_LIBRARY(RegisterMathFunctions)        \
  ZYM_INTERNAL_LIBRARY(RegisterStringFunctions)      \
  ZYM_INTERNAL_LIBRARY(RegisterDateTimeFunctions)    \
  ZYM_INTERNAL_LIBRARY(RegisterVariantFunctions)

#define ZYM_DECLARE_INTERNAL_LIBRARY(Name) void Name(TInternalUnit& unit);
ZYM_INTERNAL_LIBRARIES(ZYM_DECLARE_INTERNAL_LIBRARY)
#undef ZYM_DECLARE_INTERNAL_LIBRARY

}  // namespace zym
