// The internal unit "Internal": the process-wide registry of built-in
// routines, offered to every compilation as an implicitly used unit.
#pragma once

#include "front/unit.h"

namespace zym {

class TInternalUnit final : public IzymUnit {
  ZYM_CLASS(TInternalUnit, IzymUnit)
 public:
  UnicodeString NameOfUnit() override;
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                                       TOperators* operators) override;
  std::vector<UnicodeString> RequiredUnits() override;
  TzymUnitFlags UnitFlags() override;
};

// The one internal unit of the process, created on first use and kept for
// the life of the process.
TInternalUnit& InternalUnit();

}  // namespace zym
