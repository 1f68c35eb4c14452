// Type symbols: the values a script can hold, their sizes in cells, their
// defaults, their texts, and the two relations the compiler asks about:
// type equality (looking through aliases) and assignment compatibility.
#pragma once

#include <cstdint>

#include "symbols/symbol.h"

namespace zym {

class TTypeSymbol : public TSymbol {
  ZYM_CLASS(TTypeSymbol, TSymbol)
 public:
  using TSymbol::TSymbol;

  TTypeSymbol* BaseTypeOf() override;
  bool DenotesType() const override;

  // Type equality: by default, this type is `other` with its aliases
  // removed.
  virtual bool SameTypeCheck(TTypeSymbol* other);
  // Writes the default value into Size cells at `dst`; a type without a
  // default is an internal assertion.
  virtual void FillDefault(TDataPtr dst);
  // The type with its aliases removed.
  virtual TTypeSymbol* WithoutAlias();
  // Whether a value of `other` can be assigned to this type. The default
  // asks this type's base about the other's base; a type that is its own
  // base accepts exactly itself, which ends that recursion.
  virtual bool CompatibleWith(TTypeSymbol* other);
};

// Nil-safe type equality: two missing types are the same; otherwise both
// must be present and a's SameTypeCheck(b) must hold.
bool IsSameType(TTypeSymbol* a, TTypeSymbol* b);

}  // namespace zym
