// Integer add, subtract and multiply with operands read in place, and div
// and mod by a constant.
#include "zym/exec/fused_operand_build.h"
#include "zym/util/wrapping.h"

namespace zym {

namespace {

using namespace fused;

// Integer arithmetic wraps; add and subtract read the left operand first,
// multiply the right one (as TMultIntExpr does).
struct OpIntAdd {
  static constexpr char16_t kSymbol = u'+';
  static constexpr bool kRightFirst = false;
  static int64_t Apply(int64_t l, int64_t r) { return WrappingAdd(l, r); }
};
struct OpIntSub {
  static constexpr char16_t kSymbol = u'-';
  static constexpr bool kRightFirst = false;
  static int64_t Apply(int64_t l, int64_t r) { return WrappingSub(l, r); }
};
struct OpIntMult {
  static constexpr char16_t kSymbol = u'*';
  static constexpr bool kRightFirst = true;
  static int64_t Apply(int64_t l, int64_t r) { return WrappingMul(l, r); }
};

// Div and mod by a constant other than 0 and -1: neither the division by
// zero nor the one overflowing quotient can occur.
struct OpIntDivConst {
  static constexpr char16_t kSymbol = u'd';
  static constexpr bool kRightFirst = true;
  static int64_t Apply(int64_t l, int64_t r) { return l / r; }
};
struct OpIntModConst {
  static constexpr char16_t kSymbol = u'm';
  static constexpr bool kRightFirst = true;
  static int64_t Apply(int64_t l, int64_t r) { return l % r; }
};

template <class Op, class L, class R>
class TFusedIntExpr final : public TIntegerBinOpExpr {
 public:
  TFusedIntExpr(TzymProgram& prog, const TBinaryOpExpr& op, L l, R r)
      : TIntegerBinOpExpr(prog, op.Left, op.Right), l_(l), r_(r) {
    Pos = op.Pos;
    SetExprType(op.ExprType());
  }
  int64_t EvaluateInteger(TzymExecution& e) const override {
    if constexpr (Op::kRightFirst) {
      const int64_t b = r_.Read(e);
      return Op::Apply(l_.Read(e), b);
    } else {
      const int64_t a = l_.Read(e);
      return Op::Apply(a, r_.Read(e));
    }
  }
  double EvaluateFloat(TzymExecution& e) const override { return double(TFusedIntExpr::EvaluateInteger(e)); }
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }
  char16_t FusedOperator() const override { return Op::kSymbol; }

 private:
  L l_;
  R r_;
};

template <class Op>
Ref<TTypedExpr> BuildInt(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (!op.Left || !op.Right || IsExactly<TIntVarExpr>(*op.Left)) return nullptr;
  const TOperand l = Classify(op.Left, ckInteger);
  const TOperand r = Classify(op.Right, ckInteger);
  if (l.kind == okNode && r.kind == okNode) return nullptr;
  // Two constants fold; this form is only for what is left.
  if (l.kind == okConst && r.kind == okConst) return nullptr;
  return Combine<TFusedIntExpr, Op, IntReaders>(prog, op, l, r);
}

template <class Op>
Ref<TTypedExpr> BuildByConstant(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (!op.Left || !op.Right) return nullptr;
  const TOperand r = Classify(op.Right, ckInteger);
  if (r.kind != okConst || r.intValue == 0 || r.intValue == -1) return nullptr;
  const TOperand l = Classify(op.Left, ckInteger);
  if (l.kind == okConst) return nullptr;
  return Combine<TFusedIntExpr, Op, IntReaders>(prog, op, l, r);
}

}  // namespace

Ref<TTypedExpr> MakeIntFusedForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (IsExactly<TAddIntExpr>(op)) return BuildInt<OpIntAdd>(prog, op);
  if (IsExactly<TSubIntExpr>(op)) return BuildInt<OpIntSub>(prog, op);
  if (IsExactly<TMultIntExpr>(op)) return BuildInt<OpIntMult>(prog, op);
  if (IsExactly<TDivExpr>(op)) return BuildByConstant<OpIntDivConst>(prog, op);
  if (IsExactly<TModExpr>(op)) return BuildByConstant<OpIntModConst>(prog, op);
  return nullptr;
}

}  // namespace zym
