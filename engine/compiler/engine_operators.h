// The engine's operator registry over a system unit's base types, with the
// compound assignments. Whoever builds a system table builds its operators
// through this; the header keeps the registry's declarations out of the
// caller, because they clash with those of the assignment nodes.
#pragma once

#include "util/refcount.h"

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
