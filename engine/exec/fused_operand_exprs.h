// Float and Integer operators whose operands are read in place. An operand
// that is a constant, a variable, or a field or element reached through a
// direct cell path (data_exprs.h), of the operator's own kind, is read
// inside the operator's evaluation, with no call of its own; any other
// operand stays a node.
//
// The folding of TAddFloatExpr, TSubFloatExpr, TMultFloatExpr and
// TDivideExpr answers these forms (MakeFloatOperandForm), and so does the
// folding of TAddIntExpr, TSubIntExpr and TMultIntExpr for the shapes the
// variable forms of var_op_exprs.h do not cover (MakeIntFusedForm); Float
// comparisons get theirs where they are conditions (SpecialiseCondition).
// Left and Right
// stay the operand nodes, for traversal and for the debugger; they also own
// what the in-place readers point at (an element's index node).
//
// Every form reads and raises exactly as its operand nodes would: the same
// order (left first), the same bound checks at the element node's position,
// the same cell-kind assertion.
#pragma once

#include "zym/exec/data_exprs.h"
#include "zym/exec/op_exprs.h"

namespace zym {

// An object field operand reads the object's cell and checks the object
// (nil, destroyed) as the field node does, raising at its position.
//
// The in-place form of a Float arithmetic node (add, subtract, multiply,
// divide) when at least one operand can be read in place; null otherwise.
Ref<TTypedExpr> MakeFloatOperandForm(TzymProgram& prog, const TBinaryOpExpr& op);

// The in-place form of a Float comparison, under the same condition.
Ref<TTypedExpr> MakeFloatCompareForm(TzymProgram& prog, const TBinaryOpExpr& op);

// The in-place form of Integer add, subtract or multiply; null when an
// operand is an Integer variable on the left (the variable forms and the
// in-place updates x := x + n look for those) or when neither operand can
// be read in place.
Ref<TTypedExpr> MakeIntFusedForm(TzymProgram& prog, const TBinaryOpExpr& op);

namespace fused {

// The operand readers. Each is a small value held by the fused node.
struct FNode {
  const TTypedExpr* node;
  [[gnu::always_inline]] double Read(TzymExecution& e) const { return node->EvaluateFloat(e); }
};

struct FConst {
  double value;
  [[gnu::always_inline]] double Read(TzymExecution&) const { return value; }
};

// A Float cell at the end of a direct path.
template <TCellPath::TRoot R, bool Step>
struct FCell {
  TCellPath path;
  [[gnu::always_inline]] double Read(TzymExecution& e) const { return PathPtr<R, Step>(path, e).p->FloatRef(); }
};

struct INode {
  const TTypedExpr* node;
  [[gnu::always_inline]] int64_t Read(TzymExecution& e) const { return node->EvaluateInteger(e); }
};

struct IConst {
  int64_t value;
  [[gnu::always_inline]] int64_t Read(TzymExecution&) const { return value; }
};

template <TCellPath::TRoot R, bool Step>
struct ICell {
  TCellPath path;
  [[gnu::always_inline]] int64_t Read(TzymExecution& e) const { return PathPtr<R, Step>(path, e).p->IntRef(); }
};

}  // namespace fused

}  // namespace zym
