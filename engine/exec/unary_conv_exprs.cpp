// The unary operator bases with their folding, the unary operators, the
// ordinal and length nodes, the conversions and the bit-mask membership.
#include <cmath>

#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/util/variant_arith.h"

namespace zym {

// ---------------------------------------------------------------- bases

TUnaryOpIntExpr::TUnaryOpIntExpr(TzymProgram& prog, Ref<TTypedExpr> operand)
    : TUnaryOpExpr(prog, std::move(operand)) {
  SetExprType(prog.TypInteger);
}

// Folds by running the node's own evaluator, so a folded value comes from the same code as one
// computed at run time. A node that is not constant answers itself and stays in the tree.
Ref<TProgramExpr> TUnaryOpIntExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!HasConstantValue()) return Ref<TProgramExpr>(this);
  return UnifiedConstant(TConstIntExpr::Create, prog, ExprType(), Variant::Int(EvaluateInteger(exec)));
}

TUnaryOpFloatExpr::TUnaryOpFloatExpr(TzymProgram& prog, Ref<TTypedExpr> operand)
    : TUnaryOpExpr(prog, std::move(operand)) {
  SetExprType(prog.TypFloat);
}

// Folds like the integer base. The evaluator's checks run here as well, so folding a square passes
// through CheckedFloat just as a run would.
Ref<TProgramExpr> TUnaryOpFloatExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!HasConstantValue()) return Ref<TProgramExpr>(this);
  return UnifiedConstant(TConstFloatExpr::Create, prog, ExprType(), Variant::Float(EvaluateFloat(exec)));
}

TUnaryOpStringExpr::TUnaryOpStringExpr(TzymProgram& prog, Ref<TTypedExpr> operand)
    : TUnaryOpExpr(prog, std::move(operand)) {
  SetExprType(prog.TypString);
}

// String operators supply EvaluateString; this and the next method wrap its result as a Variant.
Variant TUnaryOpStringExpr::Evaluate(TzymExecution& exec) const {
  UnicodeString s;
  EvaluateString(exec, s);
  return Variant::Str(std::move(s));
}

// The text is built in a local and moved into `out` at the end. An operand that raises leaves
// `out` as it was, and `out` may be a cell the operand still reads.
void TUnaryOpStringExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  UnicodeString s;
  EvaluateString(exec, s);
  out.SetString(std::move(s));
}

TUnaryOpBoolExpr::TUnaryOpBoolExpr(TzymProgram& prog, Ref<TTypedExpr> operand)
    : TUnaryOpExpr(prog, std::move(operand)) {
  SetExprType(prog.TypBoolean);
}

TUnaryOpVariantExpr::TUnaryOpVariantExpr(TzymProgram& prog, Ref<TTypedExpr> operand)
    : TUnaryOpExpr(prog, std::move(operand)) {
  SetExprType(prog.TypVariant);
}

// The Variant base works the other way round from the string base: its operators supply
// EvaluateIntoVariant, and the returning form is built on that.
Variant TUnaryOpVariantExpr::Evaluate(TzymExecution& exec) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  return v;
}

// ---------------------------------------------------------------- arithmetic and logic

int64_t TNegIntExpr::EvaluateInteger(TzymExecution& exec) const {
  // Negates in unsigned arithmetic, because negating the lowest Int64 as a signed value is
  // undefined in C++. Here it wraps and gives the lowest Int64 again; any other value is negated
  // as usual.
  return int64_t(0 - uint64_t(Operand->EvaluateInteger(exec)));
}

double TNegFloatExpr::EvaluateFloat(TzymExecution& exec) const { return -Operand->EvaluateFloat(exec); }

// The operand goes into a local, so `out` is written only once the negation has succeeded.
void TNegVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Variant v;
  Operand->EvaluateIntoVariant(exec, v);
  out = VarNeg(v);
}

bool TNotBoolExpr::EvaluateBoolean(TzymExecution& exec) const { return !Operand->EvaluateBoolean(exec); }

// Flips every bit, unlike the Boolean form above: 0 becomes -1 and 5 becomes -6.
int64_t TNotIntExpr::EvaluateInteger(TzymExecution& exec) const { return ~Operand->EvaluateInteger(exec); }

void TNotVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Variant v;
  Operand->EvaluateIntoVariant(exec, v);
  out = VarNot(v);
}

int64_t TAbsIntExpr::EvaluateInteger(TzymExecution& exec) const {
  int64_t v = Operand->EvaluateInteger(exec);
  // The unsigned subtraction wraps for the lowest Int64, which has no positive counterpart and
  // comes back unchanged. It is the one operand with a negative result.
  return v < 0 ? int64_t(0 - uint64_t(v)) : v;
}

double TAbsFloatExpr::EvaluateFloat(TzymExecution& exec) const { return std::fabs(Operand->EvaluateFloat(exec)); }

// The operand is read as a Float and the result stored as one, whatever number the Variant holds:
// the Integer -3 gives 3.0.
void TAbsVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  out.SetDouble(std::fabs(Operand->EvaluateFloat(exec)));
}

// Evaluates the operand once, so a call inside it runs once. The product is taken unsigned and
// wraps modulo 2^64: the square of 2^32 is 0.
int64_t TSqrIntExpr::EvaluateInteger(TzymExecution& exec) const {
  uint64_t v = uint64_t(Operand->EvaluateInteger(exec));
  return int64_t(v * v);
}

