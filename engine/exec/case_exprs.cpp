// case statements, their labels, and the in test.
#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

// Integer, Float, Variant and enumerations compare by numeric value.
bool IsNumericLike(TTypeSymbol* t) {
  // A missing type is not numeric, so LabelFits refuses it rather than following a null pointer.
  if (!t) return false;
  // An alias is looked through first, so a type declared as another name for Integer is still
  // compared as a number.
  TTypeSymbol* u = t->WithoutAlias();
  return u->IsOfClass(TBaseIntegerSymbol::kClassInfo) || u->IsOfClass(TBaseFloatSymbol::kClassInfo) ||
         u->IsOfClass(TBaseVariantSymbol::kClassInfo) || u->IsOfClass(TEnumerationSymbol::kClassInfo);
}

// Whether a label of type `label` can be compared with a value of `value`.
bool LabelFits(TTypeSymbol* value, TTypeSymbol* label) {
  // Compatibility is asked in one direction only, value type to label type. The numeric test below
  // then admits mixed pairs, such as an enumeration value with an Integer label. A null type on
  // either side fits nothing.
  if (value && label && value->CompatibleWith(label)) return true;
  return IsNumericLike(value) && IsNumericLike(label);
}

// An expression may have no type, and the error messages still need a text for it.
UnicodeString TypeName(TTypeSymbol* t) { return t ? t->Name() : SafeDisplayText(nullptr); }

bool SameValue(const Variant& a, const Variant& b) {
  // Two integers are compared directly at full 64-bit width. Other pairs go through the variant
  // comparison, where only vrEqual counts, so values that cannot be compared do not match.
  if (a.IsInt() && b.IsInt()) return a.AsInt() == b.AsInt();
  return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}

}  // namespace

// ---------------------------------------------------------------- labels

TCompareCaseCondition::TCompareCaseCondition(const TScriptPos& pos, Ref<TTypedExpr> value)
    : TCaseCondition(pos), CompareExpr(std::move(value)) {}

// The label is evaluated on each test, so a label that is not constant is computed while the case
// runs.
bool TCompareCaseCondition::Matches(TzymExecution& exec, const Variant& value) const {
  Variant label;
  CompareExpr->EvaluateIntoVariant(exec, label);
  return SameValue(value, label);
}

bool TCompareCaseCondition::TypeCheck(TzymCompileMessageList& msgs, TTypeSymbol* valueType) const {
  TTypeSymbol* labelType = CompareExpr->ExprType();
  if (LabelFits(valueType, labelType)) return true;
  msgs.AddErrorFmt(Pos, kIncompatibleTypes, {TypeName(valueType), TypeName(labelType)});
  return false;
}

bool TCompareCaseCondition::HasConstantValue() const { return CompareExpr->HasConstantValue(); }

TRangeCaseCondition::TRangeCaseCondition(const TScriptPos& pos, Ref<TTypedExpr> low, Ref<TTypedExpr> high)
    : TCaseCondition(pos), FromExpr(std::move(low)), ToExpr(std::move(high)) {}

// A value that does not compare with a bound (Null, an object) is outside
// the range.
bool TRangeCaseCondition::Matches(TzymExecution& exec, const Variant& value) const {
  using R = TVariantRelationship;
  Variant bound;
  FromExpr->EvaluateIntoVariant(exec, bound);
  R r = VarCompareValue(value, bound);
  // A value below the low bound returns here, and the high bound is then not evaluated. Both
  // bounds belong to the range: for 1..3 the value 3 is greater than 1 and equal to 3, so it
  // matches. With reversed bounds such as 5..1 nothing matches, since 3 fails the low bound and 7
  // the high one.
  if (r == R::vrLessThan || r == R::vrNotEqual) return false;
  ToExpr->EvaluateIntoVariant(exec, bound);
  r = VarCompareValue(value, bound);
  return r == R::vrLessThan || r == R::vrEqual;
}

bool TRangeCaseCondition::TypeCheck(TzymCompileMessageList& msgs, TTypeSymbol* valueType) const {
  TTypeSymbol* low = FromExpr->ExprType();
  TTypeSymbol* high = ToExpr->ExprType();
  // The bounds must fit each other before the value is looked at, so a bad range gives one error
  // rather than two. After that only the low bound is checked against the value's type.
  if (!LabelFits(low, high)) {
    msgs.AddErrorFmt(Pos, kRangeIncompatible, {TypeName(low), TypeName(high)});
    return false;
  }
  if (LabelFits(valueType, low)) return true;
  msgs.AddErrorFmt(Pos, kIncompatibleTypes, {TypeName(valueType), TypeName(low)});
  return false;
}

