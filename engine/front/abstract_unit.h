// TzymAbstractUnit: the base of units a host declares. It is a component
// with a name and dependencies, attached to at most one engine through its
// Script property. TzymAbstractStaticUnit adds the choice of building its
// table once and sharing it between compilations.
//
// Lifetime: like TzymEmptyUnit, a unit is a counted object; its owner's free
// (or Free) drops the creation reference, and the linked engine is told
// when the last reference goes. Detaching or destroying the unit removes it
// from the engine's unit list; destroying the engine clears Script.
#pragma once

#include <vector>

#include "zym/compiler/unit.h"
#include "zym/front/component.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/ustring.h"

namespace zym {

class TZymScript;

class TzymAbstractUnit : public TzymComponent, public IzymUnit {
  ZYM_CLASS(TzymAbstractUnit, IzymUnit)
 public:
  static constexpr char16_t kCantChangeUnitName[] =
      u"Can't change UnitName while property \"Script\" is assigned!";
  static constexpr char16_t kUnitNameUndefined[] = u"Property %s.UnitName is undefined!";
  static constexpr char16_t kDependencyNotFound[] = u"Unit \"%s\" referenced in unit \"%s\" not found";

  explicit TzymAbstractUnit(TzymComponent* owner = nullptr) : TzymComponent(owner) {}

  using TzymComponent::Free;

  const UnicodeString& UnitName() const noexcept { return unitName_; }
  // Refused while an engine is attached, unless only the letter case
  // changes: the engine's compilations know the unit by this name.
  void SetUnitName(const UnicodeString& name);
  std::vector<UnicodeString>& Dependencies() noexcept { return dependencies_; }
  const std::vector<UnicodeString>& Dependencies() const noexcept { return dependencies_; }

  TZymScript* Script() const noexcept { return script_; }
  // Leaves the old engine's unit list and joins the end of the new one's.
  void SetScript(TZymScript* script);

  // The component's name for messages; the class name when none is set.
  const UnicodeString& Name() const noexcept { return name_; }
  void SetName(UnicodeString name) { name_ = std::move(name); }

  // IzymUnit
  UnicodeString NameOfUnit() override { return unitName_; }
  std::vector<UnicodeString> RequiredUnits() override { return dependencies_; }
  // Host units are not implicitly used: with explicit unit uses a script
  // must name them.
  TzymUnitFlags UnitFlags() override { return 0; }
  TzymComponent* UnitComponent() noexcept override { return this; }

  // TzymComponent
  IzymUnit* ComponentUnit() noexcept override { return this; }

 protected:
  ~TzymAbstractUnit() override;
  void FreeInstance() noexcept override { Release(); }
  void LastReleased() const noexcept override;
  void Notification(TzymComponent* component, TzymOperation operation) noexcept override;

  // Checks the name, makes the dependencies visible in `table` and adds the
  // unit's own symbols (FillUnitTableFor). Raises on any failure.
  void FillTable(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols, TSymbolTable& table,
                 TOperators* operators);
  virtual void FillUnitTableFor(TSymbolTable& table, TOperators* operators) = 0;

 private:
  UnicodeString unitName_;
  UnicodeString name_;
  std::vector<UnicodeString> dependencies_;
  TZymScript* script_ = nullptr;
};

class TzymAbstractStaticUnit : public TzymAbstractUnit {
  ZYM_CLASS(TzymAbstractStaticUnit, TzymAbstractUnit)
 public:
  explicit TzymAbstractStaticUnit(TzymComponent* owner = nullptr) : TzymAbstractUnit(owner) {}

  bool StaticSymbols() const noexcept { return staticSymbols_; }
  // Turning it off drops the shared table; programs that still use it keep
  // it alive through their own uses.
  void SetStaticSymbols(bool on);
  TStaticSymbolTable* SharedTable() const noexcept { return shared_.get(); }

  // With StaticSymbols: a linked view of the shared table, which is built
  // and sealed on first need. Otherwise a fresh unit table. A failure leaves
  // no table behind and re-raises.
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                                       TOperators* operators) override;

 protected:
  ~TzymAbstractStaticUnit() override;

  Ref<TStaticSymbolTable> shared_;
  bool staticSymbols_ = false;
};

}  // namespace zym
