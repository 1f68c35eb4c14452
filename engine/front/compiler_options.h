// Compiler options: the switches a configuration hands every compilation.
#pragma once

#include <cstdint>

#include "zym/util/enumset.h"

namespace zym {

// Bit n of TCompilerOptions is the n-th value.
enum TCompilerOption : uint8_t {
  coOptimize,            // fold and simplify expressions
  coSymbolDictionary,    // keep a dictionary of symbol positions
  coContextMap,          // keep a map of source contexts
  coAssertions,          // compile Assert calls
  coHintsDisabled,       // the compile message list drops all hints
  coWarningsDisabled,    // the compile message list drops all warnings
  coExplicitUnitUses,    // only implicitly used units enter without a uses clause
  coVariablesAsVarOnly,  // restricts what a var argument may be
  coAllowClosures,       // anonymous routines and references to nested routines
};
inline constexpr size_t kCompilerOptionCount = 9;

// Two bytes wide.
using TCompilerOptions = EnumSet<TCompilerOption, kCompilerOptionCount>;
static_assert(sizeof(TCompilerOptions) == 2);

inline constexpr TCompilerOptions kDefaultCompilerOptions{coOptimize, coAssertions};

}  // namespace zym
