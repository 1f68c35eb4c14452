/*
 * Replaces Float operators by nodes whose operand access is fixed at compile time. The two Make
 * functions at the end map the exact class of an operator node to an operation. Build then
 * classifies both operands, and Build and WithRight turn those run-time kinds into template
 * arguments for one concrete node class. A null answer means that no such form applies.
 */
#include "exec/float_operand_exprs.h"

#include "util/variant_arith.h"

namespace zym {

namespace {

using fused::FCell;
using fused::FConst;
using fused::FNode;

// The operations, with the same fault checks as the plain nodes.
struct OpAdd {
  static double Apply(double l, double r) { return CheckedFloat(l + r, l, r); }
};
struct OpSub {
  static double Apply(double l, double r) { return CheckedFloat(l - r, l, r); }
};
struct OpMult {
  static double Apply(double l, double r) { return CheckedFloat(l * r, l, r); }
};
struct OpDivide {
  // The operands go in undivided, unlike the three operations above, which compute first and check
  // the result.
  static double Apply(double l, double r) { return CheckedQuotient(l, r); }
};
struct OpEqual {
  // Plain IEEE comparison without tolerance: 0.1 + 0.2 does not equal 0.3, and a NaN is unequal
  // even to itself.
  static bool Apply(double l, double r) { return l == r; }
};
struct OpNotEqual {
  static bool Apply(double l, double r) { return l != r; }
};
struct OpLess {
  // With a NaN on either side all four ordered comparisons are false, so greater-or-equal must not
  // be rewritten as the negation of less.
  static bool Apply(double l, double r) { return l < r; }
};
struct OpLessEqual {
  static bool Apply(double l, double r) { return l <= r; }
};
struct OpGreater {
  static bool Apply(double l, double r) { return l > r; }
};
struct OpGreaterEqual {
  static bool Apply(double l, double r) { return l >= r; }
};

// Arithmetic: the instantiations report the class of their base, like the
// cell-access instantiations of data_exprs.h.
template <class Op, class L, class R>
class TFusedFloatExpr final : public TFloatBinOpExpr {
 public:
  // The base receives the operands of op as well as the readers. Its references keep alive the
  // nodes that a reader may hold as a raw pointer. The readers do not follow a later change of
  // Left or Right.
  TFusedFloatExpr(TzymProgram& prog, const TBinaryOpExpr& op, L l, R r)
      : TFloatBinOpExpr(prog, op.Left, op.Right), l_(l), r_(r) {
    // Position and type are copied by hand, so the new node answers for the same source place and
    // result type as the operator it stands in for.
    Pos = op.Pos;
    SetExprType(op.ExprType());
  }
  double EvaluateFloat(TzymExecution& e) const override {
    // Two separate statements fix the order left, then right, which C++ leaves open for function
    // arguments. In x + f(), where f changes x, the old x is added.
    const double a = l_.Read(e);
    const double b = r_.Read(e);
    return Op::Apply(a, b);
  }
  // The operands were folded before this form was chosen.
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }

 private:
  // Held by value with their concrete types, so each Read call is bound at compile time.
  L l_;
  R r_;
};

// The comparison twin: operands are still read as double, but the result is a Boolean, hence the
// other base class and EvaluateBoolean.
template <class Op, class L, class R>
class TFusedFloatCompareExpr final : public TBooleanBinOpExpr {
 public:
  TFusedFloatCompareExpr(TzymProgram& prog, const TBinaryOpExpr& op, L l, R r)
      : TBooleanBinOpExpr(prog, op.Left, op.Right), l_(l), r_(r) {
    Pos = op.Pos;
    SetExprType(op.ExprType());
  }
  bool EvaluateBoolean(TzymExecution& e) const override {
    const double a = l_.Read(e);
    const double b = r_.Read(e);
    return Op::Apply(a, b);
  }
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }

 private:
  L l_;
  R r_;
};

// okNode is the fallback for an operand without a direct form. Each kind needs its case in both
// WithRight and Build; a kind missing there ends in their null return.
enum TOperandKind : uint8_t { okNode, okConst, okFrame, okFrameStep, okRef, okRefStep };

// The kind decides which member counts: value for okConst, path for the four cell kinds, node for
// okNode.
struct TOperand {
  TOperandKind kind = okNode;
  double value = 0;
  TCellPath path;
  const TTypedExpr* node = nullptr;
};

// Accepts descendants too, unlike the IsExactly tests, and so justifies the cast to TDataExpr in
// Classify.
bool IsDataNode(const TTypedExpr& e) { return e.Class().InheritsFrom(TDataExpr::StaticClass()); }

// How an operand of Float arithmetic is read. Only Float constants and
// Float cells qualify: an Integer operand keeps its node (and its
// conversion).
TOperand Classify(const Ref<TTypedExpr>& operand) {
  TOperand o;
  o.node = operand.get();
  // A null operand comes back as okNode with a null node, which Build rejects before making a
  // reader from it.
  if (!operand) return o;
  const TTypedExpr& n = *operand;
  // The class must match exactly, since a descendant could evaluate to something other than the
  // stored Value.
  if (IsExactly<TConstFloatExpr>(n)) {
    o.kind = okConst;
    o.value = static_cast<const TConstFloatExpr&>(n).Value;
    return o;
  }
  if (IsExactly<TFloatVarExpr>(n)) {
    const auto& v = static_cast<const TFloatVarExpr&>(n);
    o.kind = okFrame;
    o.path = TCellPath{TCellPath::cpFrame, v.Frame(), v.FrameOffset(), 0, nullptr};
    return o;
  }
  if (!IsDataNode(n) || CellKindOf(n.ExprType()) != ckFloat) return o;
  // Fields, elements and by-reference parameters with a direct path; the
  // plain variable classes other than TFloatVarExpr never hold a Float.
  if (!IsExactly<TRecordExpr>(n) && !IsExactly<TStaticArrayExpr>(n) && !IsExactly<TVarParamExpr>(n) &&
      !IsExactly<TConstParamExpr>(n))
    return o;
  TCellPath p;
  // Without a direct path the operand stays okNode and is read through its node.
  if (!CellPathOf(static_cast<const TDataExpr&>(n), p)) return o;
  o.path = p;
  // Any other root leaves the kind at okNode, and the path just stored is then ignored.
  if (p.root == TCellPath::cpFrame)
    o.kind = p.step ? okFrameStep : okFrame;
  else if (p.root == TCellPath::cpRef)
    o.kind = p.step ? okRefStep : okRef;
  return o;
}

