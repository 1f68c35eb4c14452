#include "symbols/types.h"

namespace zym {

// ---------------------------------------------------------------- TTypeSymbol

TTypeSymbol* TTypeSymbol::BaseTypeOf() { return this; }
bool TTypeSymbol::DenotesType() const { return true; }

bool TTypeSymbol::SameTypeCheck(TTypeSymbol* other) { return other && other->WithoutAlias() == this; }

void TTypeSymbol::FillDefault(TDataPtr) { ZYM_ASSERT(false, "zymSymbols"); }

TTypeSymbol* TTypeSymbol::WithoutAlias() { return this; }

bool TTypeSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = BaseTypeOf();
  if (base == this) return other && other->WithoutAlias() == this;
  return base && base->CompatibleWith(other ? other->BaseTypeOf() : nullptr);
}

bool IsSameType(TTypeSymbol* a, TTypeSymbol* b) {
  if (!a) return !b;
  return b && a->SameTypeCheck(b);
}

}  // namespace zym
