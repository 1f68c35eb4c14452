#include "zym/compiler/overload_index.h"

#include "zym/symbols/class_symbols.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

uintptr_t Mix(uintptr_t a, uintptr_t b) noexcept { return (a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2))) | 8; }

}  // namespace

uintptr_t TOverloadIndex::TypeKey(TTypeSymbol* type) {
  TTypeSymbol* t = type ? type->WithoutAlias() : nullptr;
  // An enumeration is the same type as its base type.
  while (t && t->IsOfClass(TEnumerationSymbol::StaticClass()) && t->SymType()) t = t->SymType()->WithoutAlias();
  if (!t) return 0;
  // A static array is the same as one of equal bounds (with compatible
  // elements) or as an open array; an open array as any of either.
  if (IsExactly<TStaticArraySymbol>(*t)) {
    auto* a = static_cast<TStaticArraySymbol*>(t);
    return Mix(Mix(2, uintptr_t(uint32_t(a->LowBound()))), uintptr_t(uint32_t(a->HighBound())));
  }
  if (t->IsOfClass(TStaticArraySymbol::StaticClass())) return kOpenArray;
  // A dynamic array is the same as one whose elements are the same type.
  if (t->IsOfClass(TDynamicArraySymbol::StaticClass())) return Mix(3, TypeKey(t->SymType()));
  // Routine types compare by signature; classes, interfaces and class
  // references along their ancestry: one key a family.
  if (t->IsOfClass(TFuncSymbol::StaticClass())) return 4;
  if (t->IsOfClass(TClassSymbol::StaticClass()) || t->IsOfClass(TClassOfSymbol::StaticClass())) return 5;
  if (t->IsOfClass(TInterfaceSymbol::StaticClass())) return 6;
  // Any other type is only ever the same as itself.
  return reinterpret_cast<uintptr_t>(t);
}

bool TOverloadIndex::FirstIsBoundedArray(TFuncSymbol* routine) {
  if (routine->ParamTotal() == 0) return false;
  TTypeSymbol* t = routine->Param(0)->SymType();
  t = t ? t->WithoutAlias() : nullptr;
  return t && IsExactly<TStaticArraySymbol>(*t);
}

bool TOverloadIndex::FirstHasDefault(TFuncSymbol* routine) {
  return routine->ParamTotal() > 0 && routine->Param(0)->IsOfClass(TParamSymbolWithDefaultValue::StaticClass());
}

void TOverloadIndex::Add(TFuncSymbol* routine) {
  if (routine->ParamTotal() == 0) {
    noParams_.push_back(routine);
    return;
  }
  if (FirstHasDefault(routine)) defaultFirst_.push_back(routine);
  if (FirstIsBoundedArray(routine)) boundedArrayFirst_.push_back(routine);
  byFirstType_[TypeKey(routine->Param(0)->SymType())].push_back(routine);
}

void TOverloadIndex::Clear() {
  byFirstType_.clear();
  noParams_.clear();
  defaultFirst_.clear();
  boundedArrayFirst_.clear();
  Built = false;
}

}  // namespace zym
