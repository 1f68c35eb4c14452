#include "zym/symbols/symbol_table.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/textcompare.h"

namespace zym {

/* Sorting. A table of up to kLinearSearchLimit symbols is searched linearly
   from the last symbol to the first, so the one added last wins among equal
   names. When the table grows past that limit it is sorted at once (a stable
   sort, so equal names keep their order of addition) and from then on every
   addition is inserted after the symbols whose names compare less or equal;
   bisection then answers the last of a run of equal names, which is again
   the one added last. Sorting on growth rather than on the first lookup
   keeps lookups free of writes: a static table shared by two compilations
   on two threads is only ever read, and the recency rule holds whatever the
   order of additions and lookups. */

TSymbolTable::TSymbolTable(TSymbolTable* parent, TStackAllocator* allocator) : allocator_(allocator) {
  if (parent) parents_.Add(parent);
}

namespace {

// The hash of a name under CompareTextFast's equality: its case-folded code
// units. Never 0.
uint32_t NameCode(std::u16string_view name) noexcept {
  uint32_t h = 2166136261u;
  for (char16_t c : name) {
    // ASCII folds to itself with a-z taken to A-Z, without the tables.
    const char16_t key = c < 128 ? char16_t(c >= u'a' && c <= u'z' ? c - 32 : c) : CompareFoldChar(c);
    h = (h ^ key) * 16777619u;
  }
  return h ? h : 1;
}

bool NameLess(const TSymbol* a, const TSymbol* b) { return CompareTextFast(a->Name(), b->Name()) < 0; }

// The live tables that hold operator symbols, in every compilation of the
// process. While there is none, no scope can offer an operator and the
// search up the parents is skipped (most programs declare none).
std::atomic<int32_t> tablesWithOperators{0};

bool AnyTableHasOperators() noexcept { return tablesWithOperators.load(std::memory_order_relaxed) > 0; }

// A variable, a by-value parameter or a result whose cells only ever hold
// Integers, Floats or Booleans. References, lazy arguments, Self and the
// other kinds of data may hold counted values.
bool CellsOfDataStayUnmanaged(const TDataSymbol& data) {
  const bool plain = IsExactly<TDataSymbol>(data) || IsExactly<TParamSymbol>(data) ||
                     IsExactly<TParamSymbolWithDefaultValue>(data) || IsExactly<TResultSymbol>(data);
  return plain && CellsStayUnmanaged(data.SymType());
}

}  // namespace

TSymbolTable::~TSymbolTable() {
  if (hasOperators_) tablesWithOperators.fetch_sub(1, std::memory_order_relaxed);
  Settle();
  symbols_.ReleaseAll();
}

void TSymbolTable::Settle() const {
  if (tail_.empty()) return;
  std::stable_sort(tail_.begin(), tail_.end(), NameLess);
  std::vector<TSymbol*> merged;
  merged.reserve(size_t(symbols_.Count()) + tail_.size());
  // Stable: of equal names, the sorted list's (added earlier) come first.
  std::merge(symbols_.begin(), symbols_.end(), tail_.begin(), tail_.end(), std::back_inserter(merged), NameLess);
  symbols_.Clear();
  for (TSymbol* sym : merged) symbols_.Add(sym);
  tail_.clear();
}

// Rebuilds the index, at most a quarter full, from the symbols in order of
// addition among equal names: the merged ones, then the tail.
void TSymbolTable::IndexAll() {
  size_t size = 16;
  while (size < (size_t(symbols_.Count()) + tail_.size() + 1) * 4) size *= 2;
  index_.assign(size, TNameSlot());
  indexUsed_ = 0;
  nextOrder_ = 0;
  for (TSymbol* sym : symbols_) IndexSymbol(sym);
  for (TSymbol* sym : tail_) IndexSymbol(sym);
}

// Enters a symbol that is in neither the list nor the tail yet, or one that
// IndexAll is placing.
void TSymbolTable::IndexSymbol(TSymbol* sym) {
  if (size_t(indexUsed_ + 1) * 2 > index_.size()) IndexAll();
  const uint32_t code = NameCode(sym->Name());
  const size_t mask = index_.size() - 1;
  size_t i = code & mask;
  while (index_[i].code != 0) i = (i + 1) & mask;
  index_[i] = TNameSlot{code, nextOrder_++, sym};
  ++indexUsed_;
}

void TSymbolTable::UnindexSymbol(TSymbol* sym) {
  if (index_.empty()) return;
  const size_t mask = index_.size() - 1;
  for (size_t i = NameCode(sym->Name()) & mask; index_[i].code != 0; i = (i + 1) & mask)
    if (index_[i].sym == sym) {
      index_[i].sym = nullptr;
      return;
    }
  // A symbol renamed since it was added sits under its old name's code.
  for (TNameSlot& slot : index_)
    if (slot.sym == sym) {
      slot.sym = nullptr;
      return;
    }
}

void TSymbolTable::PutParentAt(int32_t index, TSymbolTable* table) {
  ZYM_ASSERT(table && table != this, "zymSymbols");
  parents_.Insert(index, table);
}

int32_t TSymbolTable::DropParent(TSymbolTable* table) { return parents_.Remove(table); }

void TSymbolTable::DropAllParents() { parents_.Clear(); }

TSymbol* TSymbolTable::FindLocal(std::u16string_view name) const noexcept {
  if (!sorted_) {
    const int32_t n = symbols_.Count();
    TSymbol* const* items = symbols_.begin();
    for (int32_t i = n - 1; i >= 0; --i)
      if (SameTextFast(items[i]->Name(), name)) return items[i];
    return nullptr;
  }
  // The most recent addition of that name.
  const uint32_t code = NameCode(name);
  const size_t mask = index_.size() - 1;
  const TNameSlot* best = nullptr;
  for (size_t i = code & mask; index_[i].code != 0; i = (i + 1) & mask) {
    const TNameSlot& slot = index_[i];
    if (slot.code == code && slot.sym && (!best || slot.order > best->order) && SameTextFast(slot.sym->Name(), name))
      best = &slot;
  }
  return best ? best->sym : nullptr;
}

TSymbol* TSymbolTable::LookupHere(std::u16string_view name, const ClassInfo* ofClass) {
  TSymbol* sym = FindLocal(name);
  if (sym && ofClass && !sym->IsOfClass(*ofClass)) return nullptr;
  return sym;
}

TSymbol* TSymbolTable::Lookup(std::u16string_view name, TzymVisibility least, const ClassInfo* ofClass) {
  if (TSymbol* sym = LookupHere(name)) {
    if (ofClass && !sym->IsOfClass(*ofClass)) return nullptr;
    if (sym->VisibleAt(least)) return sym;
  }
  for (TSymbolTable* parent : parents_)
    if (TSymbol* sym = parent->Lookup(name, least, ofClass)) return sym;
  return nullptr;
}

bool TSymbolTable::ForEachHereNamed(std::u16string_view name, TSymbolCallback callback) {
  if (!sorted_) {
    for (int32_t i = 0; i < symbols_.Count(); ++i) {
      TSymbol* sym = symbols_[i];
      if (SameTextFast(sym->Name(), name) && callback(sym)) return true;
    }
    return false;
  }
  // The symbols of that name in order of addition (their table order),
  // taken before any callback runs.
  struct TNamed {
    uint32_t order;
    TSymbol* sym;
  };
  std::vector<TNamed> named;
  const uint32_t code = NameCode(name);
  const size_t mask = index_.size() - 1;
  for (size_t i = code & mask; index_[i].code != 0; i = (i + 1) & mask) {
    const TNameSlot& slot = index_[i];
    if (slot.code == code && slot.sym && SameTextFast(slot.sym->Name(), name)) named.push_back({slot.order, slot.sym});
  }
  std::sort(named.begin(), named.end(), [](const TNamed& a, const TNamed& b) { return a.order < b.order; });
  for (const TNamed& n : named)
    if (callback(n.sym)) return true;
  return false;
}

bool TSymbolTable::ForEachInScopeNamed(std::u16string_view name, TSymbolCallback callback) {
  TSimpleStack<TSymbolTable*> pending;
  TSimpleObjectHash<TSymbolTable*> visited;
  pending.Push(this);
  while (!pending.IsEmpty()) {
    TSymbolTable* table = pending.Pop();
    if (!visited.Add(table)) continue;
    if (table->ForEachHereNamed(name, callback)) return true;
    // Pushed last to first, so the first parent is visited next.
    for (int32_t i = table->ParentTotal() - 1; i >= 0; --i) pending.Push(table->Parents(i));
  }
  return false;
}

bool TSymbolTable::ForEachHelperHere(TTypeSymbol* type, THelperCallback callback) {
  if (!hasHelpers_) return false;
  Settle();
  for (int32_t i = 0; i < symbols_.Count(); ++i) {
    TSymbol* sym = symbols_[i];
    if (!IsExactly<THelperSymbol>(*sym)) continue;
    auto* helper = static_cast<THelperSymbol*>(sym);
    if (helper->AppliesTo(type) && callback(helper)) return true;
  }
  return false;
}

bool TSymbolTable::ForEachHelper(TTypeSymbol* type, THelperCallback callback) {
  if (ForEachHelperHere(type, callback)) return true;
  for (TSymbolTable* parent : parents_) {
    const bool stop = parent->BelongsToUnit() ? parent->ForEachHelperHere(type, callback)
                                              : parent->ForEachHelper(type, callback);
    if (stop) return true;
  }
  return false;
}

bool TSymbolTable::ForEachOperatorHere(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                                       TOperatorCallback callback) {
  if (!hasOperators_) return false;
  Settle();
  auto operandMatches = [](TTypeSymbol* asked, TTypeSymbol* operand) {
    return asked == operand || IsSameType(asked, operand);
  };
  for (int32_t i = 0; i < symbols_.Count(); ++i) {
    TSymbol* sym = symbols_[i];
    if (!IsExactly<TOperatorSymbol>(*sym)) continue;
    auto* op = static_cast<TOperatorSymbol*>(sym);
    if (op->Token() == token && operandMatches(left, op->LeftType()) && operandMatches(right, op->RightType()) &&
        callback(op))
      return true;
  }
  return false;
}

bool TSymbolTable::ForEachOperator(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                                   TOperatorCallback callback) {
  if (!AnyTableHasOperators()) return false;
  if (ForEachOperatorHere(token, left, right, callback)) return true;
  for (TSymbolTable* parent : parents_)
    if (parent->ForEachOperator(token, left, right, callback)) return true;
  return false;
}

bool TSymbolTable::HasTwinOperatorHere(TOperatorSymbol* op) {
  if (!hasOperators_) return false;
  Settle();
  auto unaliased = [](TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; };
  for (int32_t i = 0; i < symbols_.Count(); ++i) {
    TSymbol* sym = symbols_[i];
    if (sym == op || !IsExactly<TOperatorSymbol>(*sym)) continue;
    auto* other = static_cast<TOperatorSymbol*>(sym);
    if (other->Token() == op->Token() && unaliased(other->LeftType()) == unaliased(op->LeftType()) &&
        unaliased(other->RightType()) == unaliased(op->RightType()))
      return true;
  }
  return false;
}

bool TSymbolTable::BelongsToUnit() const { return false; }

void TSymbolTable::VerifySymbols(TzymCompileMessageList& msgs) {
  Settle();
  for (int32_t i = 0; i < symbols_.Count(); ++i) symbols_[i]->VerifyComplete(msgs);
}

void TSymbolTable::AddSymbol(TSymbol* sym) {
  ZYM_ASSERT(sym && !sealed_, "zymSymbols");
  ++generation_;
  if (sorted_) {
    // Merged into the name order when positions are next asked for.
    IndexSymbol(sym);
    tail_.push_back(sym);
  } else {
    symbols_.Add(sym);
  }
  sym->Retain();

  if (IsExactly<THelperSymbol>(*sym)) {
    hasHelpers_ = true;
  } else if (IsExactly<TOperatorSymbol>(*sym)) {
    if (!hasOperators_) tablesWithOperators.fetch_add(1, std::memory_order_relaxed);
    hasOperators_ = true;
  } else if (sym->IsOfClass(TDataSymbol::StaticClass()) && allocator_) {
    TDataSymbol* data = static_cast<TDataSymbol*>(sym);
    data->SetNestLevel(allocator_->NestLevel);
    if (CellsOfDataStayUnmanaged(*data)) {
      data->SetFrameOffset(allocator_->AllocateUnmanaged(data->Size()));
    } else if (IsExactly<TVarParamSymbol>(*data) || IsExactly<TConstParamSymbol>(*data)) {
      allocator_->HoldsReferences = true;
      data->SetFrameOffset(allocator_->AllocateUnmanaged(data->Size()));
    } else {
      data->SetFrameOffset(allocator_->Allocate(data->Size()));
    }
  }

  if (!sorted_ && sortPolicy_ == TSortPolicy::kOnGrowth && symbols_.Count() > kLinearSearchLimit) SortSymbols();
}

void TSymbolTable::SortSymbols() {
  Settle();
  std::vector<TSymbol*> items(symbols_.begin(), symbols_.end());
  std::stable_sort(items.begin(), items.end(),
                   [](TSymbol* a, TSymbol* b) { return CompareTextFast(a->Name(), b->Name()) < 0; });
  for (int32_t i = 0; i < int32_t(items.size()); ++i) symbols_.Set(i, items[size_t(i)]);
  sorted_ = true;
  IndexAll();
}

bool TSymbolTable::HasFunctions() const {
  for (TSymbol* sym : Settled())
    if (sym->IsOfClass(TFuncSymbol::StaticClass())) return true;
  return false;
}

bool TSymbolTable::RemoveSymbol(TSymbol* sym) {
  ZYM_ASSERT(!sealed_, "zymSymbols");
  ++generation_;
  // An addition not merged yet, most often the last one (a record made
  // visible while its members are read, then taken out again).
  const auto inTail = std::find(tail_.rbegin(), tail_.rend(), sym);
  if (inTail != tail_.rend()) {
    tail_.erase(std::next(inTail).base());
    UnindexSymbol(sym);
    sym->Release();
    return true;
  }
  Settle();
  int32_t index = -1;
  if (sorted_) {
    // The symbol stands in the run of its equal names: bisect to the run,
    // then look for it by identity, so a large table is not walked whole.
    TSymbol* const* items = symbols_.begin();
    int32_t lo = 0, hi = symbols_.Count();
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (CompareTextFast(items[mid]->Name(), sym->Name()) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    for (int32_t i = lo; i < symbols_.Count() && CompareTextFast(items[i]->Name(), sym->Name()) == 0; ++i)
      if (items[i] == sym) {
        index = i;
        break;
      }
    // A symbol renamed since it was added is no longer where its name says.
    if (index < 0) index = symbols_.IndexOf(sym);
  } else {
    index = symbols_.IndexOf(sym);
  }
  if (index < 0) return false;
  symbols_.Delete(index);
  if (sorted_) UnindexSymbol(sym);
  sym->Release();
  return true;
}

void TSymbolTable::Clear() {
  ZYM_ASSERT(!sealed_, "zymSymbols");
  ++generation_;
  Settle();
  symbols_.ReleaseAll();
  index_.clear();
  indexUsed_ = 0;
  sorted_ = false;
  hasHelpers_ = false;
  if (hasOperators_) tablesWithOperators.fetch_sub(1, std::memory_order_relaxed);
  hasOperators_ = false;
}

// ---------------------------------------------------------------- subclasses

TUnSortedSymbolTable::TUnSortedSymbolTable(TSymbolTable* parent, TStackAllocator* allocator)
    : TSymbolTable(parent, allocator) {
  SetSortPolicy(TSortPolicy::kNever);
}

TSymbol* TMembersSymbolTable::Lookup(std::u16string_view name, TzymVisibility least,
                                     const ClassInfo* ofClass) {
  if (TSymbol* sym = LookupHere(name)) {
    if (ofClass && !sym->IsOfClass(*ofClass)) return nullptr;
    if (sym->VisibleAt(least)) return sym;
  }
  // An ancestor's private members are out of reach even from the class.
  const TzymVisibility inherited = least == cvPrivate ? cvProtected : least;
  for (int32_t i = 0; i < ParentTotal(); ++i) {
    TSymbolTable* parent = Parents(i);
    if (!parent->Class().InheritsFrom(TMembersSymbolTable::StaticClass())) continue;
    if (TSymbol* sym = parent->Lookup(name, inherited, ofClass)) return sym;
  }
  return nullptr;
}

TzymVisibility TMembersSymbolTable::VisibilityFromScope(const TSymbol* scope) const {
  if (!scope) return cvPublic;
  if (scope == owner_) return cvPrivate;
  if (owner_ && owner_->IsOfClass(TStructuredTypeSymbol::StaticClass()) &&
      scope->IsOfClass(TCompositeTypeSymbol::StaticClass())) {
    auto* owner = static_cast<const TStructuredTypeSymbol*>(owner_);
    if (owner->AncestorDistance(static_cast<const TCompositeTypeSymbol*>(scope)) > 0)
      return cvProtected;
  }
  return cvPublic;
}

bool TUnitSymbolTable::BelongsToUnit() const { return true; }

// ---------------------------------------------------------------- static tables

TStaticSymbolTable::TStaticSymbolTable(TStaticSymbolTable* parent, TStackAllocator* allocator)
    : TUnitSymbolTable(nullptr, allocator) {
  SetSortPolicy(TSortPolicy::kOnSeal);
  if (parent) PutParentAt(0, parent);
}

TStaticSymbolTable::~TStaticSymbolTable() { TStaticSymbolTable::DropAllParents(); }

void TStaticSymbolTable::PutParentAt(int32_t index, TSymbolTable* table) {
  TStaticSymbolTable* st = nullptr;
  if (table && table->Class().InheritsFrom(TStaticSymbolTable::StaticClass()))
    st = static_cast<TStaticSymbolTable*>(table);
  else if (table && table->Class().InheritsFrom(TLinkedSymbolTable::StaticClass()))
    st = static_cast<TLinkedSymbolTable*>(table)->StaticTable();
  if (!st) throw EAssertionFailed(kInvalidStaticSymbols);
  TUnitSymbolTable::PutParentAt(index, st);
  st->AddUse();
}

int32_t TStaticSymbolTable::DropParent(TSymbolTable* table) {
  if (table && table->Class().InheritsFrom(TLinkedSymbolTable::StaticClass()))
    table = static_cast<TLinkedSymbolTable*>(table)->StaticTable();
  const int32_t index = TUnitSymbolTable::DropParent(table);
  if (index >= 0) static_cast<TStaticSymbolTable*>(table)->ReleaseUse();
  return index;
}

void TStaticSymbolTable::DropAllParents() {
  while (ParentTotal() > 0) {
    TStaticSymbolTable* st = static_cast<TStaticSymbolTable*>(Parents(ParentTotal() - 1));
    ParentList().Delete(ParentTotal() - 1);
    st->ReleaseUse();
  }
}

void TStaticSymbolTable::VerifySymbols(TzymCompileMessageList& msgs) {
  if (verified_.exchange(true, std::memory_order_acq_rel)) return;
  TUnitSymbolTable::VerifySymbols(msgs);
}

void TStaticSymbolTable::AddUse() noexcept {
  Retain();
  uses_.fetch_add(1, std::memory_order_acq_rel);
}

void TStaticSymbolTable::ReleaseUse() {
  int32_t uses = uses_.load(std::memory_order_acquire);
  do {
    ZYM_ASSERT(uses > 0, "zymSymbols");
  } while (!uses_.compare_exchange_weak(uses, uses - 1, std::memory_order_acq_rel));
  Release();
}

void TStaticSymbolTable::Seal() {
  if (!Sorted() && SymbolTotal() > kLinearSearchLimit) SortSymbols();
  MarkSealed();
}

TLinkedSymbolTable::TLinkedSymbolTable(TStaticSymbolTable* staticTable, TSymbolTable* parent,
                                       TStackAllocator* allocator)
    : TUnitSymbolTable(parent, allocator), static_(staticTable) {
  ZYM_ASSERT(staticTable, "zymSymbols");
  static_->AddUse();
}

TLinkedSymbolTable::~TLinkedSymbolTable() { static_->ReleaseUse(); }

TSymbol* TLinkedSymbolTable::LookupHere(std::u16string_view name, const ClassInfo* ofClass) {
  if (TSymbol* sym = static_->LookupHere(name, ofClass)) return sym;
  return TUnitSymbolTable::LookupHere(name, ofClass);
}

TSymbol* TLinkedSymbolTable::Lookup(std::u16string_view name, TzymVisibility least,
                                    const ClassInfo* ofClass) {
  if (TSymbol* sym = static_->Lookup(name, least, ofClass)) return sym;
  return TUnitSymbolTable::Lookup(name, least, ofClass);
}

bool TLinkedSymbolTable::ForEachHereNamed(std::u16string_view name, TSymbolCallback callback) {
  return static_->ForEachHereNamed(name, callback);
}

bool TLinkedSymbolTable::ForEachInScopeNamed(std::u16string_view name, TSymbolCallback callback) {
  return static_->ForEachInScopeNamed(name, callback);
}

bool TLinkedSymbolTable::ForEachHelperHere(TTypeSymbol* type, THelperCallback callback) {
  return static_->ForEachHelperHere(type, callback);
}

bool TLinkedSymbolTable::ForEachHelper(TTypeSymbol* type, THelperCallback callback) {
  return static_->ForEachHelper(type, callback);
}

bool TLinkedSymbolTable::ForEachOperatorHere(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                                             TOperatorCallback callback) {
  return static_->ForEachOperatorHere(token, left, right, callback);
}

bool TLinkedSymbolTable::ForEachOperator(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                                         TOperatorCallback callback) {
  if (!AnyTableHasOperators()) return false;
  return static_->ForEachOperator(token, left, right, callback);
}

bool TLinkedSymbolTable::HasTwinOperatorHere(TOperatorSymbol* op) { return static_->HasTwinOperatorHere(op); }

void TLinkedSymbolTable::VerifySymbols(TzymCompileMessageList& msgs) {
  static_->VerifySymbols(msgs);
  TUnitSymbolTable::VerifySymbols(msgs);
}

// ---------------------------------------------------------------- program and unit parts

TProgramSymbolTable::~TProgramSymbolTable() { kept_.ReleaseAll(); }

void TProgramSymbolTable::KeepSymbol(TSymbol* sym) {
  ZYM_ASSERT(sym, "zymSymbols");
  kept_.Add(sym);
  sym->Retain();
}

TUnitPrivateTable::TUnitPrivateTable(TSymbolTable* unitTable)
    : TSymbolTable(unitTable, unitTable ? unitTable->Allocator() : nullptr) {
  ZYM_ASSERT(unitTable, "zymSymbols");
}

bool TUnitPrivateTable::BelongsToUnit() const { return true; }

TUnitImplementationTable::TUnitImplementationTable(TUnitMainSymbol* unit)
    : TUnitPrivateTable(unit->Table()), unit_(unit) {
  unit->SetImplementationTable(this);
  AppendParent(unit->AuxiliaryTable());
}

bool TUnitImplementationTable::BelongsToUnit() const { return false; }

bool TUnitImplementationTable::ForEachHelper(TTypeSymbol* type, THelperCallback callback) {
  if (unit_->Table()->ForEachHelper(type, callback)) return true;
  return TUnitPrivateTable::ForEachHelper(type, callback);
}

}  // namespace zym
