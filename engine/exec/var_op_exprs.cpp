#include "exec/var_op_exprs.h"

namespace zym {

namespace {

int64_t WrappingAdd(int64_t a, int64_t b) noexcept { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t WrappingSub(int64_t a, int64_t b) noexcept { return int64_t(uint64_t(a) - uint64_t(b)); }

template <class T>
Ref<TTypedExpr> Make(TzymProgram& prog, const TBinaryOpExpr& op, int64_t value) {
  return MakeRef<T>(prog, op.Left, op.Right, value);
}

}  // namespace

#define ZYM_INT_VAR_CONST_BODY(T, Base, Result, Evaluate, EXPR)                                                 \
  T::T(TzymProgram& prog, Ref<TTypedExpr> var, Ref<TTypedExpr> constant, int64_t value)                   \
      : Base(prog, std::move(var), std::move(constant)), Constant(value) {                               \
    ZYM_ASSERT(IsExactly<TIntVarExpr>(*Left), "zymExprs");                                                \
    var_ = static_cast<const TIntVarExpr*>(Left.get());                                                   \
  }                                                                                                       \
  Result T::Evaluate(TzymExecution& exec) const {                                                         \
    const int64_t v = var_->Cell(exec).IntRef();                                                          \
    return EXPR;                                                                                          \
  }

ZYM_INT_VAR_CONST_BODY(TAddIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger, WrappingAdd(v, Constant))
ZYM_INT_VAR_CONST_BODY(TSubIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger, WrappingSub(v, Constant))
ZYM_INT_VAR_CONST_BODY(TRelEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v == Constant)
ZYM_INT_VAR_CONST_BODY(TRelNotEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v != Constant)
ZYM_INT_VAR_CONST_BODY(TRelLessIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v < Constant)
ZYM_INT_VAR_CONST_BODY(TRelLessEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v <= Constant)
ZYM_INT_VAR_CONST_BODY(TRelGreaterIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v > Constant)
ZYM_INT_VAR_CONST_BODY(TRelGreaterEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v >= Constant)

#undef ZYM_INT_VAR_CONST_BODY

Ref<TTypedExpr> MakeIntVarConstOp(TzymProgram& prog, TzymExecution& exec, const TBinaryOpExpr& op) {
  if (!IsExactly<TIntVarExpr>(*op.Left) || !op.Right->HasConstantValue()) return nullptr;
  using TMaker = Ref<TTypedExpr> (*)(TzymProgram&, const TBinaryOpExpr&, int64_t);
  TMaker make = nullptr;
  if (IsExactly<TAddIntExpr>(op))
    make = Make<TAddIntVarConstExpr>;
  else if (IsExactly<TSubIntExpr>(op))
    make = Make<TSubIntVarConstExpr>;
  else if (IsExactly<TRelEqualIntExpr>(op))
    make = Make<TRelEqualIntVarConstExpr>;
  else if (IsExactly<TRelNotEqualIntExpr>(op))
    make = Make<TRelNotEqualIntVarConstExpr>;
  else if (IsExactly<TRelLessIntExpr>(op))
    make = Make<TRelLessIntVarConstExpr>;
  else if (IsExactly<TRelLessEqualIntExpr>(op))
    make = Make<TRelLessEqualIntVarConstExpr>;
  else if (IsExactly<TRelGreaterIntExpr>(op))
    make = Make<TRelGreaterIntVarConstExpr>;
  else if (IsExactly<TRelGreaterEqualIntExpr>(op))
    make = Make<TRelGreaterEqualIntVarConstExpr>;
  if (!make) return nullptr;
  Ref<TTypedExpr> node = make(prog, op, op.Right->EvaluateInteger(exec));
  node->SetExprType(op.ExprType());
  static_cast<TBinaryOpExpr&>(*node).Pos = op.Pos;
  return node;
}

void SpecialiseCondition(TzymProgram& prog, TzymExecution& exec, Ref<TTypedExpr>& cond) {
  if (!cond || !cond->Class().InheritsFrom(TBooleanBinOpExpr::StaticClass())) return;
  if (Ref<TTypedExpr> fast = MakeIntVarConstOp(prog, exec, static_cast<const TBinaryOpExpr&>(*cond)))
    cond = std::move(fast);
}

int IntegerStepSign(const TExprBase& node) noexcept {
  if (IsExactly<TAddIntExpr>(node) || IsExactly<TAddIntVarConstExpr>(node)) return 1;
  if (IsExactly<TSubIntExpr>(node) || IsExactly<TSubIntVarConstExpr>(node)) return -1;
  return 0;
}

}  // namespace zym