double TSqrFloatExpr::EvaluateFloat(TzymExecution& exec) const {
  double v = Operand->EvaluateFloat(exec);
  // CheckedFloat gets the product together with both factors, here the same value twice.
  return CheckedFloat(v * v, v, v);
}

// ---------------------------------------------------------------- ordinals and length

int64_t TOrdIntExpr::EvaluateInteger(TzymExecution& exec) const { return Operand->EvaluateInteger(exec); }

int64_t TOrdBoolExpr::EvaluateInteger(TzymExecution& exec) const { return Operand->EvaluateBoolean(exec) ? 1 : 0; }

int64_t TOrdStrExpr::EvaluateInteger(TzymExecution& exec) const {
  UnicodeString s;
  Operand->EvaluateString(exec, s);
  // An empty string has ordinal 0, which also keeps s[0] from being read when there is no
  // character.
  return s.IsEmpty() ? 0 : int64_t(s[0]);
}

// The operand's type is known only at run time, so the kind of value found in the Variant picks
// the rule.
int64_t TOrdExpr::EvaluateInteger(TzymExecution& exec) const {
  Variant v;
  Operand->EvaluateIntoVariant(exec, v);
  switch (v.vt) {
    case varInt64: return v.AsInt();
    case varDouble: return v.ToInt64();  // half to even; NaN and out of range raise the cast error
    case varString: {
      std::u16string_view s = v.StringView();
      // The first UTF-16 unit, not the whole character: for a character outside the basic plane,
      // such as U+1F600, this is the high surrogate 55357.
      return s.empty() ? 0 : int64_t(s[0]);
    }
    case varBoolean: return v.AsBool() ? 1 : 0;
    // Whatever else the Variant holds has no ordinal. The raise leaves the method, so no value is
    // returned after the switch.
    default: RaiseScriptError(exec, UnicodeString(kOrdinalExpected));
  }
}

int64_t TStringLengthExpr::EvaluateInteger(TzymExecution& exec) const {
  UnicodeString s;
  Operand->EvaluateString(exec, s);
  return s.Length();
}

// ---------------------------------------------------------------- conversions

int64_t TConvIntegerExpr::EvaluateInteger(TzymExecution& exec) const { return Operand->EvaluateInteger(exec); }

// The conversion nodes hold no conversion code. Each calls the operand's evaluator for the target
// type and so leaves the conversion to the operand.
double TConvFloatExpr::EvaluateFloat(TzymExecution& exec) const { return Operand->EvaluateFloat(exec); }

void TConvStringExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  Operand->EvaluateString(exec, out);
}

bool TConvBoolExpr::EvaluateBoolean(TzymExecution& exec) const { return Operand->EvaluateBoolean(exec); }

void TConvVariantExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Operand->EvaluateIntoVariant(exec, out);
}

void TConvExternalExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Operand->EvaluateIntoVariant(exec, out);
}

// ---------------------------------------------------------------- membership

TBitwiseInOpExpr::TBitwiseInOpExpr(TzymProgram& prog, Ref<TTypedExpr> operand, uint32_t mask)
    : TUnaryOpBoolExpr(prog, std::move(operand)), Mask(mask) {}

bool TBitwiseInOpExpr::EvaluateBoolean(TzymExecution& exec) const {
  int64_t v = Operand->EvaluateInteger(exec);
  // The unsigned cast turns a negative value into a huge one, so a single comparison rejects
  // values below 0 and above 31. It must come before the shift, as shifting a 32-bit mask by 32 or
  // more is undefined. With Mask 0b1010, 3 is a member (0b1010 >> 3 is 1), 2 is not (0b10 has bit
  // 0 clear), and -1 is rejected by the range test.
  return uint64_t(v) < 32 && ((Mask >> v) & 1u) != 0;
}

// ---------------------------------------------------------------- helpers

bool IsSameVariable(const TTypedExpr& a, const TTypedExpr& b) {
  // Compares the identity of the nodes, not what they stand for: two separate nodes for one
  // variable answer false. Constants are excluded even when the node is shared.
  return &a == &b && a.Class().InheritsFrom(TDataExpr::StaticClass()) && !a.HasConstantValue();
}

// Picks the negation node by the operand's static type; anything neither Integer nor Float is
// negated as a Variant at run time.
Ref<TTypedExpr> NewNegation(TzymProgram& prog, TzymExecution& exec, Ref<TTypedExpr> operand) {
  // Has to be read before the operand is moved into the new node, since `operand` is empty
  // afterwards.
  bool constant = operand->Class().InheritsFrom(TConstExpr::StaticClass());
  Ref<TUnaryOpExpr> neg;
  if (operand->IsOfType(prog.TypInteger))
    neg = MakeRef<TNegIntExpr>(prog, std::move(operand));
  else if (operand->IsOfType(prog.TypFloat))
    neg = MakeRef<TNegFloatExpr>(prog, std::move(operand));
  else
    neg = MakeRef<TNegVariantExpr>(prog, std::move(operand));
  // Only an operand that is itself a constant node is folded here: negating the constant 5 yields
  // a constant -5 instead of a negation over 5.
  if (!constant) return neg;
  Ref<TProgramExpr> folded = neg->Simplify(prog, exec);
  // Simplify is declared to answer any program node; the cast relies on a folded negation still
  // being a typed expression.
  return Ref<TTypedExpr>(static_cast<TTypedExpr*>(folded.get()));
}

}  // namespace zym
