// Float comparisons with operands read in place. One instantiation per
// operand shape; the comparison itself is a field of the node, so that the
// six operators do not multiply the classes.
#include "zym/exec/fused_operand_build.h"

namespace zym {

namespace {

using namespace fused;

// The order of these values is tied to the literal in FusedOperator, which they index: coLess is 2
// and picks '<', coGreaterEqual is 5 and picks 'g'.
enum TCompareOp : uint8_t { coEqual, coNotEqual, coLess, coLessEqual, coGreater, coGreaterEqual };

// Any class not tested here ends as coGreaterEqual, so the caller must let in only the six
// comparison classes.
TCompareOp CompareOpOf(const TBinaryOpExpr& op) {
  if (IsExactly<TRelEqualFloatExpr>(op)) return coEqual;
  if (IsExactly<TRelNotEqualFloatExpr>(op)) return coNotEqual;
  if (IsExactly<TRelLessFloatExpr>(op)) return coLess;
  if (IsExactly<TRelLessEqualFloatExpr>(op)) return coLessEqual;
  if (IsExactly<TRelGreaterFloatExpr>(op)) return coGreater;
  return coGreaterEqual;
}

// The Op parameter only fits the shared instantiation switch.
struct OpCompare {};

template <class Op, class L, class R>
class TFusedFloatCompareExpr final : public TBooleanBinOpExpr {
 public:
  TFusedFloatCompareExpr(TzymProgram& prog, const TBinaryOpExpr& op, L l, R r)
      : TBooleanBinOpExpr(prog, op.Left, op.Right), l_(l), r_(r), op_(CompareOpOf(op)) {
    Pos = op.Pos;
    SetExprType(op.ExprType());
  }
  bool EvaluateBoolean(TzymExecution& e) const override {
    const double a = l_.Read(e);
    const double b = r_.Read(e);
    // With a NaN operand only coNotEqual answers true; the other five cases answer false.
    switch (op_) {
      case coEqual: return a == b;
      case coNotEqual: return a != b;
      case coLess: return a < b;
      case coLessEqual: return a <= b;
      case coGreater: return a > b;
      default: return a >= b;
    }
  }
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }
  char16_t FusedOperator() const override { return u"=#<l>g"[op_]; }

 private:
  L l_;
  R r_;
  TCompareOp op_;
};

}  // namespace

Ref<TTypedExpr> MakeFloatCompareForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  // This list is what makes the final fallback in CompareOpOf correct: a seventh class let through
  // here would be evaluated as greater-or-equal.
  if (!IsExactly<TRelEqualFloatExpr>(op) && !IsExactly<TRelNotEqualFloatExpr>(op) &&
      !IsExactly<TRelLessFloatExpr>(op) && !IsExactly<TRelLessEqualFloatExpr>(op) &&
      !IsExactly<TRelGreaterFloatExpr>(op) && !IsExactly<TRelGreaterEqualFloatExpr>(op))
    return nullptr;
  if (!op.Left || !op.Right) return nullptr;
  const TOperand l = Classify(op.Left, ckFloat);
  const TOperand r = Classify(op.Right, ckFloat);
  // One in-place operand is enough. For 1.0 < x, with x a Float variable, l is okConst and r is
  // okFrame, so Combine picks FConst and the stepless frame FCell as readers.
  if (l.kind == okNode && r.kind == okNode) return nullptr;
  return Combine<TFusedFloatCompareExpr, OpCompare, FloatReaders>(prog, op, l, r);
}

}  // namespace zym
