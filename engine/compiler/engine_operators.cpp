/*
 * Packs the caller's base types into one set, builds the reference-counted registry from it, and
 * returns an owner with a plain pointer into it.
 */
#include "zym/compiler/engine_operators.h"

#include "zym/exec/assign_exprs.h"
#include "zym/exec/operator_registry.h"

namespace zym {

TzymOperatorsHandle NewEngineOperators(TTypeSymbol* integer, TTypeSymbol* floating, TTypeSymbol* boolean,
                                       TTypeSymbol* string, TTypeSymbol* variant, TTypeSymbol* classRef) {
  TSystemOperatorTypes types;
  types.Integer = integer;
  types.Float = floating;
  types.Boolean = boolean;
  types.String = string;
  types.Variant = variant;
  types.ClassRef = classRef;
  auto registry = MakeRef<TSystemOperators>(types, &AssignFactories());
  TzymOperatorsHandle handle;
  // The pointer is read before the move below, which empties `registry`.
  handle.Registry = registry.get();
  handle.Owner = std::move(registry);
  return handle;
}

}  // namespace zym
