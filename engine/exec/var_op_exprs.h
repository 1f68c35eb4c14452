// Integer operators whose operands need no call of their own:
//   v op c  an Integer variable (TIntVarExpr) and a constant: `v + c`, `v - c`
//           and the six comparisons;
//   v op w  two Integer variables: `v + w`, `v - w` and the six comparisons.
// A variable's cell is read in place and a constant is held by value. Left
// and Right stay the operand nodes (for traversal and for the assignment
// forms that look at them). The folding of TAddIntExpr, TSubIntExpr and the
// Integer comparisons answers these nodes (MakeIntOperandForm); the
// comparison level leaves its nodes to the statements that hold them as
// conditions (SpecialiseCondition).
#pragma once

#include "zym/exec/data_exprs.h"
#include "zym/exec/op_exprs.h"

namespace zym {

#define ZYM_INT_VAR_CONST_OP(T, Base, Result, Evaluate)                                 \
  class T final : public Base {                                                         \
    ZYM_CLASS(T, Base)                                                                  \
   public:                                                                              \
    T(TzymProgram& prog, Ref<TTypedExpr> var, Ref<TTypedExpr> constant, int64_t value); \
    Result Evaluate(TzymExecution& exec) const override;                                \
    const int64_t Constant;                                                             \
                                                                                        \
   private:                                                                             \
    const TIntVarExpr* var_;                                                            \
  }

#define ZYM_INT_VAR_VAR_OP(T, Base, Result, Evaluate)               \
  class T final : public Base {                                     \
    ZYM_CLASS(T, Base)                                              \
   public:                                                          \
    T(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right); \
    Result Evaluate(TzymExecution& exec) const override;            \
                                                                    \
   private:                                                         \
    const TIntVarExpr* left_;                                       \
    const TIntVarExpr* right_;                                      \
  }

ZYM_INT_VAR_CONST_OP(TAddIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger);
ZYM_INT_VAR_CONST_OP(TSubIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger);
ZYM_INT_VAR_CONST_OP(TRelEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelNotEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelLessIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelLessEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelGreaterIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_CONST_OP(TRelGreaterEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);

ZYM_INT_VAR_VAR_OP(TAddIntVarVarExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger);
ZYM_INT_VAR_VAR_OP(TSubIntVarVarExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger);
ZYM_INT_VAR_VAR_OP(TRelEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_VAR_OP(TRelNotEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_VAR_OP(TRelLessIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_VAR_OP(TRelLessEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_VAR_OP(TRelGreaterIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);
ZYM_INT_VAR_VAR_OP(TRelGreaterEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean);

#undef ZYM_INT_VAR_CONST_OP
#undef ZYM_INT_VAR_VAR_OP

// The form of `op` (TAddIntExpr, TSubIntExpr or an Integer comparison) for
// its operand shape among the classes above; null for any other node or
// shape.
Ref<TTypedExpr> MakeIntOperandForm(TzymProgram& prog, TzymExecution& exec, const TBinaryOpExpr& op);

// A condition that is an Integer comparison takes its operand form.
void SpecialiseCondition(TzymProgram& prog, TzymExecution& exec, Ref<TTypedExpr>& cond);

// +1 for x + n, -1 for x - n (TAddIntExpr, TSubIntExpr and their operand
// forms), 0 for any other node.
int IntegerStepSign(const TExprBase& node) noexcept;

}  // namespace zym
