// The overloads of one name in one table, bucketed so that declaring the
// n-th overload compares it with the few earlier ones it could clash with
// instead of with all n - 1.
//
// Two parameter lists can only be indistinguishable (or the same
// signature) when their first parameters have the same type, unless one
// list has no parameters or both first parameters have default values.
// The buckets follow that: by a key of the first parameter's type that is
// equal for any two types the type-equality test calls the same (so no
// candidate is ever missed), plus the lists without parameters and those
// whose first parameter has a default value. The exact tests then run on
// the candidates only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "zym/symbols/func_symbols.h"

namespace zym {

class TOverloadIndex {
 public:
  // The table's generation when the index was last brought up to date: a
  // table that changed since may hold overloads the index has not seen.
  uint32_t Generation = 0;
  bool Built = false;

  void Add(TFuncSymbol* routine);
  void Clear();
  // Calls `f` with every indexed overload that may clash with `routine`
  // until it answers true; answers whether it did.
  template <class F>
  bool ForEachCandidate(TFuncSymbol* routine, F&& f) const;

  // Equal for any two types that IsSameType takes as the same, with one
  // exception the candidates make up for: an open array may be the same as
  // any static array, and has a key of its own (kOpenArray).
  static uintptr_t TypeKey(TTypeSymbol* type);
  static constexpr uintptr_t kOpenArray = 1;

 private:
  static bool FirstHasDefault(TFuncSymbol* routine);
  // Whether the first parameter is a static array with bounds.
  static bool FirstIsBoundedArray(TFuncSymbol* routine);

  std::unordered_map<uintptr_t, std::vector<TFuncSymbol*>> byFirstType_;
  std::vector<TFuncSymbol*> noParams_;
  std::vector<TFuncSymbol*> defaultFirst_;
  std::vector<TFuncSymbol*> boundedArrayFirst_;
};

template <class F>
bool TOverloadIndex::ForEachCandidate(TFuncSymbol* routine, F&& f) const {
  const bool firstDefault = FirstHasDefault(routine);
  // Those with a default first parameter are offered through their own
  // list when the routine's first parameter has one too.
  auto offer = [&](const std::vector<TFuncSymbol*>& list, bool skipDefaultFirst) {
    for (TFuncSymbol* s : list)
      if (!(skipDefaultFirst && FirstHasDefault(s)) && f(s)) return true;
    return false;
  };
  auto bucket = [&](uintptr_t key) {
    auto it = byFirstType_.find(key);
    return it != byFirstType_.end() && offer(it->second, firstDefault);
  };
  // Lists without parameters clash with a list whose first parameter has a
  // default, and with each other; those with a default first parameter
  // clash with any list that may leave its first argument out.
  if (offer(noParams_, false)) return true;
  if (routine->ParamTotal() == 0) return offer(defaultFirst_, false);
  if (firstDefault && offer(defaultFirst_, false)) return true;
  const uintptr_t key = TypeKey(routine->Param(0)->SymType());
  if (key == kOpenArray) return offer(boundedArrayFirst_, firstDefault) || bucket(kOpenArray);
  if (bucket(key)) return true;
  return FirstIsBoundedArray(routine) && bucket(kOpenArray);
}

}  // namespace zym
