// TzymEmptyUnit: a unit that is a component, with a name, dependencies and
// a table filled by FillUnitTable (nothing, in this class). The engine is
// one: its unit "Default" declares the printing routines.
//
// Lifetime: a unit is a counted object. Its owner's free (or Free) drops
// the creation reference; when the last reference goes, the linked
// components are told (an engine then drops it from its unit list) and the
// unit is destroyed.
#pragma once

#include <vector>

#include "zym/compiler/unit.h"
#include "zym/front/component.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymEmptyUnit : public TzymComponent, public IzymUnit {
  ZYM_CLASS(TzymEmptyUnit, IzymUnit)
 public:
  static constexpr char16_t kDependencyNotFound[] = u"Unit \"%s\" referenced in unit \"%s\" not found";

  explicit TzymEmptyUnit(TzymComponent* owner = nullptr) : TzymComponent(owner) {}

  using TzymComponent::Free;

  const UnicodeString& UnitName() const noexcept { return unitName_; }
  void SetUnitName(UnicodeString name) { unitName_ = std::move(name); }
  std::vector<UnicodeString>& Dependencies() noexcept { return dependencies_; }
  const std::vector<UnicodeString>& Dependencies() const noexcept { return dependencies_; }

  // Adds the unit's own symbols to its table.
  virtual void FillUnitTable(TUnitSymbolTable& table);

  // IzymUnit
  UnicodeString NameOfUnit() override { return unitName_; }
  // A new table over `systemTable` that sees each dependency's main symbol
  // (looked up in `unitMainSymbols`; a missing one raises the not-found
  // message) and holds what FillUnitTable adds. On failure nothing leaks.
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                                       TOperators* operators) override;
  std::vector<UnicodeString> RequiredUnits() override { return dependencies_; }
  // Always implicitly used.
  TzymUnitFlags UnitFlags() override { return ufImplicitUse; }
  TzymComponent* UnitComponent() noexcept override { return this; }

  // TzymComponent
  IzymUnit* ComponentUnit() noexcept override { return this; }

 protected:
  ~TzymEmptyUnit() override = default;
  void FreeInstance() noexcept override { Release(); }
  // The linked components are told while the unit is still whole.
  void LastReleased() const noexcept override;

 private:
  UnicodeString unitName_;
  std::vector<UnicodeString> dependencies_;
};

}  // namespace zym
