// The binary operator bases with their folding, and the arithmetic, shift,
// string and variant operators.
#include <cmath>

#include "zym/exec/fused_operand_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/var_op_exprs.h"
#include "zym/util/variant_arith.h"

namespace zym {

namespace {

// An operand of Float arithmetic after folding: a constant Integer or Float
// operand becomes a shared Float constant, anything else is simplified at
// its own position.
Ref<TTypedExpr> FloatOperand(TzymProgram& prog, TzymExecution& exec, const Ref<TTypedExpr>& operand) {
  // An Integer constant is converted here once: 3 becomes the Float constant 3.0, so the operator
  // reads a Float directly each time it runs.
  if (operand->HasConstantValue() && (operand->IsOfType(prog.TypInteger) || operand->IsOfType(prog.TypFloat)))
    return UnifiedConstant(TConstFloatExpr::Create, prog, prog.TypFloat, Variant::Float(operand->EvaluateFloat(exec)));
  return SimplifyTyped(operand, prog, exec, operand->Position(), true);
}

}  // namespace

// ---------------------------------------------------------------- bases

TIntegerBinOpExpr::TIntegerBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBinaryOpExpr(prog, std::move(left), std::move(right)) {
  SetExprType(prog.TypInteger);
}

// A constant node folds. Otherwise the operand form is tried first and the fused form sees just
// the nodes that the first one declined; a null from both keeps this node as it is.
Ref<TProgramExpr> TIntegerBinOpExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!HasConstantValue()) {
    if (Ref<TTypedExpr> fast = MakeIntOperandForm(prog, exec, *this)) return fast;
    if (Ref<TTypedExpr> fused = MakeIntFusedForm(prog, *this)) return fused;
    return Ref<TProgramExpr>(this);
  }
  // The fold runs the operator's own EvaluateInteger, so a folded result wraps exactly as it would
  // at run time, and an error raised there comes out of Simplify.
  return UnifiedConstant(TConstIntExpr::Create, prog, prog.TypInteger, Variant::Int(EvaluateInteger(exec)));
}

TFloatBinOpExpr::TFloatBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBinaryOpExpr(prog, std::move(left), std::move(right)) {
  SetExprType(prog.TypFloat);
}

// The constant test comes first, since a fold needs no simplified operands. SimplifyOperands must
// run before MakeFloatOperandForm so that this sees the final operands: in x + 2 the right side is
// by then the Float constant 2.0.
Ref<TProgramExpr> TFloatBinOpExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (HasConstantValue())
    return UnifiedConstant(TConstFloatExpr::Create, prog, prog.TypFloat, Variant::Float(EvaluateFloat(exec)));
  SimplifyOperands(prog, exec);
  if (Ref<TTypedExpr> fast = MakeFloatOperandForm(prog, *this)) return fast;
  return Ref<TProgramExpr>(this);
}

void TFloatBinOpExpr::SimplifyOperands(TzymProgram& prog, TzymExecution& exec) {
  Left = FloatOperand(prog, exec, Left);
  Right = FloatOperand(prog, exec, Right);
}

TStringBinOpExpr::TStringBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBinaryOpExpr(prog, std::move(left), std::move(right)) {
  SetExprType(prog.TypString);
}

Variant TStringBinOpExpr::Evaluate(TzymExecution& exec) const {
  UnicodeString s;
  EvaluateString(exec, s);
  return Variant::Str(std::move(s));
}

// The result is built in a local and stored last, so `out` keeps its old value while the operands
// are read and also when one of them raises an error.
void TStringBinOpExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  UnicodeString s;
  EvaluateString(exec, s);
  out.SetString(std::move(s));
}

Ref<TProgramExpr> TStringBinOpExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!HasConstantValue()) return Ref<TProgramExpr>(this);
  UnicodeString s;
  EvaluateString(exec, s);
  return UnifiedConstant(TConstStringExpr::Create, prog, prog.TypString, Variant::Str(std::move(s)));
}

