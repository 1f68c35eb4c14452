/*
 * Provides the default behaviour that concrete nodes inherit. A typed evaluation runs Evaluate and
 * converts the variant, and a typed assignment boxes its value and goes to AssignVariant, which
 * raises unless a node overrides it. Run-time errors raised by a node pass through
 * RaiseScriptError, which adds position and call stack before the throw. Blocks keep their
 * statements in a hand-managed array of counted references, while data nodes build reading,
 * writing and copying on DataPointer.
 */
#include "zym/exec/expr_base.h"

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

namespace {

// The variant library's failure inside a default typed evaluation becomes a
// cast error naming the source kind, the target and the failure's class.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseCastFailed(const Variant& v, const char16_t* target,
                                                             const Exception& e) {
  // The message is all this error carries: no node is at hand here, so neither position nor call
  // stack is filled in.
  throw EzymVariantTypeCastError(
      Format(TProgramExpr::kVariantCastFailed, {VarTypeName(v), target, UnicodeString(e.ClassName())}));
}

}  // namespace

TExprBase* TExprBase::GetSubExpr(int32_t) const { return nullptr; }
int32_t TExprBase::SubExprTotal() const { return 0; }

int64_t TExprBase::EvaluateInteger(TzymExecution& exec) const {
  // Evaluate stays outside the try, so a variant error raised while the node itself runs passes
  // through unchanged; only a failed conversion of its result becomes a cast error. The other
  // typed evaluations below follow the same pattern.
  Variant v = Evaluate(exec);
  try {
    return v.ToInt64();
  } catch (const EVariantError& e) {
    RaiseCastFailed(v, u"Integer", e);
  }
}

bool TExprBase::EvaluateBoolean(TzymExecution& exec) const {
  Variant v = Evaluate(exec);
  try {
    return v.ToBoolean();
  } catch (const EVariantError& e) {
    RaiseCastFailed(v, u"Boolean", e);
  }
}

double TExprBase::EvaluateFloat(TzymExecution& exec) const {
  Variant v = Evaluate(exec);
  try {
    return v.ToDouble();
  } catch (const EVariantError& e) {
    RaiseCastFailed(v, u"Float", e);
  }
}

void TExprBase::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  Variant v = Evaluate(exec);
  try {
    // A failing conversion throws before the assignment, so out keeps its old text.
    out = v.ToString();
  } catch (const EVariantError& e) {
    RaiseCastFailed(v, u"String", e);
  }
}

void TExprBase::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const { out = Evaluate(exec); }

void TExprBase::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  // The local variant must live until out has its own reference, because it may hold the only one
  // to a newly made object.
  Variant v = Evaluate(exec);
  // Script objects are the only counted objects held in interface cells.
  out = Ref<TScriptObj>(static_cast<TScriptObj*>(v.ToInterface()));
}

void TExprBase::AssignVariant(TzymExecution& exec, const Variant&) const {
  // RaiseScriptError belongs to TProgramExpr, so the downcast requires that a node reaching this
  // default derives from it. A class derived directly from TExprBase has to override
  // AssignVariant.
  static_cast<const TProgramExpr*>(this)->RaiseScriptError(
      exec, Format(TProgramExpr::kCannotAssign, {UnicodeString(ClassName())}));
}
// Since the typed forms all end in the virtual AssignVariant, a node that overrides just that one
// accepts every value type.
void TExprBase::AssignInteger(TzymExecution& exec, int64_t v) const { AssignVariant(exec, Variant::Int(v)); }
void TExprBase::AssignBoolean(TzymExecution& exec, bool v) const { AssignVariant(exec, Variant::Bool(v)); }
void TExprBase::AssignFloat(TzymExecution& exec, double v) const { AssignVariant(exec, Variant::Float(v)); }
void TExprBase::AssignString(TzymExecution& exec, const UnicodeString& v) const {
  AssignVariant(exec, Variant::Str(v));
}
void TExprBase::AssignObject(TzymExecution& exec, TScriptObj* v) const {
  AssignVariant(exec, Variant::Obj(v));
}

