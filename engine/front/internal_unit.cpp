#include "front/internal_unit.h"

#include "symbols/symbol_table.h"
#include "util/exceptions.h"

namespace zym {

UnicodeString TInternalUnit::NameOfUnit() { return UnicodeString(u"Internal"); }

Ref<TUnitSymbolTable> TInternalUnit::BuildUnitTable(TSystemSymbolTable*, TUnitMainSymbolList*, TOperators*) {
  // The registry's static table is not built yet.
  ZYM_ASSERT(false, u"zymInternalUnit");
  return {};
}

std::vector<UnicodeString> TInternalUnit::RequiredUnits() { return {}; }

TzymUnitFlags TInternalUnit::UnitFlags() { return ufImplicitUse; }

TInternalUnit& InternalUnit() {
  // Never freed: registrations from any thread and the static table must
  // outlive every engine.
  static TInternalUnit* unit = new TInternalUnit;
  return *unit;
}

}  // namespace zym
