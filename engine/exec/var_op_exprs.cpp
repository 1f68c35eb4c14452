/*
 * Replaces Integer additions, subtractions and comparisons over plain Integer variables with nodes
 * that read the variables' cells directly, and takes such nodes apart into flat records that can
 * be used without a call of the node. MakeIntOperandForm classifies a generic node and builds its
 * variable-constant or variable-variable form; SpecialiseCondition puts that form in place of a
 * condition and otherwise tries a float one. The two Prepare methods recognise comparisons and
 * sums only in the specialised classes, so specialising has to come first. Recognition goes by
 * exact class, so a new node class stays unknown until it is added to the lists here.
 */
#include "zym/exec/var_op_exprs.h"

#include "zym/exec/constants.h"
#include "zym/exec/fused_operand_exprs.h"
#include "zym/exec/int_condition.h"
#include "zym/exec/static_int.h"
#include "zym/util/wrapping.h"

namespace zym {

namespace {

// Checks the operand a specialised node is about to read directly. The pointer is borrowed: the
// node's own Left or Right reference keeps the variable alive.
const TIntVarExpr* IntVar(const Ref<TTypedExpr>& node) {
  ZYM_ASSERT(node && IsExactly<TIntVarExpr>(*node), "zymExprs");
  return static_cast<const TIntVarExpr*>(node.get());
}

}  // namespace

// Defines constructor and evaluator of a variable-constant node. EXPR is written in terms of `v`,
// the variable, and `c`, the constant. var_ is taken from Left, not from the parameter `var`,
// which has already been moved into the base. The constant's node stays in the tree as Right, but
// evaluation uses only the copied value.
#define ZYM_INT_VAR_CONST_BODY(T, Base, Result, Evaluate, EXPR)                             \
  T::T(TzymProgram& prog, Ref<TTypedExpr> var, Ref<TTypedExpr> constant, int64_t value)     \
      : Base(prog, std::move(var), std::move(constant)), Constant(value), var_(IntVar(Left)) {} \
  Result T::Evaluate(TzymExecution& exec) const {                                           \
    const int64_t v = var_->Cell(exec).IntRef();                                            \
    const int64_t c = Constant;                                                             \
    return EXPR;                                                                            \
  }

// The same for two variables. `c` is now the right variable's value, so both macros take the same
// expressions. Both cells are read anew at each evaluation.
#define ZYM_INT_VAR_VAR_BODY(T, Base, Result, Evaluate, EXPR)                  \
  T::T(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)         \
      : Base(prog, std::move(left), std::move(right)), left_(IntVar(Left)), right_(IntVar(Right)) {} \
  Result T::Evaluate(TzymExecution& exec) const {                              \
    const int64_t v = left_->Cell(exec).IntRef();                              \
    const int64_t c = right_->Cell(exec).IntRef();                             \
    return EXPR;                                                               \
  }

ZYM_INT_VAR_CONST_BODY(TAddIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger, WrappingAdd(v, c))
ZYM_INT_VAR_CONST_BODY(TSubIntVarConstExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger, WrappingSub(v, c))
ZYM_INT_VAR_CONST_BODY(TRelEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v == c)
ZYM_INT_VAR_CONST_BODY(TRelNotEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v != c)
ZYM_INT_VAR_CONST_BODY(TRelLessIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v < c)
ZYM_INT_VAR_CONST_BODY(TRelLessEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v <= c)
ZYM_INT_VAR_CONST_BODY(TRelGreaterIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v > c)
ZYM_INT_VAR_CONST_BODY(TRelGreaterEqualIntVarConstExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v >= c)

ZYM_INT_VAR_VAR_BODY(TAddIntVarVarExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger, WrappingAdd(v, c))
ZYM_INT_VAR_VAR_BODY(TSubIntVarVarExpr, TIntegerBinOpExpr, int64_t, EvaluateInteger, WrappingSub(v, c))
ZYM_INT_VAR_VAR_BODY(TRelEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v == c)
ZYM_INT_VAR_VAR_BODY(TRelNotEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v != c)
ZYM_INT_VAR_VAR_BODY(TRelLessIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v < c)
ZYM_INT_VAR_VAR_BODY(TRelLessEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v <= c)
ZYM_INT_VAR_VAR_BODY(TRelGreaterIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v > c)
ZYM_INT_VAR_VAR_BODY(TRelGreaterEqualIntVarVarExpr, TBooleanBinOpExpr, bool, EvaluateBoolean, v >= c)

#undef ZYM_INT_VAR_CONST_BODY
#undef ZYM_INT_VAR_VAR_BODY

namespace {

// Joins the generic node classes to the two switches below, which build the specialised ones.
// ioNone marks an operator that has no such form.
enum TIntOp { ioNone, ioAdd, ioSub, ioEqual, ioNotEqual, ioLess, ioLessEqual, ioGreater, ioGreaterEqual };

// The tests ask for the exact class, so a node that is already specialised gives ioNone and is not
// built a second time.
TIntOp IntOpOf(const TBinaryOpExpr& op) {
  if (IsExactly<TAddIntExpr>(op)) return ioAdd;
  if (IsExactly<TSubIntExpr>(op)) return ioSub;
  if (IsExactly<TRelEqualIntExpr>(op)) return ioEqual;
  if (IsExactly<TRelNotEqualIntExpr>(op)) return ioNotEqual;
  if (IsExactly<TRelLessIntExpr>(op)) return ioLess;
  if (IsExactly<TRelLessEqualIntExpr>(op)) return ioLessEqual;
  if (IsExactly<TRelGreaterIntExpr>(op)) return ioGreater;
  if (IsExactly<TRelGreaterEqualIntExpr>(op)) return ioGreaterEqual;
  return ioNone;
}

template <class T>
Ref<TTypedExpr> WithConstant(TzymProgram& prog, const TBinaryOpExpr& op, int64_t value) {
  // Left and Right are copied as references, so the new node shares its operands with `op`, which
  // stays intact.
  return MakeRef<T>(prog, op.Left, op.Right, value);
}

template <class T>
Ref<TTypedExpr> OverVariables(TzymProgram& prog, const TBinaryOpExpr& op) {
  return MakeRef<T>(prog, op.Left, op.Right);
}

// Null comes back for ioNone alone.
Ref<TTypedExpr> VarConstForm(TzymProgram& prog, const TBinaryOpExpr& op, TIntOp kind, int64_t c) {
  switch (kind) {
    case ioAdd: return WithConstant<TAddIntVarConstExpr>(prog, op, c);
    case ioSub: return WithConstant<TSubIntVarConstExpr>(prog, op, c);
    case ioEqual: return WithConstant<TRelEqualIntVarConstExpr>(prog, op, c);
    case ioNotEqual: return WithConstant<TRelNotEqualIntVarConstExpr>(prog, op, c);
    case ioLess: return WithConstant<TRelLessIntVarConstExpr>(prog, op, c);
    case ioLessEqual: return WithConstant<TRelLessEqualIntVarConstExpr>(prog, op, c);
    case ioGreater: return WithConstant<TRelGreaterIntVarConstExpr>(prog, op, c);
    case ioGreaterEqual: return WithConstant<TRelGreaterEqualIntVarConstExpr>(prog, op, c);
    case ioNone: break;
  }
  return nullptr;
}

Ref<TTypedExpr> VarVarForm(TzymProgram& prog, const TBinaryOpExpr& op, TIntOp kind) {
  switch (kind) {
    case ioAdd: return OverVariables<TAddIntVarVarExpr>(prog, op);
    case ioSub: return OverVariables<TSubIntVarVarExpr>(prog, op);
    case ioEqual: return OverVariables<TRelEqualIntVarVarExpr>(prog, op);
    case ioNotEqual: return OverVariables<TRelNotEqualIntVarVarExpr>(prog, op);
    case ioLess: return OverVariables<TRelLessIntVarVarExpr>(prog, op);
    case ioLessEqual: return OverVariables<TRelLessEqualIntVarVarExpr>(prog, op);
    case ioGreater: return OverVariables<TRelGreaterIntVarVarExpr>(prog, op);
    case ioGreaterEqual: return OverVariables<TRelGreaterEqualIntVarVarExpr>(prog, op);
    case ioNone: break;
  }
  return nullptr;
}

}  // namespace

// Answers null when no form fits, and the caller then keeps `op`. A form needs an Integer variable
// on the left and a constant or another Integer variable on the right: x + 1 and x < y qualify, 1
// + x and x + f(y) do not.
Ref<TTypedExpr> MakeIntOperandForm(TzymProgram& prog, TzymExecution& exec, const TBinaryOpExpr& op) {
  const TIntOp kind = IntOpOf(op);
  if (kind == ioNone || !op.Left || !op.Right) return nullptr;
  const bool leftVar = IsExactly<TIntVarExpr>(*op.Left);
  Ref<TTypedExpr> node;
  if (op.Right->HasConstantValue()) {
    if (!leftVar) return nullptr;
    // Evaluated once, while the tree is built; the new node carries the result.
    const int64_t c = op.Right->EvaluateInteger(exec);
    node = VarConstForm(prog, op, kind, c);
  } else if (leftVar && IsExactly<TIntVarExpr>(*op.Right)) {
    node = VarVarForm(prog, op, kind);
  }
  if (!node) return nullptr;
  // Type and position are taken over from the replaced node, so the rest of the tree sees the same
  // type and errors still point to the same place in the source.
  node->SetExprType(op.ExprType());
  static_cast<TBinaryOpExpr&>(*node).Pos = op.Pos;
  return node;
}

// Replaces the condition in the caller's reference, or leaves it alone when neither form applies.
void SpecialiseCondition(TzymProgram& prog, TzymExecution& exec, Ref<TTypedExpr>& cond) {
  if (!cond || !cond->Class().InheritsFrom(TBooleanBinOpExpr::StaticClass())) return;
  // Refers into the node `cond` holds, so `cond` may be overwritten only after the replacement is
  // complete. The replacement has its own references to the operands and outlives the old node.
  const auto& op = static_cast<const TBinaryOpExpr&>(*cond);
  if (Ref<TTypedExpr> fast = MakeIntOperandForm(prog, exec, op))
    cond = std::move(fast);
  else if (Ref<TTypedExpr> fused = MakeFloatCompareForm(prog, op))
    cond = std::move(fused);
}

namespace {

// The truth table of each comparison over (greater, equal, less).
template <class T>
bool ConditionOf(const TExprBase& n, uint8_t table, uint8_t& out, int64_t& constant) {
  if (!IsExactly<T>(n)) return false;
  out = table;
  // The variable-variable classes have no Constant member; for them `constant` keeps the value it
  // had.
  if constexpr (requires { T::Constant; }) constant = static_cast<const T&>(n).Constant;
  return true;
}

// Answers the truth table of a specialised comparison, with bit 2 for less, bit 1 for equal and
// bit 0 for greater. For x <= 5 the table is 0b110: x = 3 is less and finds bit 2 set, x = 7 is
// greater and finds bit 0 clear. Each comparison has at least one bit set, so 0 is free to mean
// that the node is none of them.
uint8_t ComparisonTable(const TExprBase& n, bool& withConstant, int64_t& c) {
  uint8_t t = 0;
  withConstant = true;
  // The chain stops at the first class that matches, which has then filled `t` and `c`.
  if (ConditionOf<TRelEqualIntVarConstExpr>(n, 0b010, t, c) ||
      ConditionOf<TRelNotEqualIntVarConstExpr>(n, 0b101, t, c) ||
      ConditionOf<TRelLessIntVarConstExpr>(n, 0b100, t, c) ||
      ConditionOf<TRelLessEqualIntVarConstExpr>(n, 0b110, t, c) ||
      ConditionOf<TRelGreaterIntVarConstExpr>(n, 0b001, t, c) ||
      ConditionOf<TRelGreaterEqualIntVarConstExpr>(n, 0b011, t, c))
    return t;
  withConstant = false;
  if (ConditionOf<TRelEqualIntVarVarExpr>(n, 0b010, t, c) || ConditionOf<TRelNotEqualIntVarVarExpr>(n, 0b101, t, c) ||
      ConditionOf<TRelLessIntVarVarExpr>(n, 0b100, t, c) || ConditionOf<TRelLessEqualIntVarVarExpr>(n, 0b110, t, c) ||
      ConditionOf<TRelGreaterIntVarVarExpr>(n, 0b001, t, c) ||
      ConditionOf<TRelGreaterEqualIntVarVarExpr>(n, 0b011, t, c))
    return t;
  return 0;
}

}  // namespace

// Starts from a fresh record, so preparing again for a condition of another shape leaves nothing
// of the earlier one behind.
void TIntCondition::Prepare(const TTypedExpr* cond) noexcept {
  *this = TIntCondition();
  if (!cond) return;
  bool withConstant = false;
  int64_t c = 0;
  const uint8_t t = ComparisonTable(*cond, withConstant, c);
  if (!t) return;
  const auto& op = static_cast<const TBinaryOpExpr&>(*cond);
  // The class found by ComparisonTable vouches for this cast: the constructors of those nodes
  // assert that Left, and in the variable-variable forms Right, is a TIntVarExpr.
  const auto& l = static_cast<const TIntVarExpr&>(*op.Left);
  left = l.Frame();
  leftCell = l.FrameOffset();
  if (withConstant) {
    constant = c;
  } else {
    const auto& r = static_cast<const TIntVarExpr&>(*op.Right);
    right = r.Frame();
    rightCell = r.FrameOffset();
  }
  table = t;
}

// Reduces the operand to a variable plus a constant, either of which may be absent. The constant 5
// gives no frame and plus 5; x gives its cell and plus 0; x - 3 gives its cell and plus -3, so
// Read answers 7 while x is 10.
void TStaticInt::Prepare(const TTypedExpr* operand) noexcept {
  *this = TStaticInt();
  if (!operand) return;
  const TIntVarExpr* var = nullptr;
  int64_t add = 0;
  if (IsExactly<TConstIntExpr>(*operand)) {
    add = static_cast<const TConstIntExpr&>(*operand).Value;
  } else if (IsExactly<TIntVarExpr>(*operand)) {
    // Generic sums are not recognised: x + 1 has to be in its variable-constant form by now,
    // otherwise the record stays inactive.
    var = static_cast<const TIntVarExpr*>(operand);
  } else if (IsExactly<TAddIntVarConstExpr>(*operand)) {
    var = static_cast<const TIntVarExpr*>(static_cast<const TBinaryOpExpr&>(*operand).Left.get());
    add = static_cast<const TAddIntVarConstExpr&>(*operand).Constant;
  } else if (IsExactly<TSubIntVarConstExpr>(*operand)) {
    var = static_cast<const TIntVarExpr*>(static_cast<const TBinaryOpExpr&>(*operand).Left.get());
    // Subtracting is stored as adding the negated constant. Negating unsigned keeps this right for
    // the lowest Int64 too: it wraps to itself, and adding or subtracting it gives the same result
    // modulo 2^64.
    add = int64_t(0 - uint64_t(static_cast<const TSubIntVarConstExpr&>(*operand).Constant));
  } else {
    return;
  }
  // For a plain constant the frame stays null, which is how Read knows to answer `plus` alone.
  if (var) {
    frame = var->Frame();
    cell = var->FrameOffset();
  }
  plus = add;
  active = true;
}

// Tells an Integer addition (1) from a subtraction (-1) in the generic and both specialised forms;
// any other node gives 0. The sign is the operator's, not the operand's: x + c gives 1 even when c
// is negative.
int IntegerStepSign(const TExprBase& node) noexcept {
  if (IsExactly<TAddIntExpr>(node) || IsExactly<TAddIntVarConstExpr>(node) ||
      IsExactly<TAddIntVarVarExpr>(node))
    return 1;
  if (IsExactly<TSubIntExpr>(node) || IsExactly<TSubIntVarConstExpr>(node) ||
      IsExactly<TSubIntVarVarExpr>(node))
    return -1;
  return 0;
}

}  // namespace zym
