// Integer operators over a variable and a constant: `v + c`, `v - c` and the
// six comparisons of `v` with `c`, where v is an Integer variable (TIntVarExpr)
// and c a constant. The node reads the variable's cell in place and holds the
// constant's value, so neither operand costs a call of its own. Left and Right
// stay the operand nodes (for traversal and for the assignment forms that look
// at them). The folding of TAddIntExpr, TSubIntExpr and the Integer
// comparisons answers these nodes (MakeIntVarConstOp).
#pragma once

#include "exec/data_exprs.h"
#include "exec/op_exprs.h"

namespace zym {

#define ZYM_INT_VAR_CONST_OP(T, Base, Result, Evaluate)                                     \
  class T final : public Base {                                                             \
    ZYM_CLASS(T, Base)                                                                      \
   public:                                                                                  \
    T(TzymProgram& prog, Ref<TTypedExpr> var, Ref<TTypedExpr> constant, int64_t value);     \
    Result Evaluate(TzymExecution& exec) const override;                                    \
    const int64_t Constant;                                                                 \
                                                                                            \
   private:                                                                                 \
    const TIntVarExpr* var_;                                                                \
  }

ZYM_INT_VAR_CONST_OP(TAddIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger);
ZYM_INT_VAR_CONST_OP(TSubIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger);
ZYM_INT_VAR_CONST_OP(TRelEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelNotEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelLessIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelLessEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelGreaterIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelGreaterEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);

#undef ZYM_INT_VAR_CONST_OP

// The variable-and-constant form of `op` (one of the classes above) when
// its left operand is an Integer variable and its right one a constant;
// null otherwise.
Ref<TTypedExpr> MakeIntVarConstOp(TzymProgram& prog, TzymExecution& exec, const TBinaryOpExpr& op);

// A condition that compares an Integer variable with a constant becomes its
// variable-and-constant form (the comparison level leaves conditions to the
// statements that hold them).
void SpecialiseCondition(TzymProgram& prog, TzymExecution& exec, Ref<TTypedExpr>& cond);

// +1 for x + n, -1 for x - n (TAddIntExpr, TSubIntExpr and their
// variable-and-constant forms), 0 for any other node.
int IntegerStepSign(const TExprBase& node) noexcept;

}  // namespace zym
