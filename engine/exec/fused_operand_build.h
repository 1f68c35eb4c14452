// The shape analysis and the instantiation switch shared by the files of
// the in-place operand forms (fused_*.cpp); nothing else includes it.
#pragma once

#include <type_traits>

#include "zym/exec/fused_operand_exprs.h"

namespace zym::fused {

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

// okObject: a field of an object held by a variable, without an element step.
enum TOperandKind : uint8_t { okNode, okConst, okFrame, okFrameStep, okRef, okRefStep, okObject };

struct TOperand {
  TOperandKind kind = okNode;
  double value = 0;
  int64_t intValue = 0;
  TCellPath path;
  const TTypedExpr* node = nullptr;
};

// How an operand of an operator of cell kind `kind` (Float or Integer) is
// read. Only constants and cells of that kind qualify: an operand of
// another kind keeps its node (and its conversion).
TOperand Classify(const Ref<TTypedExpr>& operand, TCellKind kind);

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
    case okObject: return Make<Node, Op>(prog, op, l, typename Rd::template Cell<TCellPath::cpObject, false>{r.path});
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
    case okObject:
      return WithRight<Node, Op, Rd>(prog, op, typename Rd::template Cell<TCellPath::cpObject, false>{l.path}, r);
  }
  return nullptr;
}

}  // namespace zym::fused
