/*
 * Connects compiled units to the symbol tables that use them. A unit's main symbol holds its table
 * and enters itself into another table through MakeVisibleIn, which files a dotted name under an
 * entry for its first part. Later lookups go through that entry to the unit itself or to one of
 * its dotted units. SaveParents and RestoreParents work as a pair around a time when the unit's
 * table has no parents.
 */
#include "zym/symbols/unit_symbols.h"

namespace zym {

// ---------------------------------------------------------------- TUnitSymbol

TUnitSymbol::TUnitSymbol(UnicodeString name, TUnitMainSymbol* mainSymbol, bool implicit)
    : TTypeSymbol(std::move(name), nullptr), main_(mainSymbol), implicit_(implicit) {}

TUnitSymbol::~TUnitSymbol() {
  // Gives back the reference AddNamespaceUnit took by hand for each entry.
  for (int32_t i = 0; i < namespaceUnits_.Count(); ++i) NamespaceUnit(i)->Release();
}

void TUnitSymbol::AddNamespaceUnit(TUnitSymbol* unit) {
  ZYM_ASSERT(unit && unit != this, "zymSymbols");
  namespaceUnits_.Add(unit->Name(), unit);
  unit->Retain();
}

TUnitSymbol* TUnitSymbol::FindNamespaceUnit(std::u16string_view name) {
  // An entry without a main symbol only stands for a name's first part, so its own name does not
  // match here.
  if (main_ && SameTextFast(Name(), name)) return this;
  const int32_t i = namespaceUnits_.IndexOf(name);
  return i >= 0 ? NamespaceUnit(i) : nullptr;
}

bool TUnitSymbol::PossibleNamespace(std::u16string_view prefix) const {
  // The dot limits the match to whole name parts: prefix "Sys" becomes "Sys.", which "Sys.Utils"
  // starts with and "System.Utils" does not.
  UnicodeString dotted = UnicodeString(prefix) + u".";
  // Entries starting with the prefix sort at or after it; the first entry
  // not below it decides.
  int32_t index;
  namespaceUnits_.Find(dotted, index);
  return index < namespaceUnits_.Count() && StartsWithText(namespaceUnits_[index], dotted);
}

// ---------------------------------------------------------------- TUnitMainSymbol

TUnitMainSymbol::TUnitMainSymbol(UnicodeString name, TSymbolTable* table)
    : TSourceSymbol(std::move(name)), table_(table) {
  ZYM_ASSERT(table, "zymSymbols");
}

TUnitMainSymbol::~TUnitMainSymbol() { ReleaseSavedUses(); }

TSymbolTable* TUnitMainSymbol::AuxiliaryTable() {
  if (!aux_) {
    aux_ = MakeRef<TSymbolTable>();
    table_->AppendParent(aux_.get());
  }
  return aux_.get();
}

void TUnitMainSymbol::SetImplementationTable(TSymbolTable* table) {
  ZYM_ASSERT(!impl_, "zymSymbols");
  impl_ = Ref<TSymbolTable>(table);
}

void TUnitMainSymbol::SaveParents() {
  // A second save before a restore asserts, as does a table without parents.
  ZYM_ASSERT(saved_.IsEmpty() && table_->ParentTotal() > 0, "zymSymbols");
  // A static table gives up its uses of its parents when they are dropped;
  // the saved list keeps a use of each static one meanwhile.
  for (int32_t i = 0; i < table_->ParentTotal(); ++i) {
    TSymbolTable* parent = table_->Parents(i);
    if (parent->Class().InheritsFrom(TStaticSymbolTable::StaticClass()))
      static_cast<TStaticSymbolTable*>(parent)->AddUse();
    saved_.Add(parent);
  }
  table_->DropAllParents();
}

void TUnitMainSymbol::RestoreParents() {
  ZYM_ASSERT(table_->ParentTotal() == 0, "zymSymbols");
  for (TSymbolTable* parent : saved_) table_->AppendParent(parent);
  // Runs after the parents are attached again, so static ones stay in use throughout. The list
  // must then be cleared, or the destructor would release the same uses twice.
  ReleaseSavedUses();
  saved_.Clear();
}

void TUnitMainSymbol::ReleaseSavedUses() {
  for (TSymbolTable* parent : saved_)
    if (parent->Class().InheritsFrom(TStaticSymbolTable::StaticClass()))
      static_cast<TStaticSymbolTable*>(parent)->ReleaseUse();
}

void TUnitMainSymbol::MakeVisibleIn(TSymbolTable& table, bool implicit) {
  const std::u16string_view name = Name().view();
  const size_t dot = name.find(u'.');
  // For "A.B.C" the head is "A", and the full name is filed under it below.
  const std::u16string_view head = dot == std::u16string_view::npos ? name : name.substr(0, dot);

  TUnitSymbol* unitSym = static_cast<TUnitSymbol*>(table.LookupHere(head, &TUnitSymbol::StaticClass()));
  if (!unitSym) {
    auto fresh = MakeRef<TUnitSymbol>(UnicodeString(head), nullptr, implicit);
    table.AddSymbol(fresh.get());
    unitSym = fresh.get();
  }
  if (dot == std::u16string_view::npos) {
    // The entry may exist without a main symbol if a dotted unit came first; a different unit of
    // the same name asserts.
    ZYM_ASSERT(!unitSym->MainSymbol() || unitSym->MainSymbol() == this, "zymSymbols");
    unitSym->SetMainSymbol(this);
  } else {
    auto dotted = MakeRef<TUnitSymbol>(Name(), this, implicit);
    table.AddSymbol(dotted.get());
    unitSym->AddNamespaceUnit(dotted.get());
  }
  table.PutParentAt(0, table_.get());
}

void TUnitMainSymbol::VerifyComplete(TzymCompileMessageList& msgs) {
  table_->VerifySymbols(msgs);
  if (impl_) impl_->VerifySymbols(msgs);
}

}  // namespace zym
