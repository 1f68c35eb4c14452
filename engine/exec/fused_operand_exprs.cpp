#include "exec/fused_operand_exprs.h"

#include <type_traits>

#include "util/variant_arith.h"
#include "util/wrapping.h"

namespace zym {

namespace {

using fused::FCell;
using fused::FConst;
using fused::FNode;
using fused::ICell;
using fused::IConst;
using fused::INode;

// The readers of each operand kind for Float and for Integer operators.
struct FloatReaders {
  using Node = FNode;
  using Const = FConst;
  template <TCellPath::TRoot R, bool Step>
  using Cell = FCell<R, Step>;
};
struct IntReaders {
  using Node = INode;
  using Const = IConst;
  template <TCellPath::TRoot R, bool Step>
  using Cell = ICell<R, Step>;
};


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
  static double Apply(double l, double r) { return CheckedQuotient(l, r); }
};
// Integer arithmetic wraps; add and subtract read the left operand first,
// multiply the right one (as TMultIntExpr does).
struct OpIntAdd {
  static constexpr bool kRightFirst = false;
  static int64_t Apply(int64_t l, int64_t r) { return WrappingAdd(l, r); }
};
struct OpIntSub {
  static constexpr bool kRightFirst = false;
  static int64_t Apply(int64_t l, int64_t r) { return WrappingSub(l, r); }
};
struct OpIntMult {
  static constexpr bool kRightFirst = true;
  static int64_t Apply(int64_t l, int64_t r) { return WrappingMul(l, r); }
};
struct OpEqual {
  static bool Apply(double l, double r) { return l == r; }
};
struct OpNotEqual {
  static bool Apply(double l, double r) { return l != r; }
};
struct OpLess {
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
  TFusedFloatExpr(TzymProgram& prog, const TBinaryOpExpr& op, L l, R r)
      : TFloatBinOpExpr(prog, op.Left, op.Right), l_(l), r_(r) {
    Pos = op.Pos;
    SetExprType(op.ExprType());
  }
  double EvaluateFloat(TzymExecution& e) const override {
    const double a = l_.Read(e);
    const double b = r_.Read(e);
    return Op::Apply(a, b);
  }
  // The operands were folded before this form was chosen.
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }

 private:
  L l_;
  R r_;
};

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
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }

 private:
  L l_;
  R r_;
};

enum TOperandKind : uint8_t { okNode, okConst, okFrame, okFrameStep, okRef, okRefStep };

struct TOperand {
  TOperandKind kind = okNode;
  double value = 0;
  int64_t intValue = 0;
  TCellPath path;
  const TTypedExpr* node = nullptr;
};

bool IsDataNode(const TTypedExpr& e) { return e.Class().InheritsFrom(TDataExpr::StaticClass()); }

// How an operand of an operator of cell kind `kind` (Float or Integer) is
// read. Only constants and cells of that kind qualify: an operand of
// another kind keeps its node (and its conversion).
TOperand Classify(const Ref<TTypedExpr>& operand, TCellKind kind) {
  TOperand o;
  o.node = operand.get();
  if (!operand) return o;
  const TTypedExpr& n = *operand;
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
  if ((kind == ckFloat && IsExactly<TFloatVarExpr>(n)) || (kind == ckInteger && IsExactly<TIntVarExpr>(n))) {
    const auto& v = static_cast<const TVarExpr&>(n);
    o.kind = okFrame;
    o.path = TCellPath{TCellPath::cpFrame, v.Frame(), v.FrameOffset(), 0, nullptr};
    return o;
  }
  if (!IsDataNode(n) || CellKindOf(n.ExprType()) != kind) return o;
  // Fields, elements and by-reference parameters with a direct path; the
  // plain variable classes other than the typed ones never hold the kind.
  if (!IsExactly<TRecordExpr>(n) && !IsExactly<TStaticArrayExpr>(n) && !IsExactly<TVarParamExpr>(n) &&
      !IsExactly<TConstParamExpr>(n))
    return o;
  TCellPath p;
  if (!CellPathOf(static_cast<const TDataExpr&>(n), p)) return o;
  o.path = p;
  if (p.root == TCellPath::cpFrame)
    o.kind = p.step ? okFrameStep : okFrame;
  else if (p.root == TCellPath::cpRef)
    o.kind = p.step ? okRefStep : okRef;
  return o;
}