bool TRangeCaseCondition::HasConstantValue() const {
  return FromExpr->HasConstantValue() && ToExpr->HasConstantValue();
}

// Labels are tried in list order and the first hit wins, so where labels overlap the earlier one
// decides and the later ones are not evaluated. Null means that no label matched.
TCaseCondition* TCaseConditions::FirstMatch(TzymExecution& exec, const Variant& value) const {
  for (TCaseCondition* c : list_)
    if (c->Matches(exec, value)) return c;
  return nullptr;
}

// ---------------------------------------------------------------- case

TCaseExpr::TCaseExpr(const TScriptPos& pos, Ref<TTypedExpr> value)
    : TNoResultPosExpr(pos), ValueExpr(std::move(value)) {}

// The selector is evaluated once, before any label, and the same value is handed to each of them.
// With neither a matching label nor an else branch the statement does nothing.
void TCaseExpr::Execute(TzymExecution& exec) const {
  Variant value;
  ValueExpr->EvaluateIntoVariant(exec, value);
  TProgramExpr* branch;
  if (TCaseCondition* hit = CaseConditions.FirstMatch(exec, value))
    branch = hit->TrueExpr.get();
  else if (!(branch = ElseExpr.get()))
    return;
  // The step hook is told of the chosen branch before it runs.
  exec.StepHook(branch);
  branch->Execute(exec);
}

// The 2 stands for the selector and the else slot, which is counted even when there is no else
// branch. A label adds one only if it owns its branch, so GetSubExpr must skip the same labels.
int32_t TCaseExpr::SubExprTotal() const {
  int32_t n = 2;
  for (TCaseCondition* c : CaseConditions) n += c->OwnsTrueExpr;
  return n;
}

TExprBase* TCaseExpr::GetSubExpr(int32_t index) const {
  if (index == 0) return ValueExpr.get();
  int32_t k = 0;
  // Here k counts the owning labels passed so far. With three labels of which two own their
  // branch, indexes 1 and 2 give those branches and 3 gives the else branch, or null if there is
  // none.
  for (TCaseCondition* c : CaseConditions)
    if (c->OwnsTrueExpr && ++k == index) return c->TrueExpr.get();
  return index == k + 1 ? ElseExpr.get() : nullptr;
}

// ---------------------------------------------------------------- in

TInOpExpr::TInOpExpr(TzymProgram& prog, Ref<TTypedExpr> left) : Left(std::move(left)) {
  SetExprType(prog.TypBoolean);
}

bool TInOpExpr::EvaluateBoolean(TzymExecution& exec) const {
  Variant value;
  Left->EvaluateIntoVariant(exec, value);
  return CaseConditions.FirstMatch(exec, value) != nullptr;
}

Variant TInOpExpr::Evaluate(TzymExecution& exec) const { return Variant::Bool(EvaluateBoolean(exec)); }

// True is 1 here, as in TConstBooleanExpr, not the -1 of a Boolean variant.
int64_t TInOpExpr::EvaluateInteger(TzymExecution& exec) const { return EvaluateBoolean(exec) ? 1 : 0; }

bool TInOpExpr::HasConstantValue() const {
  if (!Left->HasConstantValue()) return false;
  for (TCaseCondition* c : CaseConditions)
    if (!c->HasConstantValue()) return false;
  return true;
}

// Turns a test on a small enumeration into a bit mask lookup. The node answers itself when a
// condition for that is not met.
Ref<TProgramExpr> TInOpExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  TTypeSymbol* t = Left->ExprType() ? Left->ExprType()->WithoutAlias() : nullptr;
  if (!t || !t->IsOfClass(TEnumerationSymbol::kClassInfo)) return Ref<TProgramExpr>(this);
  auto* e = static_cast<TEnumerationSymbol*>(t);
  // Each ordinal becomes a bit position in a 32-bit mask, so the bounds must lie within 0 to 31; a
  // larger shift would be undefined.
  if (e->LowBound() < 0 || e->HighBound() > 31) return Ref<TProgramExpr>(this);
  // The labels are evaluated right here, during folding, so all of them must be constant.
  for (TCaseCondition* c : CaseConditions)
    if (!c->HasConstantValue()) return Ref<TProgramExpr>(this);
  uint32_t mask = 0;
  // For an enumeration of 0 to 3 with the labels 1 and 3, bits 1 and 3 are set and the mask is 10.
  for (int64_t v = e->LowBound(); v <= e->HighBound(); ++v)
    if (CaseConditions.FirstMatch(exec, Variant::Int(v))) mask |= uint32_t(1) << v;
  return MakeRef<TBitwiseInOpExpr>(prog, Left, mask);
}


}  // namespace zym
