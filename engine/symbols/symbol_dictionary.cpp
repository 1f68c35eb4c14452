#include "zym/symbols/symbol_dictionary.h"

#include <algorithm>
#include <functional>

#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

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

TSymbolPositionList* TzymSymbolDictionary::Items(int32_t i) const {
  if (!orderedValid_) {
    ordered_.clear();
    ordered_.reserve(lists_.size());
    for (const auto& [symbol, list] : lists_) ordered_.push_back(list.get());
    std::sort(ordered_.begin(), ordered_.end(), [](TSymbolPositionList* x, TSymbolPositionList* y) {
      return std::less<const TSymbol*>()(x->Symbol(), y->Symbol());
    });
    orderedValid_ = true;
  }
  if (i < 0 || size_t(i) >= ordered_.size()) RaiseListIndexOutOfBounds();
  return ordered_[size_t(i)];
}

void TzymSymbolDictionary::AddPosition(TSymbol* symbol, const TScriptPos& pos, TSymbolUseKinds kinds) {
  if (!symbol || symbol->IsBuiltinType()) return;
  if (pos.Line < 1 || !pos.SourceFile) return;
  auto [it, added] = lists_.try_emplace(symbol);
  if (added) {
    it->second = MakeRef<TSymbolPositionList>(symbol);
    orderedValid_ = false;
  }
  it->second->Add(pos, kinds);
  places_.emplace(TPlace{pos.SourceFile, pos.Line, pos.Column}, it->second.get());
}

TSymbolPositionList* TzymSymbolDictionary::PositionsOf(const TSymbol* symbol) const {
  auto it = lists_.find(symbol);
  return it == lists_.end() ? nullptr : it->second.get();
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
  AddPosition(newSymbol, pos, kinds);
  from->Delete(index);
}

void TzymSymbolDictionary::AdjustKindsAt(const TScriptPos& pos, TSymbolUseKinds add, TSymbolUseKinds remove) {
  auto [first, last] = places_.equal_range(TPlace{pos.SourceFile, pos.Line, pos.Column});
  // A list may be entered once per record at the place; each is adjusted once.
  std::vector<TSymbolPositionList*> seen;
  for (auto it = first; it != last; ++it) {
    TSymbolPositionList* list = it->second;
    if (std::find(seen.begin(), seen.end(), list) != seen.end()) continue;
    seen.push_back(list);
    for (int32_t i = 0; i < list->Count(); ++i) {
      TSymbolPosition rec = list->Items(i);
      if (rec->SamePlace(pos)) rec->Kinds = (rec->Kinds | add).Without(remove);
    }
  }
}

void TzymSymbolDictionary::DropPlaces(TSymbolPositionList* list) {
  // Also the places of records moved or deleted since: every entry of the
  // list goes (forgetting is rare, it follows a stop error).
  for (auto it = places_.begin(); it != places_.end();) it = it->second == list ? places_.erase(it) : std::next(it);
}

void TzymSymbolDictionary::Clear() noexcept {
  places_.clear();
  lists_.clear();
  ordered_.clear();
  orderedValid_ = true;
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
  auto it = lists_.find(symbol);
  if (it == lists_.end()) return;
  DropPlaces(it->second.get());
  lists_.erase(it);
  orderedValid_ = false;
}

}  // namespace zym