template <template <class, class, class> class Node, class Op, class L, class R>
Ref<TTypedExpr> Make(TzymProgram& prog, const TBinaryOpExpr& op, const L& l, const R& r) {
  return MakeRef<Node<Op, L, R>>(prog, op, l, r);
}

template <template <class, class, class> class Node, class Op, class Rd, class L>
Ref<TTypedExpr> WithRight(TzymProgram& prog, const TBinaryOpExpr& op, const L& l, const TOperand& r) {
  using C = typename Rd::Const;
  switch (r.kind) {
    case okNode: return Make<Node, Op>(prog, op, l, typename Rd::Node{r.node});
    case okConst:
      if constexpr (std::is_same_v<C, FConst>)
        return Make<Node, Op>(prog, op, l, C{r.value});
      else
        return Make<Node, Op>(prog, op, l, C{r.intValue});
    case okFrame: return Make<Node, Op>(prog, op, l, typename Rd::template Cell<TCellPath::cpFrame, false>{r.path});
    case okFrameStep: return Make<Node, Op>(prog, op, l, typename Rd::template Cell<TCellPath::cpFrame, true>{r.path});
    case okRef: return Make<Node, Op>(prog, op, l, typename Rd::template Cell<TCellPath::cpRef, false>{r.path});
    case okRefStep: return Make<Node, Op>(prog, op, l, typename Rd::template Cell<TCellPath::cpRef, true>{r.path});
  }
  return nullptr;
}

template <template <class, class, class> class Node, class Op, class Rd>
Ref<TTypedExpr> Combine(TzymProgram& prog, const TBinaryOpExpr& op, const TOperand& l, const TOperand& r) {
  using C = typename Rd::Const;
  switch (l.kind) {
    case okNode: return WithRight<Node, Op, Rd>(prog, op, typename Rd::Node{l.node}, r);
    case okConst:
      if constexpr (std::is_same_v<C, FConst>)
        return WithRight<Node, Op, Rd>(prog, op, C{l.value}, r);
      else
        return WithRight<Node, Op, Rd>(prog, op, C{l.intValue}, r);
    case okFrame:
      return WithRight<Node, Op, Rd>(prog, op, typename Rd::template Cell<TCellPath::cpFrame, false>{l.path}, r);
    case okFrameStep:
      return WithRight<Node, Op, Rd>(prog, op, typename Rd::template Cell<TCellPath::cpFrame, true>{l.path}, r);
    case okRef:
      return WithRight<Node, Op, Rd>(prog, op, typename Rd::template Cell<TCellPath::cpRef, false>{l.path}, r);
    case okRefStep:
      return WithRight<Node, Op, Rd>(prog, op, typename Rd::template Cell<TCellPath::cpRef, true>{l.path}, r);
  }
  return nullptr;
}

template <template <class, class, class> class Node, class Op>
Ref<TTypedExpr> Build(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (!op.Left || !op.Right) return nullptr;
  const TOperand l = Classify(op.Left, ckFloat);
  const TOperand r = Classify(op.Right, ckFloat);
  if (l.kind == okNode && r.kind == okNode) return nullptr;
  return Combine<Node, Op, FloatReaders>(prog, op, l, r);
}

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

}  // namespace

Ref<TTypedExpr> MakeFloatOperandForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (IsExactly<TAddFloatExpr>(op)) return Build<TFusedFloatExpr, OpAdd>(prog, op);
  if (IsExactly<TSubFloatExpr>(op)) return Build<TFusedFloatExpr, OpSub>(prog, op);
  if (IsExactly<TMultFloatExpr>(op)) return Build<TFusedFloatExpr, OpMult>(prog, op);
  if (IsExactly<TDivideExpr>(op)) return Build<TFusedFloatExpr, OpDivide>(prog, op);
  return nullptr;
}

Ref<TTypedExpr> MakeIntFusedForm(TzymProgram& prog, const TBinaryOpExpr& op) {
  if (IsExactly<TAddIntExpr>(op)) return BuildInt<OpIntAdd>(prog, op);
  if (IsExactly<TSubIntExpr>(op)) return BuildInt<OpIntSub>(prog, op);
  if (IsExactly<TMultIntExpr>(op)) return BuildInt<OpIntMult>(prog, op);
  return nullptr;
}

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
