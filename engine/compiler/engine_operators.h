// The engine's operator registry over a set of base types, with the
// compound assignments: the system unit's operators for a table built
// outside the system unit (the tests' compile world). The header keeps the
// registry's and the nodes' declarations out of the caller.
#pragma once

#include "zym/util/refcount.h"

namespace zym {

class TOperators;
class TTypeSymbol;

struct TzymOperatorsHandle {
  Ref<TRefCountedObject> Owner;    // keeps the registry alive
  TOperators* Registry = nullptr;  // the registry itself
};

// `classRef` is the meta-class type TClass; none leaves out its rows.
TzymOperatorsHandle NewEngineOperators(TTypeSymbol* integer, TTypeSymbol* floating, TTypeSymbol* boolean,
                                       TTypeSymbol* string, TTypeSymbol* variant, TTypeSymbol* classRef = nullptr);

}  // namespace zym
