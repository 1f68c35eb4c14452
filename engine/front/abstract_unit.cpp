/*
 * Ties a host-declared unit to one engine and builds the symbol table a compilation sees it
 * through. SetScript keeps the engine's unit list and script_ in step, while Notification clears
 * script_ when the engine goes first. BuildUnitTable runs FillTable on either a fresh table or one
 * kept in shared_ and handed out through linked views.
 */
#include "zym/front/abstract_unit.h"

#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"

namespace zym {

TzymAbstractUnit::~TzymAbstractUnit() = default;

void TzymAbstractUnit::LastReleased() const noexcept {
  const_cast<TzymAbstractUnit*>(this)->Destroying();
  IzymUnit::LastReleased();
}

void TzymAbstractUnit::SetUnitName(const UnicodeString& name) {
  if (script_ && !SameTextFast(name.view(), unitName_.view())) throw Exception(kCantChangeUnitName);
  unitName_ = name;
}

void TzymAbstractUnit::SetScript(TZymScript* script) {
  // Setting the same engine again returns early, so the unit keeps its place in that engine's
  // list.
  if (script == script_) return;
  if (script_) {
    script_->DetachUnit(this);
    RemoveFreeNotification(script_);
  }
  // Cleared before attaching, so if AttachUnit throws the unit is left with no engine, not the old
  // one.
  script_ = nullptr;
  if (script) {
    // AttachUnit links the two components, so each learns of the other's end.
    script->AttachUnit(this);
    script_ = script;
  }
}

void TzymAbstractUnit::Notification(TzymComponent* component, TzymOperation operation) noexcept {
  TzymComponent::Notification(component, operation);
  if (operation == opRemove && script_ && component == static_cast<TzymComponent*>(script_)) script_ = nullptr;
}

void TzymAbstractUnit::FillTable(TSystemSymbolTable*, TUnitMainSymbolList* unitMainSymbols, TSymbolTable& table,
                                 TOperators* operators) {
  // With Name "Foo" and no UnitName the message reads "Property Foo.UnitName is undefined!".
  if (unitName_.IsEmpty()) {
    UnicodeString name = name_.IsEmpty() ? UnicodeString(Class().name) : name_;
    throw Exception(Format(kUnitNameUndefined, {name}));
  }
  for (const UnicodeString& dependency : dependencies_) {
    // A null list counts as not found, so it is accepted only for a unit without dependencies.
    TUnitMainSymbol* unit = unitMainSymbols ? unitMainSymbols->Find(dependency.view()) : nullptr;
    if (!unit) throw Exception(Format(kDependencyNotFound, {dependency, unitName_}));
    unit->MakeVisibleIn(table, true);
  }
  FillUnitTableFor(table, operators);
}

// ---------------------------------------------------------------- static units

TzymAbstractStaticUnit::~TzymAbstractStaticUnit() = default;

void TzymAbstractStaticUnit::SetStaticSymbols(bool on) {
  staticSymbols_ = on;
  if (!on) shared_ = {};
}

Ref<TUnitSymbolTable> TzymAbstractStaticUnit::BuildUnitTable(TSystemSymbolTable* systemTable,
                                                             TUnitMainSymbolList* unitMainSymbols,
                                                             TOperators* operators) {
  if (staticSymbols_) {
    if (!shared_) {
      auto table = MakeRef<TStaticSymbolTable>(systemTable);
      // On failure the half-filled table goes with `table`.
      FillTable(systemTable, unitMainSymbols, *table, operators);
      table->Seal();
      // Stored only once filled and sealed, so after a failure the next call builds again. Later
      // calls skip FillTable: changed dependencies show only after SetStaticSymbols(false) drops
      // this table.
      shared_ = std::move(table);
    }
    return MakeRef<TLinkedSymbolTable>(shared_.get());
  }
  auto table = MakeRef<TUnitSymbolTable>(systemTable);
  FillTable(systemTable, unitMainSymbols, *table, operators);
  return table;
}

}  // namespace zym