UnicodeString TExprBase::DescribeLocation(const TzymProgram* prog) const {
  UnicodeString where = prog ? prog->RoutineFullName() : UnicodeString();
  return where + Position().LocationText();
}

TTypeSymbol* TProgramExpr::ExprType() const { return nullptr; }
TTypeSymbol* TProgramExpr::ExprBaseType() const { return nullptr; }
bool TProgramExpr::HasConstantValue() const { return false; }
// The answer is a further reference to this node, so a caller that swaps its reference for it does
// not destroy the node.
Ref<TProgramExpr> TProgramExpr::Simplify(TzymProgram&, TzymExecution&) {
  return Ref<TProgramExpr>(this);
}
void TProgramExpr::Execute(TzymExecution& exec) const { Evaluate(exec); }

void TProgramExpr::PrepareScriptError(TzymExecution& exec, EScriptError& e) const {
  e.Pos = Position();
  e.ScriptCallStack = exec.CaptureCallStack();
}

void TProgramExpr::RaiseScriptError(TzymExecution& exec, const UnicodeString& msg) const {
  // Wrapping the text selects the template overload; passing msg on as it is would call this
  // function again without end.
  RaiseScriptError(exec, EScriptError(msg));
}

void TProgramExpr::RaiseWrapped(TzymExecution& exec, const Exception& inner) const {
  // Only text survives from the inner exception: whatever its type was, the script sees an
  // EScriptError, and RawClassName is what still tells the kinds apart.
  EScriptError e(inner.Message());
  e.RawClassName = UnicodeString(inner.ClassName());
  RaiseScriptError(exec, std::move(e));
}

void TProgramExpr::RaiseUpperExceeded(TzymExecution& exec, int64_t index) const {
  // The template throws its argument by its static type, so handlers can catch EScriptOutOfBounds
  // itself.
  RaiseScriptError(exec, EScriptOutOfBounds(Format(kUpperBoundExceeded, {index})));
}

void TProgramExpr::RaiseLowerExceeded(TzymExecution& exec, int64_t index) const {
  RaiseScriptError(exec, EScriptOutOfBounds(Format(kLowerBoundExceeded, {index})));
}

void TProgramExpr::RaiseObjectNotInstantiated(TzymExecution& exec) const {
  RaiseScriptError(exec, UnicodeString(kObjectNotInstantiated));
}

void TProgramExpr::RaiseObjectAlreadyDestroyed(TzymExecution& exec) const {
  RaiseScriptError(exec, UnicodeString(kObjectAlreadyDestroyed));
}

TTypeSymbol* TTypedExpr::ExprBaseType() const { return exprType_ ? exprType_->BaseTypeOf() : nullptr; }

// A node without a type matches nothing, not even a null t.
bool TTypedExpr::IsOfType(TTypeSymbol* t) const { return exprType_ && IsSameType(exprType_, t); }

void TTypedExpr::RaiseInterfaceIsNil(TzymExecution& exec) const {
  RaiseScriptError(exec, UnicodeString(kInterfaceIsNil));
}

Variant TNoResultExpr::Evaluate(TzymExecution& exec) const {
  Execute(exec);
  // Whoever asks for a value does not look at FlowStatus, so a pending break, continue or exit
  // would go unnoticed here.
  ZYM_ASSERT(exec.FlowStatus == fsNone, "zymExprs");
  return Variant();
}
// The empty body also breaks a cycle: the inherited Execute calls Evaluate, which for statements
// calls Execute.
void TNoResultExpr::Execute(TzymExecution&) const {}
bool TNoResultExpr::IsFlowJump() const { return false; }

TBlockExprBase::~TBlockExprBase() {
  for (int32_t i = count_; i-- > 0;) statements_[i]->Release();
  delete[] statements_;
}

