// The unit interface: what every unit a program can see offers the
// compiler. The internal unit, the engine's own "Default" unit, host units
// and units compiled from source all implement it.
#pragma once

#include <cstdint>
#include <vector>

#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TSystemSymbolTable;
class TUnitSymbolTable;
class TUnitMainSymbolList;
class TOperators;
class TzymComponent;

// Bits of IzymUnit::UnitFlags.
enum TzymUnitFlag : uint32_t {
  // The compiler puts the unit into every program, even when only units
  // named in a uses clause are to enter.
  ufImplicitUse = 1u << 0,
  // The unit was compiled from source text.
  ufOwnsSymbolTable = 1u << 1,
};
using TzymUnitFlags = uint32_t;

class IzymUnit : public TRefCountedObject {
  ZYM_CLASS(IzymUnit, TRefCountedObject)
 public:
  virtual UnicodeString NameOfUnit() = 0;
  // The unit's table for one compilation, built over `systemTable`; the
  // unit may add operators to `operators` and look up the main symbols of
  // the units it depends on in `unitMainSymbols`. The caller takes a
  // reference to the answered table.
  virtual Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* systemTable,
                                               TUnitMainSymbolList* unitMainSymbols,
                                               TOperators* operators) = 0;
  // Names of the units whose symbols this unit's table references.
  virtual std::vector<UnicodeString> RequiredUnits() = 0;
  virtual TzymUnitFlags UnitFlags() = 0;
  // The component this unit is, for units a host or the engine owns: an
  // engine listing the unit is told when that component is destroyed.
  // None for units that live for the whole process or are counted only.
  virtual TzymComponent* UnitComponent() noexcept { return nullptr; }
};

}  // namespace zym
