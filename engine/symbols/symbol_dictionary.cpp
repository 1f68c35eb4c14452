#include "symbols/symbol_dictionary.h"

#include <algorithm>
#include <functional>

#include "symbols/class_symbols.h"
#include "symbols/func_symbols.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

namespace zym {

void TSymbolPositionList::Add(const TScriptPos& pos, TSymbolUseKinds kinds) {
  auto rec = std::make_unique<TSymbolPositionRec>();
  rec->Line = pos.Line;
  rec->Column = pos.Column;
  rec->SourceFile = pos.SourceFile;
  rec->Kinds = kinds;
  items_.push_back(std::move(rec));
}

TSymbolPosition TSymbolPositionList::FirstWith(TSymbolUseKind kind) const {
  for (const auto& rec : items_)
    if (rec->Kinds.Has(kind)) return rec.get();
  return nullptr;
}

int32_t TSymbolPositionList::IndexOf(const TScriptPos& pos) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->SamePlace(pos)) return int32_t(i);
  return -1;
}

void TSymbolPositionList::Delete(int32_t index) {
  if (index < 0 || size_t(index) >= items_.size()) RaiseListIndexOutOfBounds();
  items_.erase(items_.begin() + index);
}

size_t TzymSymbolDictionary::LowerBound(const TSymbol* symbol) const {
  auto it = std::lower_bound(lists_.begin(), lists_.end(), symbol, [](const Ref<TSymbolPositionList>& l, const TSymbol* s) {
    return std::less<const TSymbol*>()(l->Symbol(), s);
  });
  return size_t(it - lists_.begin());
}

void TzymSymbolDictionary::AddPosition(TSymbol* symbol, const TScriptPos& pos, TSymbolUseKinds kinds) {
  if (!symbol || symbol->IsBuiltinType()) return;
  if (pos.Line < 1 || !pos.SourceFile) return;
  const size_t at = LowerBound(symbol);
  if (at == lists_.size() || lists_[at]->Symbol() != symbol)
    lists_.insert(lists_.begin() + ptrdiff_t(at), MakeRef<TSymbolPositionList>(symbol));
  lists_[at]->Add(pos, kinds);
}

TSymbolPositionList* TzymSymbolDictionary::PositionsOf(const TSymbol* symbol) const {
  const size_t at = LowerBound(symbol);
  if (at < lists_.size() && lists_[at]->Symbol() == symbol) return lists_[at].get();
  return nullptr;
}

TSymbolPosition TzymSymbolDictionary::FirstPositionWith(const TSymbol* symbol, TSymbolUseKind kind) const {
  TSymbolPositionList* list = PositionsOf(symbol);
  return list ? list->FirstWith(kind) : nullptr;
}

void TzymSymbolDictionary::MovePosition(TSymbol* oldSymbol, TSymbol* newSymbol, const TScriptPos& pos) {
  TSymbolPositionList* from = PositionsOf(oldSymbol);
  const int32_t index = from ? from->IndexOf(pos) : -1;
  ZYM_ASSERT(index >= 0, "zymExprs");
  const TSymbolUseKinds kinds = (*from)[index].Kinds;
  // The old list stays alive across the insertion of the new one.
  Ref<TSymbolPositionList> keep(from);
  AddPosition(newSymbol, pos, kinds);
  keep->Delete(index);
}

void TzymSymbolDictionary::AdjustKindsAt(const TScriptPos& pos, TSymbolUseKinds add, TSymbolUseKinds remove) {
  for (const auto& list : lists_)
    for (int32_t i = 0; i < list->Count(); ++i) {
      TSymbolPosition rec = list->Items(i);
      if (rec->SamePlace(pos)) rec->Kinds = (rec->Kinds | add).Without(remove);
    }
}

void TzymSymbolDictionary::ForgetSymbol(TSymbol* symbol) {
  if (!symbol) return;
  auto forgetTable = [this](TSymbolTable* table) {
    if (!table) return;
    for (int32_t i = 0; i < table->SymbolTotal(); ++i) ForgetSymbol(table->Symbols(i));
  };
  if (symbol->IsOfClass(TFuncSymbol::StaticClass())) forgetTable(static_cast<TFuncSymbol*>(symbol)->Params());
  if (symbol->IsOfClass(TPropertySymbol::StaticClass()))
    forgetTable(static_cast<TPropertySymbol*>(symbol)->IndexParams());
  if (symbol->IsOfClass(TCompositeTypeSymbol::StaticClass()))
    forgetTable(static_cast<TCompositeTypeSymbol*>(symbol)->Members());
  const size_t at = LowerBound(symbol);
  if (at < lists_.size() && lists_[at]->Symbol() == symbol) lists_.erase(lists_.begin() + ptrdiff_t(at));
}

}  // namespace zym
