// Float arithmetic with operands read in place, and the shape analysis.
#include "zym/exec/fused_operand_build.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/util/variant_arith.h"

namespace zym {

namespace fused {

namespace {

bool IsDataNode(const TTypedExpr& e) { return e.Class().InheritsFrom(TDataExpr::StaticClass()); }

}  // namespace

// The result starts as okNode with the node set, so each early return means "call the operand's
// node". A null operand also comes back as okNode, but with a null node that no reader may use;
// the Make functions therefore test Left and Right before calling this.
TOperand Classify(const Ref<TTypedExpr>& operand, TCellKind kind) {
  TOperand o;
  o.node = operand.get();
  if (!operand) return o;
  const TTypedExpr& n = *operand;
  // The constant must be of the operator's own kind: an Integer constant under a Float operator
  // fails both constant tests and is read through its node's EvaluateFloat.
  if (kind == ckFloat && IsExactly<TConstFloatExpr>(n)) {
    o.kind = okConst;
    o.value = static_cast<const TConstFloatExpr&>(n).Value;
    return o;
  }
  if (kind == ckInteger && IsExactly<TConstIntExpr>(n)) {
    o.kind = okConst;
    o.intValue = static_cast<const TConstIntExpr&>(n).Value;
    return o;
  }
  // A typed variable needs no path analysis: its frame and offset give the whole path, with no
  // step.
  if ((kind == ckFloat && IsExactly<TFloatVarExpr>(n)) || (kind == ckInteger && IsExactly<TIntVarExpr>(n))) {
    const auto& v = static_cast<const TVarExpr&>(n);
    o.kind = okFrame;
    o.path = TCellPath{TCellPath::cpFrame, v.Frame(), v.FrameOffset(), 0, nullptr};
    return o;
  }
  // The cell readers take FloatRef or IntRef directly, without converting, so a cell of another
  // kind has to stay a node. The data node test also backs the cast to TDataExpr below.
  if (!IsDataNode(n) || CellKindOf(n.ExprType()) != kind) return o;
  // Fields, elements and by-reference parameters with a direct path; the
  // plain variable classes other than the typed ones never hold the kind.
  if (!IsExactly<TRecordExpr>(n) && !IsExactly<TStaticArrayExpr>(n) && !IsExactly<TVarParamExpr>(n) &&
      !IsExactly<TConstParamExpr>(n) && !IsExactly<TFieldExpr>(n) && !IsExactly<TReadOnlyFieldExpr>(n))
    return o;
  TCellPath p;
  if (!CellPathOf(static_cast<const TDataExpr&>(n), p)) return o;
  // The path is stored before its root is judged. An object root with a step matches no branch
  // below, so kind stays okNode, and Combine then uses the node and ignores the path.
  o.path = p;
  if (p.root == TCellPath::cpFrame)
    o.kind = p.step ? okFrameStep : okFrame;
  else if (p.root == TCellPath::cpRef)
    o.kind = p.step ? okRefStep : okRef;
  else if (p.root == TCellPath::cpObject && !p.step)
    o.kind = okObject;
  return o;
}

}  // namespace fused

namespace {

using namespace fused;

// The operations, with the same fault checks as the plain nodes.
struct OpAdd {
  static constexpr char16_t kSymbol = u'+';
  static double Apply(double l, double r) { return CheckedFloat(l + r, l, r); }
};
struct OpSub {
  static constexpr char16_t kSymbol = u'-';
  static double Apply(double l, double r) { return CheckedFloat(l - r, l, r); }
};
struct OpMult {
  static constexpr char16_t kSymbol = u'*';
  static double Apply(double l, double r) { return CheckedFloat(l * r, l, r); }
};
// Unlike the other three operations, this one passes on the bare operands, so the division itself
// happens inside CheckedQuotient.
struct OpDivide {
  static constexpr char16_t kSymbol = u'/';
  static double Apply(double l, double r) { return CheckedQuotient(l, r); }
};

// Arithmetic: the instantiations report the class of their base, like the
// cell-access instantiations of data_exprs.h.
template <class Op, class L, class R>
class TFusedFloatExpr final : public TFloatBinOpExpr {
 public:
  TFusedFloatExpr(TzymProgram& prog, const TBinaryOpExpr& op, L l, R r)
      : TFloatBinOpExpr(prog, op.Left, op.Right), l_(l), r_(r) {
    Pos = op.Pos;
    SetExprType(op.ExprType());
  }
  double EvaluateFloat(TzymExecution& e) const override {
    // The two locals fix the order, left before right. Reads written as arguments of Apply would
    // run in an unspecified order, and either read may raise.
    const double a = l_.Read(e);
    const double b = r_.Read(e);
    return Op::Apply(a, b);
  }
  // The operands were folded before this form was chosen.
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }
  char16_t FusedOperator() const override { return Op::kSymbol; }

 private:
  L l_;
  R r_;
};

template <template <class, class, class> class Node, class Op>
Ref<TTypedExpr> Build(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (!op.Left || !op.Right) return nullptr;
  const TOperand l = Classify(op.Left, ckFloat);
  const TOperand r = Classify(op.Right, ckFloat);
  // Only two node operands are turned away; two constants still get a form here. For x * 2.0, with
  // x a Float variable, l is okFrame and r is okConst with value 2.0.
  if (l.kind == okNode && r.kind == okNode) return nullptr;
  return Combine<Node, Op, FloatReaders>(prog, op, l, r);
}

}  // namespace

// The tests are for the exact class, so a node of a derived class gets null, just like an operator
// of another kind.
Ref<TTypedExpr> MakeFloatOperandForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (IsExactly<TAddFloatExpr>(op)) return Build<TFusedFloatExpr, OpAdd>(prog, op);
  if (IsExactly<TSubFloatExpr>(op)) return Build<TFusedFloatExpr, OpSub>(prog, op);
  if (IsExactly<TMultFloatExpr>(op)) return Build<TFusedFloatExpr, OpMult>(prog, op);
  if (IsExactly<TDivideExpr>(op)) return Build<TFusedFloatExpr, OpDivide>(prog, op);
  return nullptr;
}

}  // namespace zym