TBooleanBinOpExpr::TBooleanBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBinaryOpExpr(prog, std::move(left), std::move(right)) {
  SetExprType(prog.TypBoolean);
}

// Works like the Integer base, but with no fused form to fall back on.
Ref<TProgramExpr> TBooleanBinOpExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!HasConstantValue()) {
    if (Ref<TTypedExpr> fast = MakeIntOperandForm(prog, exec, *this)) return fast;
    return Ref<TProgramExpr>(this);
  }
  return UnifiedConstant(TConstBooleanExpr::Create, prog, prog.TypBoolean, Variant::Bool(EvaluateBoolean(exec)));
}

TVariantBinOpExpr::TVariantBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBinaryOpExpr(prog, std::move(left), std::move(right)) {
  SetExprType(prog.TypVariant);
}

// Concrete operators supply EvaluateIntoVariant; this wraps it for callers that want the value
// returned.
Variant TVariantBinOpExpr::Evaluate(TzymExecution& exec) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  return v;
}

Ref<TProgramExpr> TVariantBinOpExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!HasConstantValue()) return Ref<TProgramExpr>(this);
  // The constant keeps the static type Variant, whatever kind of value the fold produced, so the
  // type seen by the enclosing expression doesn't change.
  return UnifiedConstant(TUnifiedConstExpr::Create, prog, prog.TypVariant, Evaluate(exec));
}

// ---------------------------------------------------------------- Integer

int64_t TAddIntExpr::EvaluateInteger(TzymExecution& exec) const {
  // The left operand gets its own statement because C++ leaves the order within one addition open,
  // and operands may have side effects. The sum is taken unsigned, since signed overflow is
  // undefined: the largest Integer plus 1 wraps to the smallest.
  int64_t l = Left->EvaluateInteger(exec);
  return int64_t(uint64_t(l) + uint64_t(Right->EvaluateInteger(exec)));
}

int64_t TSubIntExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t l = Left->EvaluateInteger(exec);
  return int64_t(uint64_t(l) - uint64_t(Right->EvaluateInteger(exec)));
}

// Here the right operand runs first, unlike in addition and subtraction. The low 64 bits of a
// product are the same for signed and unsigned factors, so the unsigned multiplication gives the
// wrapped signed result.
int64_t TMultIntExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t r = Right->EvaluateInteger(exec);
  return int64_t(uint64_t(Left->EvaluateInteger(exec)) * uint64_t(r));
}

Ref<TProgramExpr> TMultIntExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  // A variable times itself becomes a square node that holds the operand once. Constants are left
  // to the base, which folds them.
  if (!HasConstantValue() && IsSameVariable(*Left, *Right)) return MakeRef<TSqrIntExpr>(prog, Left);
  return TIntegerBinOpExpr::Simplify(prog, exec);
}

// Both operands are evaluated before the divisor is checked, as a division
// instruction would. C++ leaves MIN / -1 undefined, so -1 is its own case.
int64_t TDivExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t r = Right->EvaluateInteger(exec);
  int64_t l = Left->EvaluateInteger(exec);
  if (r == 0) [[unlikely]] RaiseIntDivByZero();
  // Negation in unsigned arithmetic: 7 gives -7, and the smallest Integer gives itself.
  if (r == -1) [[unlikely]] return int64_t(0 - uint64_t(l));
  // C++ division truncates toward zero, so -7 by 2 is -3.
  return l / r;
}

int64_t TModExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t r = Right->EvaluateInteger(exec);
  int64_t l = Left->EvaluateInteger(exec);
  if (r == 0) [[unlikely]] RaiseIntDivByZero();
  // The remainder by -1 is 0 for every dividend, and computing it with % would be undefined for
  // the smallest Integer. In the general case the sign follows the dividend: -7 by 3 leaves -1.
  if (r == -1) [[unlikely]] return 0;
  return l % r;
}

