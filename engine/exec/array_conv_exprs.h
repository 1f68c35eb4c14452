// The conversion of a static array value to a dynamic array.
#pragma once

#include "zym/exec/expr_base.h"

namespace zym {

class TDynamicArraySymbol;

// A static array value (an array constant or a static array variable, field
// or element) as a dynamic array of the node's type: every evaluation
// copies the operand's cells into a new array object, so the result never
// shares cells with its source and assigning it has value semantics.
class TConvStaticArrayToDynamicExpr final : public TUnaryOpExpr {
  ZYM_CLASS(TConvStaticArrayToDynamicExpr, TUnaryOpExpr)
 public:
  // `operand` must be a data node; its elements must be of `type`'s element
  // type (an internal assertion otherwise).
  TConvStaticArrayToDynamicExpr(TzymProgram& prog, Ref<TTypedExpr> operand, TDynamicArraySymbol* type);

  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
  // Never folded: a constant would be one array object shared, and
  // modified, by every evaluation.
  bool HasConstantValue() const override;

 private:
  TTypeSymbol* elementType_;
  int32_t cells_;
};

}  // namespace zym
