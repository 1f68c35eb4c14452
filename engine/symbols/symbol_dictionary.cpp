/*
 * Records where symbols occur in source and answers queries from two sides: by symbol, through a
 * hash map of position lists, and by place, through an open-addressed table of raw list pointers.
 * AddPosition feeds both, so AdjustKindsAt can reach the lists at a place by probing instead of
 * walking them all. Deleting or moving a record leaves its place entry behind, and readers of that
 * table therefore recheck the records themselves. A list's place entries must be dropped before
 * the list is released, as ForgetSymbol and Clear do.
 */
#include "zym/symbols/symbol_dictionary.h"

#include <algorithm>
#include <functional>

#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

void TSymbolPositionList::Add(const TScriptPos& pos, TSymbolUseKinds kinds) {
  items_.push_back(TSymbolPositionRec{pos.Line, pos.Column, pos.SourceFile, kinds});
}

TSymbolPosition TSymbolPositionList::FirstWith(TSymbolUseKind kind) const {
  for (const TSymbolPositionRec& rec : items_)
    if (rec.Kinds.Has(kind)) return const_cast<TSymbolPositionRec*>(&rec);
  return nullptr;
}

int32_t TSymbolPositionList::IndexOf(const TScriptPos& pos) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].SamePlace(pos)) return int32_t(i);
  return -1;
}

void TSymbolPositionList::Delete(int32_t index) {
  if (index < 0 || size_t(index) >= items_.size()) RaiseListIndexOutOfBounds();
  // Later records shift down by one, so indexes and record pointers past this point change. The
  // place entry stays, and an emptied list remains in the dictionary.
  items_.erase(items_.begin() + index);
}

TSymbolPositionList* TzymSymbolDictionary::Items(int32_t i) const {
  if (!orderedValid_) {
    ordered_.clear();
    ordered_.reserve(lists_.size());
    for (const auto& [symbol, list] : lists_) ordered_.push_back(list.get());
    // Sorted by symbol address, so the order can differ from one run to the next; std::less gives
    // a total order even for unrelated pointers.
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
    // Another position in an existing list leaves the ordered view valid, since it holds lists,
    // not records.
    orderedValid_ = false;
  }
  it->second->Add(pos, kinds);
  AddPlace(pos, it->second.get());
}

size_t TzymSymbolDictionary::PlaceSlot(const TSourceFile* file, int32_t line, int32_t column, size_t mask) noexcept {
  uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(file)) >> 4) * 0x9E3779B97F4A7C15ull;
  h ^= ((uint64_t(uint32_t(line)) << 20) ^ uint64_t(uint32_t(column))) * 0xC2B2AE3D27D4EB4Full;
  // The slot is taken from the low bits, and multiplication carries only upward, so the high bits
  // are folded down here.
  h ^= h >> 29;
  return size_t(h) & mask;
}

void TzymSymbolDictionary::AddPlace(const TScriptPos& pos, TSymbolPositionList* list) {
  // At most seven tenths full; growing drops the tombstones.
  if ((placesUsed_ + 1) * 10 > places_.size() * 7) {
    // With 1024 slots, 716 entries fit and the 717th doubles the table. Entries must be placed
    // anew because the mask changes; the doubled size keeps these nested calls from growing it
    // again.
    std::vector<TPlaceEntry> old = std::move(places_);
    places_.assign(std::max<size_t>(1024, old.size() * 2), TPlaceEntry{});
    placesUsed_ = 0;
    for (const TPlaceEntry& e : old)
      if (e.List) AddPlace(TScriptPos(const_cast<TSourceFile*>(e.File), e.Line, e.Column), e.List);
  }
  const size_t mask = places_.size() - 1;
  size_t i = PlaceSlot(pos.SourceFile, pos.Line, pos.Column, mask);
  while (places_[i].Used) i = (i + 1) & mask;
  places_[i] = TPlaceEntry{pos.SourceFile, pos.Line, pos.Column, list, true};
  ++placesUsed_;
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
  // Copied by value, because adding may reallocate the records when both symbols are the same.
  const TSymbolUseKinds kinds = (*from)[index].Kinds;
  AddPosition(newSymbol, pos, kinds);
  // The index still holds after the addition, which appends at the end. If AddPosition ignored the
  // new symbol, the record is simply gone.
  from->Delete(index);
}

void TzymSymbolDictionary::AdjustKindsAt(const TScriptPos& pos, TSymbolUseKinds add, TSymbolUseKinds remove) {
  if (places_.empty()) return;
  // A list may be entered once per record at the place; each is adjusted once.
  std::vector<TSymbolPositionList*> seen;
  const size_t mask = places_.size() - 1;
  // The load limit leaves unused slots, so the probe ends.
  for (size_t i = PlaceSlot(pos.SourceFile, pos.Line, pos.Column, mask); places_[i].Used; i = (i + 1) & mask) {
    const TPlaceEntry& e = places_[i];
    if (!e.List || e.File != pos.SourceFile || e.Line != pos.Line || e.Column != pos.Column) continue;
    TSymbolPositionList* list = e.List;
    if (std::find(seen.begin(), seen.end(), list) != seen.end()) continue;
    seen.push_back(list);
    for (int32_t i = 0; i < list->Count(); ++i) {
      TSymbolPosition rec = list->Items(i);
      // Removal comes last and wins for a kind in both sets: bits 40 with add 16 and remove 32
      // give 56, then 24.
      if (rec->SamePlace(pos)) rec->Kinds = (rec->Kinds | add).Without(remove);
    }
  }
}

// Used stays set on the cleared entries; otherwise probes would stop early and miss entries placed
// beyond them.
void TzymSymbolDictionary::DropPlaces(TSymbolPositionList* list) {
  // Also the places of records moved or deleted since: every entry of the
  // list goes (forgetting is rare, it follows a stop error).
  for (TPlaceEntry& e : places_)
    if (e.List == list) e.List = nullptr;
}

void TzymSymbolDictionary::Clear() noexcept {
  places_.clear();
  placesUsed_ = 0;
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
  // Nested symbols go first, since erasing this symbol's list may release the last reference to it
  // and, with it, the tables walked here.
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
