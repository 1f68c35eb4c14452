#include "zym/exec/temp_cell_exprs.h"

#include "zym/exec/execution.h"

namespace zym {

TTempCellExpr::TTempCellExpr(Ref<TTypedExpr> value, int32_t frameIndex)
    : TPosDataExpr(value->Position()), value_(std::move(value)), index_(frameIndex) {
  SetExprType(value_->ExprType());
}

// The value is evaluated first: a call moves the frame base while it runs,
// so the cell's address is taken after it.
TDataPtr TTempCellExpr::DataPointer(TzymExecution& exec) const {
  Variant v;
  value_->EvaluateIntoVariant(exec, v);
  Variant* cell = exec.Stack.FrameBaseRef + index_;
  *cell = std::move(v);
  return {cell, nullptr};
}

}  // namespace zym