void TBlockExprBase::AddStatement(Ref<TProgramExpr> stmt) {
  // Geometric growth: a script of many statements must not be quadratic.
  if (count_ == capacity_) {
    // Capacity goes 0, 4, 8, 16, so the fifth statement moves four pointers. The references move
    // with the pointers and no count changes.
    int32_t cap = capacity_ ? capacity_ * 2 : 4;
    auto* grown = new TProgramExpr*[size_t(cap)];
    for (int32_t i = 0; i < count_; ++i) grown[i] = statements_[i];
    delete[] statements_;
    statements_ = grown;
    capacity_ = cap;
  }
  // Ownership passes to the list only after the array has room; if the allocation throws, stmt
  // still releases the node and the list is unchanged.
  statements_[count_++] = stmt.Detach();
}

Ref<TProgramExpr> TBlockExprBase::ExtractStatement(int32_t index) {
  ZYM_ASSERT(index >= 0 && index < count_, "zymExprs");
  // Adopt takes over the list's reference without counting again. Extracting index 1 from A, B, C
  // returns B and leaves A, C with a count of 2; the stale last slot lies beyond count_ and is not
  // released later.
  auto taken = Ref<TProgramExpr>::Adopt(statements_[index]);
  for (int32_t i = index + 1; i < count_; ++i) statements_[i - 1] = statements_[i];
  --count_;
  return taken;
}

TExprBase* TBlockExprBase::GetSubExpr(int32_t index) const {
  return index >= 0 && index < count_ ? statements_[index] : nullptr;
}

void TBlockRawExpr::Execute(TzymExecution& exec) const {
  for (int32_t i = 0; i < count_; ++i) statements_[i]->Execute(exec);
}

TUnaryOpExpr::TUnaryOpExpr(TzymProgram&, Ref<TTypedExpr> operand) : Operand(std::move(operand)) {}
bool TUnaryOpExpr::HasConstantValue() const { return Operand->HasConstantValue(); }

TBinaryOpExpr::TBinaryOpExpr(TzymProgram&, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : Left(std::move(left)), Right(std::move(right)) {}
bool TBinaryOpExpr::HasConstantValue() const {
  return Left->HasConstantValue() && Right->HasConstantValue();
}

// A node without a type counts as a single cell.
int32_t TDataExpr::DataSize() const { return exprType_ ? exprType_->Size() : 1; }

bool TDataExpr::CanWrite() const { return true; }

// Copies the first cell only; a value of several cells has to go through CopyFromData.
Variant TDataExpr::Evaluate(TzymExecution& exec) const { return *DataPointer(exec).p; }

void TDataExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const { out = *DataPointer(exec).p; }

void TDataExpr::AssignVariant(TzymExecution& exec, const Variant& v) const {
  // The base version raises the "Cannot assign" error, so a read-only node does not reach the
  // store.
  if (!CanWrite()) TExprBase::AssignVariant(exec, v);
  *DataPointer(exec).p = v;
}

void TDataExpr::CopyFromData(TzymExecution& exec, const Variant* src) const {
  // The empty variant is a placeholder, as the base version ignores the value.
  if (!CanWrite()) TExprBase::AssignVariant(exec, Variant());
  // The target's type sets the length, so src must offer at least DataSize() cells and stay valid
  // while the target's address is worked out.
  CopyCellRun(src, DataPointer(exec).p, DataSize());
}

void TDataExpr::CopyFromDataExpr(TzymExecution& exec, const TDataExpr& src) const {
  TDataPtr from = src.DataPointer(exec);
  // Taking the target's address can run code that resizes the source's
  // block; the old block stays alive until the copy is done.
  if (from.owner) from.owner->Retain();
  // The copy can throw, for example on a read-only target, so the extra reference is given back on
  // both ways out.
  try {
    CopyFromData(exec, from.p);
  } catch (...) {
    if (from.owner) from.owner->Release();
    throw;
  }
  if (from.owner) from.owner->Release();
}

void TDataExpr::AssignFromExpr(TzymExecution& exec, const TTypedExpr& src) const {
  Variant v;
  // The value is complete in a local before AssignVariant takes the target's address, so code run
  // by src cannot leave that address stale.
  src.EvaluateIntoVariant(exec, v);
  AssignVariant(exec, v);
}

}  // namespace zym
