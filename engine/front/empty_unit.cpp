#include "zym/front/empty_unit.h"

#include "zym/exec/program.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/format.h"

namespace zym {

void TzymEmptyUnit::FillUnitTable(TUnitSymbolTable&) {}

Ref<TUnitSymbolTable> TzymEmptyUnit::BuildUnitTable(TSystemSymbolTable* systemTable,
                                                    TUnitMainSymbolList* unitMainSymbols, TOperators*) {
  auto table = MakeRef<TUnitSymbolTable>(systemTable);
  for (const UnicodeString& name : dependencies_) {
    TUnitMainSymbol* unit = unitMainSymbols ? unitMainSymbols->Find(name.view()) : nullptr;
    if (!unit) throw Exception(Format(kDependencyNotFound, {name, unitName_}));
    unit->MakeVisibleIn(*table, true);
  }
  FillUnitTable(*table);
  return table;
}

void TzymEmptyUnit::LastReleased() const noexcept {
  const_cast<TzymEmptyUnit*>(this)->Destroying();
  IzymUnit::LastReleased();
}

}  // namespace zym
