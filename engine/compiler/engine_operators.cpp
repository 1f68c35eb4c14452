#include "compiler/engine_operators.h"

#include "compiler/assign_factories.h"
#include "exec/operator_registry.h"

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
  TAssignFactory f[kCompoundAssignFactoryCount];
  CompoundAssignFactories(f);
  TAssignFactories assign;
  assign.PlusAssignInt = f[0];
  assign.PlusAssignFloat = f[1];
  assign.PlusAssignStr = f[2];
  assign.PlusAssign = f[3];
  assign.MinusAssignInt = f[4];
  assign.MinusAssignFloat = f[5];
  assign.MinusAssign = f[6];
  assign.MultAssignInt = f[7];
  assign.MultAssignFloat = f[8];
  assign.MultAssign = f[9];
  assign.DivideAssign = f[10];
  auto registry = MakeRef<TSystemOperators>(types, &assign);
  TzymOperatorsHandle handle;
  handle.Registry = registry.get();
  handle.Owner = std::move(registry);
  return handle;
}

}  // namespace zym
