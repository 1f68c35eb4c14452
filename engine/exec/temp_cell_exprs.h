// A value that has no cells of its own (the result of a call, of an array
// method) used where an element access needs the cell holding its array.
#pragma once

#include "zym/exec/expr_base.h"

namespace zym {

// Each evaluation stores the value in a temporary cell of the current frame
// (reserved by the compiler) and answers that cell. The cell keeps the
// value alive until it is next overwritten, so elements reached through it
// stay valid while they are used.
class TTempCellExpr final : public TPosDataExpr {
  ZYM_CLASS(TTempCellExpr, TPosDataExpr)
 public:
  // `frameIndex`: the reserved cell, relative to the frame base.
  TTempCellExpr(Ref<TTypedExpr> value, int32_t frameIndex);

  TTypedExpr* Value() const noexcept { return value_.get(); }
  TDataPtr DataPointer(TzymExecution& exec) const override;
  Variant Evaluate(TzymExecution& exec) const override { return value_->Evaluate(exec); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override { value_->EvaluateIntoVariant(exec, out); }
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override { value_->EvaluateObject(exec, out); }
  bool CanWrite() const override { return false; }
  TExprBase* GetSubExpr(int32_t) const override { return value_.get(); }
  int32_t SubExprTotal() const override { return 1; }

 private:
  Ref<TTypedExpr> value_;
  int32_t index_;
};

}  // namespace zym