// Node selects the family, arithmetic or comparison, so both share the dispatch below.
template <template <class, class, class> class Node, class Op, class L, class R>
Ref<TTypedExpr> Make(TzymProgram& prog, const TBinaryOpExpr& op, const L& l, const R& r) {
  return MakeRef<Node<Op, L, R>>(prog, op, l, r);
}

// The left reader is already a type here; this switch adds the right one. Six kinds on each side
// give 6 * 6 = 36 node classes per operation, and a seventh kind would make it 49.
template <template <class, class, class> class Node, class Op, class L>
Ref<TTypedExpr> WithRight(TzymProgram& prog, const TBinaryOpExpr& op, const L& l, const TOperand& r) {
  switch (r.kind) {
    case okNode: return Make<Node, Op>(prog, op, l, FNode{r.node});
    case okConst: return Make<Node, Op>(prog, op, l, FConst{r.value});
    case okFrame: return Make<Node, Op>(prog, op, l, FCell<TCellPath::cpFrame, false>{r.path});
    case okFrameStep: return Make<Node, Op>(prog, op, l, FCell<TCellPath::cpFrame, true>{r.path});
    case okRef: return Make<Node, Op>(prog, op, l, FCell<TCellPath::cpRef, false>{r.path});
    case okRefStep: return Make<Node, Op>(prog, op, l, FCell<TCellPath::cpRef, true>{r.path});
  }
  return nullptr;
}

// For x * 2.0 with x a Float variable, the left is okFrame and the right okConst, which gives
// TFusedFloatExpr with OpMult, a stepless frame cell and a constant.
template <template <class, class, class> class Node, class Op>
Ref<TTypedExpr> Build(TzymProgram& prog, const TBinaryOpExpr& op) {
  const TOperand l = Classify(op.Left);
  const TOperand r = Classify(op.Right);
  // With two okNode operands no access would become more direct, so no form is built; one direct
  // operand is enough.
  if (!op.Left || !op.Right || (l.kind == okNode && r.kind == okNode)) return nullptr;
  switch (l.kind) {
    case okNode: return WithRight<Node, Op>(prog, op, FNode{l.node}, r);
    case okConst: return WithRight<Node, Op>(prog, op, FConst{l.value}, r);
    case okFrame: return WithRight<Node, Op>(prog, op, FCell<TCellPath::cpFrame, false>{l.path}, r);
    case okFrameStep: return WithRight<Node, Op>(prog, op, FCell<TCellPath::cpFrame, true>{l.path}, r);
    case okRef: return WithRight<Node, Op>(prog, op, FCell<TCellPath::cpRef, false>{l.path}, r);
    case okRefStep: return WithRight<Node, Op>(prog, op, FCell<TCellPath::cpRef, true>{l.path}, r);
  }
  return nullptr;
}

}  // namespace

// Exact tests also keep a form from being built twice: a fused node reports its base class, which
// is none of these four. The operator passed in is left untouched.
Ref<TTypedExpr> MakeFloatOperandForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (IsExactly<TAddFloatExpr>(op)) return Build<TFusedFloatExpr, OpAdd>(prog, op);
  if (IsExactly<TSubFloatExpr>(op)) return Build<TFusedFloatExpr, OpSub>(prog, op);
  if (IsExactly<TMultFloatExpr>(op)) return Build<TFusedFloatExpr, OpMult>(prog, op);
  if (IsExactly<TDivideExpr>(op)) return Build<TFusedFloatExpr, OpDivide>(prog, op);
  return nullptr;
}

// Each relation has its own operation and the operands are never swapped, so the left one is still
// read first for greater-than.
Ref<TTypedExpr> MakeFloatCompareForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (IsExactly<TRelEqualFloatExpr>(op)) return Build<TFusedFloatCompareExpr, OpEqual>(prog, op);
  if (IsExactly<TRelNotEqualFloatExpr>(op)) return Build<TFusedFloatCompareExpr, OpNotEqual>(prog, op);
  if (IsExactly<TRelLessFloatExpr>(op)) return Build<TFusedFloatCompareExpr, OpLess>(prog, op);
  if (IsExactly<TRelLessEqualFloatExpr>(op)) return Build<TFusedFloatCompareExpr, OpLessEqual>(prog, op);
  if (IsExactly<TRelGreaterFloatExpr>(op)) return Build<TFusedFloatCompareExpr, OpGreater>(prog, op);
  if (IsExactly<TRelGreaterEqualFloatExpr>(op)) return Build<TFusedFloatCompareExpr, OpGreaterEqual>(prog, op);
  return nullptr;
}

}  // namespace zym