// The bitwise operators evaluate both operands, left first, even when the left value already
// decides the result.
int64_t TIntAndExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t l = Left->EvaluateInteger(exec);
  return l & Right->EvaluateInteger(exec);
}

int64_t TIntOrExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t l = Left->EvaluateInteger(exec);
  return l | Right->EvaluateInteger(exec);
}

int64_t TIntXorExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t l = Left->EvaluateInteger(exec);
  return l ^ Right->EvaluateInteger(exec);
}

// The count is evaluated before the value and taken modulo 64, because C++ leaves shifts by 64 or
// more undefined: 64 shifts by 0, 65 by 1 and -1 by 63.
int64_t TShlExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t n = Right->EvaluateInteger(exec);
  return int64_t(uint64_t(Left->EvaluateInteger(exec)) << (n & 63));
}

int64_t TShrExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t n = Right->EvaluateInteger(exec);
  // The unsigned shift brings zeros in from the top, so -1 shifted by 60 gives 15.
  return int64_t(uint64_t(Left->EvaluateInteger(exec)) >> (n & 63));
}

// A logical shift by (n mod 64) with the vacated high bits filled from the
// sign. Negative counts follow the same formula, so -1 shifts by 63 and the
// fill covers everything but the lowest bit.
int64_t TSarExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t v = Left->EvaluateInteger(exec);
  int64_t n = Right->EvaluateInteger(exec);
  // Zero needs its own exit: the fill below would be shifted by (64 - 0) & 63 = 0 and turn every
  // negative value into -1.
  if (n == 0) return v;
  // Larger counts saturate to the sign instead of wrapping: -5 by 64 gives -1, where TShrExpr
  // would shift by 0.
  if (n > 63) return v < 0 ? -1 : 0;
  uint64_t r = uint64_t(v) >> (n & 63);
  // For -8 by 1 the logical shift clears the top bit, the fill is shifted left by 63 and sets it
  // again, and the result is -4.
  if (v < 0) r |= ~uint64_t(0) << ((uint64_t(64) - uint64_t(n)) & 63);
  return int64_t(r);
}

// ---------------------------------------------------------------- Float

double TAddFloatExpr::EvaluateFloat(TzymExecution& exec) const {
  // Both values are kept in locals because CheckedFloat takes the operands along with the result,
  // and evaluating them again could repeat side effects.
  double l = Left->EvaluateFloat(exec);
  double r = Right->EvaluateFloat(exec);
  return CheckedFloat(l + r, l, r);
}

double TSubFloatExpr::EvaluateFloat(TzymExecution& exec) const {
  double l = Left->EvaluateFloat(exec);
  double r = Right->EvaluateFloat(exec);
  return CheckedFloat(l - r, l, r);
}

double TMultFloatExpr::EvaluateFloat(TzymExecution& exec) const {
  double l = Left->EvaluateFloat(exec);
  double r = Right->EvaluateFloat(exec);
  return CheckedFloat(l * r, l, r);
}

Ref<TProgramExpr> TMultFloatExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  // This returns before SimplifyOperands has run, so the square node gets the left operand
  // unchanged.
  if (!HasConstantValue() && IsSameVariable(*Left, *Right)) return MakeRef<TSqrFloatExpr>(prog, Left);
  return TFloatBinOpExpr::Simplify(prog, exec);
}

double TDivideExpr::EvaluateFloat(TzymExecution& exec) const {
  // Evaluated ahead of the call because the order of function arguments is unspecified.
  // CheckedQuotient gets the operands, not a finished quotient, so the division is left to it.
  double l = Left->EvaluateFloat(exec);
  return CheckedQuotient(l, Right->EvaluateFloat(exec));
}

// ---------------------------------------------------------------- String

void TAddStrExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  // The left part is written straight into `out`, and the right needs its own string because
  // evaluating it into `out` would replace the left. The base's Evaluate, EvaluateIntoVariant and
  // Simplify pass a fresh local here.
  Left->EvaluateString(exec, out);
  UnicodeString r;
  Right->EvaluateString(exec, r);
  // With an empty left part the right string is moved over, which saves copying its characters.
  if (out.IsEmpty())
    out = std::move(r);
  else
    out.Append(r);
}

namespace {

// The one-character strings of the code units below 256, made once.
const UnicodeString& OneCharString(char16_t c) {
  // Built on the first call, which C++ guarantees to happen once even with several threads, and
  // never freed. The index must be below 256; CharAt tests this.
  static const UnicodeString* const table = [] {
    auto* t = new UnicodeString[256];
    for (int i = 0; i < 256; ++i) {
      const char16_t unit = char16_t(i);
      t[i] = UnicodeString::MakeImmortal(std::u16string_view(&unit, 1));
    }
    return t;
  }();
  return table[c];
}

// Indexes count from 1: in "abc" index 3 reads s[2], 4 exceeds the upper bound and 0 the lower.
// The tests use the full 64-bit index, so the narrowing to 32 bits can't turn a bad index into a
// valid one. In an empty string every index fails.
void CharAt(const TProgramExpr& node, TzymExecution& exec, const UnicodeString& s, int64_t i, UnicodeString& out) {
  if (i > s.Length()) [[unlikely]] node.RaiseUpperExceeded(exec, i);
  if (i < 1) [[unlikely]] node.RaiseLowerExceeded(exec, i);
  const char16_t c = s[int32_t(i - 1)];
  if (c < 256)
    out = OneCharString(c);
  else
    out = UnicodeString(1, c);
}

}  // namespace

// Reading the variable after the index is the same as before it only when
// the index cannot change the variable.
TStringArrayOpExpr::TStringArrayOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TStringBinOpExpr(prog, std::move(left), std::move(right)),
      var_(IsExactly<TStrVarExpr>(*Left) && (IsExactly<TIntVarExpr>(*Right) || Right->HasConstantValue())
               ? static_cast<const TVarExpr*>(Left.get())
               : nullptr) {}

void TStringArrayOpExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  // The character is read from the variable's own cell, without copying the whole string.
  if (var_) {
    const int64_t i = Right->EvaluateInteger(exec);
    Variant& cell = var_->Cell(exec);
    ZYM_ASSERT(cell.IsString(), "zymStack");
    CharAt(*this, exec, cell.StringRef(), i, out);
    return;
  }
  // The general case takes the string before the index is evaluated, so an index expression that
  // changes the source doesn't affect the result.
  UnicodeString s;
  Left->EvaluateString(exec, s);
  int64_t i = Right->EvaluateInteger(exec);
  CharAt(*this, exec, s, i, out);
}

// ---------------------------------------------------------------- Variant

namespace {

// The operator function is a template argument, so each instance calls it directly. Operands go
// into locals, left first, and `out` is assigned last, so it may be a cell that an operand reads.
template <Variant (*Op)(const Variant&, const Variant&)>
void VariantBinary(const TBinaryOpExpr& node, TzymExecution& exec, Variant& out) {
  Variant l, r;
  node.Left->EvaluateIntoVariant(exec, l);
  node.Right->EvaluateIntoVariant(exec, r);
  out = Op(l, r);
}

}  // namespace

void TAddVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  VariantBinary<VarAdd>(*this, exec, out);
}
void TSubVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  VariantBinary<VarSub>(*this, exec, out);
}
void TMultVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  VariantBinary<VarMul>(*this, exec, out);
}
// As with the bitwise Integer operators, there is no short circuit: both sides are evaluated
// before VarAnd sees them.
void TVariantAndExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  VariantBinary<VarAnd>(*this, exec, out);
}
void TVariantOrExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  VariantBinary<VarOr>(*this, exec, out);
}
void TVariantXorExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  VariantBinary<VarXor>(*this, exec, out);
}

}  // namespace zym
