// Assignment statements, swaps and data initialisation.
#include "zym/exec/assign_exprs.h"

#include <vector>

#include "zym/util/variant_arith.h"
#include "zym/util/wrapping.h"

#include "zym/exec/object_access_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/var_op_exprs.h"

#include "zym/symbols/class_symbols.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

// Runs the statements that store into script data: plain and compound assignments, appends, swaps
// and default initialisation. A statement is created through the Create functions, which share
// this helper, and Simplify may then replace it with a narrower node before it runs, for example x
// := x + n with an in-place increment. TAssignExpr classifies its target once, at construction,
// and Execute branches on that class. The specialised nodes assert the exact class of their
// operands when built, and their Execute casts without checking again, so a change to those
// asserts must be matched in the casts.
template <class T>
Ref<TNoResultPosExpr> Build(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value) {
  return MakeRef<T>(prog, pos, std::move(target), std::move(value));
}

}  // namespace

// ---------------------------------------------------------------- plain assignment

TAssignExpr::TAssignExpr(TzymProgram&, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value)
    : TNoResultPosExpr(pos),
      Target(std::move(target)),
      Value(std::move(value)),
      targetKind_(TargetKind(Target.get(), Value.get(), path_)) {
  // source_ marks a value that is itself a variable of the target's kind, so that Execute can copy
  // cell to cell. A Float target with an Integer variable as value gets no source_ and goes
  // through EvaluateFloat, which supplies the number as a float.
  if ((targetKind_ == tkIntVar && IsExactly<TIntVarExpr>(*Value)) ||
      (targetKind_ == tkFloatVar && IsExactly<TFloatVarExpr>(*Value)))
    source_ = Value;
}

// Chooses the store that Execute will use and fills `path` along the way. It runs inside the
// constructor's initialiser list, so Target, Value and path_ must be declared before targetKind_
// in the class. The class tests are exact because a subclass may store differently. Whatever fits
// no direct case becomes tkOther, which goes through AssignFromExpr and is therefore the fallback
// for a missing operand too.
uint8_t TAssignExpr::TargetKind(const TDataExpr* target, const TTypedExpr* value, TCellPath& path) {
  if (!target || !value) return tkOther;
  if (IsExactly<TIntVarExpr>(*target)) return tkIntVar;
  if (IsExactly<TFloatVarExpr>(*target)) return tkFloatVar;
  // A field, an element or a var parameter with a direct path: the same
  // store AssignFromExpr makes, without the call.
  if (!IsExactly<TRecordExpr>(*target) && !IsExactly<TStaticArrayExpr>(*target) && !IsExactly<TVarParamExpr>(*target) &&
      !IsExactly<TFieldExpr>(*target))
    return tkOther;
  // Direct paths exist for Integer and Float cells; a Boolean or String target, for example, stays
  // with the general store.
  const TCellKind kind = CellKindOf(target->ExprType());
  // CellPathOf is tested last, so `path` is filled just for a writable target of a fitting kind.
  // When tkOther is returned, `path` must not be relied on.
  if ((kind != ckInteger && kind != ckFloat) || !target->CanWrite() || !CellPathOf(*target, path)) return tkOther;
  // A path with a step has its own kinds, so that the store can be compiled with or without the
  // step instead of testing for it at run time. An Integer target in the frame gives tkIntFrame
  // without a step and tkIntFrameStep with one.
  const bool step = path.step != nullptr;
  switch (path.root) {
    case TCellPath::cpFrame:
      if (kind == ckInteger) return step ? tkIntFrameStep : tkIntFrame;
      return step ? tkFloatFrameStep : tkFloatFrame;
    case TCellPath::cpRef:
      if (kind == ckInteger) return step ? tkIntRefStep : tkIntRef;
      return step ? tkFloatRefStep : tkFloatRef;
    case TCellPath::cpObject:
      // There is no step variant for object roots in StoreThroughPath, so such a target takes the
      // general store.
      if (step) return tkOther;
      return kind == ckInteger ? tkIntObject : tkFloatObject;
    default: return tkOther;
  }
}

Ref<TNoResultPosExpr> TAssignExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                          Ref<TTypedExpr> value) {
  return Build<TAssignExpr>(prog, pos, std::move(target), std::move(value));
}

// Tests the two variable kinds first, then the direct paths, then the general store. In the
// variable cases the value is complete before the target's cell is looked up, so no cell reference
// is held while the value's evaluation runs.
void TAssignExpr::Execute(TzymExecution& exec) const {
  if (targetKind_ == tkIntVar) {
    // The comparison with Value guards the shortcut: if Value no longer is the node that source_
    // was taken from, the value is evaluated normally instead of being read from an outdated
    // variable.
    const int64_t v = source_.get() == Value.get() ? static_cast<const TIntVarExpr&>(*source_).Cell(exec).IntRef()
                                                   : Value->EvaluateInteger(exec);
    static_cast<const TIntVarExpr&>(*Target).Cell(exec).SetInt(v);
  } else if (targetKind_ == tkFloatVar) {
    const double v = source_.get() == Value.get() ? static_cast<const TFloatVarExpr&>(*source_).Cell(exec).FloatRef()
                                                  : Value->EvaluateFloat(exec);
    static_cast<const TFloatVarExpr&>(*Target).Cell(exec).SetDouble(v);
  } else if (targetKind_ != tkOther) {
    StoreThroughPath(exec);
  } else {
    Target->AssignFromExpr(exec, *Value);
  }
}

// Out of line, so that the variable stores above stay lean. The value
// first, then the cell (an element's index is evaluated only now).
void TAssignExpr::StoreThroughPath(TzymExecution& exec) const {
  // The template arguments repeat what TargetKind found, root and step, so a new kind needs a case
  // here as well as there. Without one it would fall to the default and use the general store.
  switch (targetKind_) {
    case tkIntFrame: StoreInt<TCellPath::cpFrame, false>(exec); return;
    case tkIntFrameStep: StoreInt<TCellPath::cpFrame, true>(exec); return;
    case tkIntRef: StoreInt<TCellPath::cpRef, false>(exec); return;
    case tkIntRefStep: StoreInt<TCellPath::cpRef, true>(exec); return;
    case tkFloatFrame: StoreFloat<TCellPath::cpFrame, false>(exec); return;
    case tkFloatFrameStep: StoreFloat<TCellPath::cpFrame, true>(exec); return;
    case tkFloatRef: StoreFloat<TCellPath::cpRef, false>(exec); return;
    case tkFloatRefStep: StoreFloat<TCellPath::cpRef, true>(exec); return;
    case tkIntObject: StoreInt<TCellPath::cpObject, false>(exec); return;
    case tkFloatObject: StoreFloat<TCellPath::cpObject, false>(exec); return;
    default: Target->AssignFromExpr(exec, *Value);
  }
}

// Index 0 is the target and any other index answers the value; the range is not checked.
TExprBase* TAssignExpr::GetSubExpr(int32_t index) const {
  return index == 0 ? static_cast<TExprBase*>(Target.get()) : Value.get();
}

// Replaces the node by a specialised one where value and target allow it, else answers the node
// itself. Constants are tried first, then nil, then integer steps, then string appends.
Ref<TProgramExpr> TAssignExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  // Subclasses inherit this method but mean something else by Target and Value. Without the exact
  // test, x += 5 on a node that does not override Simplify would be turned into x := 5.
  if (!IsExactly<TAssignExpr>(*this)) return Ref<TProgramExpr>(this);
  if (Value->HasConstantValue()) {
    TTypeSymbol* type = Value->ExprType();
    // The node is picked by the type of the constant, not of the target. The constant is evaluated
    // here, once, and handed to the new node, which also keeps Value.
    switch (CellKindOf(type)) {
      case ckInteger:
        return MakeRef<TAssignConstToIntegerVarExpr>(prog, Pos, Target, Value, Value->EvaluateInteger(exec));
      case ckFloat:
        return MakeRef<TAssignConstToFloatVarExpr>(prog, Pos, Target, Value, Value->EvaluateFloat(exec));
      case ckBoolean:
        return MakeRef<TAssignConstToBoolVarExpr>(prog, Pos, Target, Value, Value->EvaluateBoolean(exec));
      case ckString: {
        UnicodeString s;
        Value->EvaluateString(exec, s);
        return MakeRef<TAssignConstToStringVarExpr>(prog, Pos, Target, Value, std::move(s));
      }
      default: break;
    }
    // nil has no cell kind of its own here, so the target's type decides: an object variable and a
    // class reference get different nodes. The alias is stripped first because the exact class
    // tests would fail on an alias symbol.
    if (type && type->IsOfClass(TNilSymbol::StaticClass()) && Target->ExprType()) {
      TTypeSymbol* targetType = Target->ExprType()->WithoutAlias();
      if (IsExactly<TClassSymbol>(*targetType)) return MakeRef<TAssignNilToVarExpr>(prog, Pos, Target, Value);
      if (IsExactly<TClassOfSymbol>(*targetType))
        return MakeRef<TAssignNilClassToVarExpr>(prog, Pos, Target, Value);
    }
    // A constant without a special node ends here; the step and append forms below need a value
    // that contains the target.
    return Ref<TProgramExpr>(this);
  }
  // x := x + n and x := x - n on an Integer variable, s := s + t on a String
  // variable: the left operand is the target itself (same class, same cell).
  const auto sameAsTarget = [&](const TTypedExpr& operand) {
    // The cast is valid just for a variable target, so the caller must have established that
    // before calling this.
    return static_cast<const TVarExpr&>(*Target).SameVariable(operand);
  };
  // IntegerStepSign answers 0 when the value is not a step. Both other results imply a binary
  // node, which the cast below relies on. Only the left operand is compared, so x := 5 + x keeps
  // its general form.
  if (const int step = IntegerStepSign(*Value); step != 0 && IsExactly<TIntVarExpr>(*Target)) {
    const auto& op = static_cast<const TBinaryOpExpr&>(*Value);
    if (sameAsTarget(*op.Left)) {
      if (step > 0) return MakeRef<TIncIntVarExpr>(prog, Pos, Target, op.Right);
      return MakeRef<TDecIntVarExpr>(prog, Pos, Target, op.Right);
    }
  }
  // Null means that the value is no append to the target, and the node then stays as it is.
  if (auto append = MakeStringAppend(prog, Pos, Target, Value)) return append;
  return Ref<TProgramExpr>(this);
}

// ---------------------------------------------------------------- block assignments

TAssignDataExpr::TAssignDataExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                 Ref<TTypedExpr> value)
    : TAssignExpr(prog, pos, std::move(target), std::move(value)), Size(Target->DataSize()) {
  // Execute casts Value to TDataExpr on the strength of this check. Size was read from Target
  // rather than from the constructor's parameter, which had already been moved from.
  ZYM_ASSERT(Value->Class().InheritsFrom(TDataExpr::StaticClass()), "zymExprs");
}

void TAssignDataExpr::Execute(TzymExecution& exec) const {
  Target->CopyFromDataExpr(exec, static_cast<const TDataExpr&>(*Value));
}

// Assigns an array constant to a target that is not a dynamic array; both conditions are asserted
// here because Execute does not test them.
TAssignArrayConstantExpr::TAssignArrayConstantExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                   Ref<TTypedExpr> value)
    : TAssignDataExpr(prog, pos, std::move(target), std::move(value)) {
  ZYM_ASSERT(IsExactly<TArrayConstantExpr>(*Value), "zymExprs");
  // Stores into dynamic arrays go through the array object.
  ZYM_ASSERT(Target->ExprType() && !Target->ExprType()->BaseTypeOf()->IsOfClass(TDynamicArraySymbol::StaticClass()),
             "zymExprs");
}

void TAssignArrayConstantExpr::Execute(TzymExecution& exec) const {
  // The elements are collected in a separate block before the target is written. With a holding
  // (1, 2), a := [a[1], a[0]] thus reads both old values and stores (2, 1), and an exception
  // raised by an element leaves the target unchanged.
  TData block = static_cast<const TArrayConstantExpr&>(*Value).EvaluateIntoBlock(exec);
  // CopyFromData is given a bare cell pointer without a length, so a block shorter than the target
  // would be read past its end.
  ZYM_ASSERT(block.Length() >= Size, "zymExprs");
  Target->CopyFromData(exec, block.Cells());
}

// The value must be a data node and a constant at once: the base constructor asserts the first,
// this one the second.
TAssignConstDataToVarExpr::TAssignConstDataToVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                     Ref<TTypedExpr> value)
    : TAssignDataExpr(prog, pos, std::move(target), std::move(value)) {
  ZYM_ASSERT(Value->Class().InheritsFrom(TConstExpr::StaticClass()), "zymExprs");
}

// Reads the cells held by the constant node directly, without evaluating it again.
void TAssignConstDataToVarExpr::Execute(TzymExecution& exec) const {
  Target->CopyFromData(exec, static_cast<const TConstExpr&>(*Value).Data.Cells());
}

// ---------------------------------------------------------------- constant stores

TAssignConstToIntegerVarExpr::TAssignConstToIntegerVarExpr(TzymProgram& prog, const TScriptPos& pos,
                                                           Ref<TDataExpr> target, Ref<TTypedExpr> value,
                                                           int64_t constant)
    : TAssignConstExpr(prog, pos, std::move(target), std::move(value)), Constant(constant) {}

// `constant` is the value already evaluated as a float by TAssignExpr::Simplify, while `value`
// stays in the base node as the subexpression.
TAssignConstToFloatVarExpr::TAssignConstToFloatVarExpr(TzymProgram& prog, const TScriptPos& pos,
                                                       Ref<TDataExpr> target, Ref<TTypedExpr> value, double constant)
    : TAssignConstExpr(prog, pos, std::move(target), std::move(value)), Constant(constant) {}

TAssignConstToBoolVarExpr::TAssignConstToBoolVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                     Ref<TTypedExpr> value, bool constant)
    : TAssignConstExpr(prog, pos, std::move(target), std::move(value)), Constant(constant) {}

// The text is taken by value and moved into the node, so the caller gives up its own string.
TAssignConstToStringVarExpr::TAssignConstToStringVarExpr(TzymProgram& prog, const TScriptPos& pos,
                                                         Ref<TDataExpr> target, Ref<TTypedExpr> value,
                                                         UnicodeString constant)
    : TAssignConstExpr(prog, pos, std::move(target), std::move(value)), Constant(std::move(constant)) {}

// ---------------------------------------------------------------- compound assignments

Ref<TNoResultPosExpr> TPlusAssignIntExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                 Ref<TTypedExpr> value) {
  return Build<TPlusAssignIntExpr>(prog, pos, std::move(target), std::move(value));
}

// The variant forms: target value op value through the variant
// arithmetic, stored back as a variant.
template <Variant (*Op)(const Variant&, const Variant&)>
void VariantOpAssign(const TAssignExpr& node, TzymExecution& exec) {
  // Both operands are read before anything is stored, the target first and then the value. Op is a
  // template argument, so each operator gets its own instance, and fitting the result to the
  // target's type is left to AssignVariant.
  Variant a, b;
  node.Target->EvaluateIntoVariant(exec, a);
  node.Value->EvaluateIntoVariant(exec, b);
  node.Target->AssignVariant(exec, Op(a, b));
}

Ref<TNoResultPosExpr> TPlusAssignExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                              Ref<TTypedExpr> value) {
  return Build<TPlusAssignExpr>(prog, pos, std::move(target), std::move(value));
}
void TPlusAssignExpr::Execute(TzymExecution& exec) const { VariantOpAssign<VarAdd>(*this, exec); }

Ref<TNoResultPosExpr> TMinusAssignExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                               Ref<TTypedExpr> value) {
  return Build<TMinusAssignExpr>(prog, pos, std::move(target), std::move(value));
}
void TMinusAssignExpr::Execute(TzymExecution& exec) const { VariantOpAssign<VarSub>(*this, exec); }

Ref<TNoResultPosExpr> TMultAssignExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                              Ref<TTypedExpr> value) {
  return Build<TMultAssignExpr>(prog, pos, std::move(target), std::move(value));
}
void TMultAssignExpr::Execute(TzymExecution& exec) const { VariantOpAssign<VarMul>(*this, exec); }

void TPlusAssignIntExpr::Execute(TzymExecution& exec) const {
  // The same pattern as in the variant form, on plain integers. WrappingAdd is used because signed
  // overflow is undefined in C++; here 9223372036854775807 + 1 wraps to -9223372036854775808.
  int64_t a = Target->EvaluateInteger(exec);
  int64_t b = Value->EvaluateInteger(exec);
  Target->AssignInteger(exec, WrappingAdd(a, b));
}

// A plain Integer variable can be updated in its cell, which saves the separate read and store.
// Other targets, such as fields and elements, keep the general form.
Ref<TProgramExpr> TPlusAssignIntExpr::Simplify(TzymProgram& prog, TzymExecution&) {
  if (IsExactly<TIntVarExpr>(*Target)) return MakeRef<TIncIntVarExpr>(prog, Pos, Target, Value);
  return Ref<TProgramExpr>(this);
}

Ref<TNoResultPosExpr> TPlusAssignFloatExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                   Ref<TTypedExpr> value) {
  return Build<TPlusAssignFloatExpr>(prog, pos, std::move(target), std::move(value));
}

// Float sums have no in-place node here, so this form also serves plain Float variables.
void TPlusAssignFloatExpr::Execute(TzymExecution& exec) const {
  double a = Target->EvaluateFloat(exec);
  double b = Value->EvaluateFloat(exec);
  Target->AssignFloat(exec, a + b);
}

Ref<TNoResultPosExpr> TPlusAssignStrExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                 Ref<TTypedExpr> value) {
  return Build<TPlusAssignStrExpr>(prog, pos, std::move(target), std::move(value));
}

// Builds the whole result in a local string and then assigns it. For a String variable, Simplify
// replaces this by an append to the cell.
void TPlusAssignStrExpr::Execute(TzymExecution& exec) const {
  UnicodeString a, b;
  Target->EvaluateString(exec, a);
  Value->EvaluateString(exec, b);
  a.Append(b);
  Target->AssignString(exec, a);
}

// Unlike TAssignExpr::Simplify, this does not look for a constant text, so s += 'x' becomes the
// general append node rather than the constant one.
Ref<TProgramExpr> TPlusAssignStrExpr::Simplify(TzymProgram& prog, TzymExecution&) {
  if (IsExactly<TStrVarExpr>(*Target)) return MakeRef<TAppendStringVarExpr>(prog, Pos, Target, Value);
  return Ref<TProgramExpr>(this);
}

Ref<TNoResultPosExpr> TMinusAssignIntExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                  Ref<TTypedExpr> value) {
  return Build<TMinusAssignIntExpr>(prog, pos, std::move(target), std::move(value));
}

// Target minus value, in that order, with the result wrapping at 64 bits.
void TMinusAssignIntExpr::Execute(TzymExecution& exec) const {
  int64_t a = Target->EvaluateInteger(exec);
  int64_t b = Value->EvaluateInteger(exec);
  Target->AssignInteger(exec, WrappingSub(a, b));
}

// The counterpart of the += case: the amount stays as written and the decrement node does the
// subtraction.
Ref<TProgramExpr> TMinusAssignIntExpr::Simplify(TzymProgram& prog, TzymExecution&) {
  if (IsExactly<TIntVarExpr>(*Target)) return MakeRef<TDecIntVarExpr>(prog, Pos, Target, Value);
  return Ref<TProgramExpr>(this);
}

Ref<TNoResultPosExpr> TMinusAssignFloatExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                    Ref<TTypedExpr> value) {
  return Build<TMinusAssignFloatExpr>(prog, pos, std::move(target), std::move(value));
}

void TMinusAssignFloatExpr::Execute(TzymExecution& exec) const {
  double a = Target->EvaluateFloat(exec);
  double b = Value->EvaluateFloat(exec);
  Target->AssignFloat(exec, a - b);
}

Ref<TNoResultPosExpr> TMultAssignIntExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                 Ref<TTypedExpr> value) {
  return Build<TMultAssignIntExpr>(prog, pos, std::move(target), std::move(value));
}

// Wraps like the sum, so the low 64 bits of the product are kept: 4294967296 * 4294967296 stores
// 0.
void TMultAssignIntExpr::Execute(TzymExecution& exec) const {
  int64_t a = Target->EvaluateInteger(exec);
  int64_t b = Value->EvaluateInteger(exec);
  Target->AssignInteger(exec, WrappingMul(a, b));
}

Ref<TNoResultPosExpr> TMultAssignFloatExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                   Ref<TTypedExpr> value) {
  return Build<TMultAssignFloatExpr>(prog, pos, std::move(target), std::move(value));
}

void TMultAssignFloatExpr::Execute(TzymExecution& exec) const {
  double a = Target->EvaluateFloat(exec);
  double b = Value->EvaluateFloat(exec);
  Target->AssignFloat(exec, a * b);
}

Ref<TNoResultPosExpr> TDivideAssignExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                Ref<TTypedExpr> value) {
  return Build<TDivideAssignExpr>(prog, pos, std::move(target), std::move(value));
}

void TDivideAssignExpr::Execute(TzymExecution& exec) const {
  double a = Target->EvaluateFloat(exec);
  double b = Value->EvaluateFloat(exec);
  Target->AssignFloat(exec, a / b);
}

// The table is built on the first call and shared afterwards. Its entries are matched to the
// fields by position: integer, float, string and variant for +=, the same without string for -=
// and *=, then division. All the functions have the same signature, so two swapped entries would
// still compile and create the wrong node.
const TAssignFactories& AssignFactories() noexcept {
  static const TAssignFactories factories{
      &TPlusAssignIntExpr::Create,  &TPlusAssignFloatExpr::Create,  &TPlusAssignStrExpr::Create,
      &TPlusAssignExpr::Create,     &TMinusAssignIntExpr::Create,   &TMinusAssignFloatExpr::Create,
      &TMinusAssignExpr::Create,    &TMultAssignIntExpr::Create,    &TMultAssignFloatExpr::Create,
      &TMultAssignExpr::Create,     &TDivideAssignExpr::Create,
  };
  return factories;
}

// ---------------------------------------------------------------- in-place updates

TIncIntVarExpr::TIncIntVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                               Ref<TTypedExpr> value)
    : TAssignExpr(prog, pos, std::move(target), std::move(value)) {
  // Execute casts Target to TIntVarExpr and takes a reference into its cell, which is valid for
  // exactly this class.
  ZYM_ASSERT(IsExactly<TIntVarExpr>(*Target), "zymExprs");
}

// The amount is evaluated before the cell is referenced, so the sum uses the variable as that
// evaluation leaves it. With x at 1, an amount that sets x to 10 and answers 2 leaves 12.
void TIncIntVarExpr::Execute(TzymExecution& exec) const {
  int64_t n = Value->EvaluateInteger(exec);
  int64_t& cell = static_cast<const TIntVarExpr&>(*Target).Cell(exec).IntRef();
  cell = WrappingAdd(cell, n);
}

TDecIntVarExpr::TDecIntVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                               Ref<TTypedExpr> value)
    : TAssignExpr(prog, pos, std::move(target), std::move(value)) {
  ZYM_ASSERT(IsExactly<TIntVarExpr>(*Target), "zymExprs");
}

// Same order as the increment: for x := x - x with x at 5, the amount 5 is read first and the cell
// then becomes 0.
void TDecIntVarExpr::Execute(TzymExecution& exec) const {
  int64_t n = Value->EvaluateInteger(exec);
  int64_t& cell = static_cast<const TIntVarExpr&>(*Target).Cell(exec).IntRef();
  cell = WrappingSub(cell, n);
}

TAppendStringVarExpr::TAppendStringVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                           Ref<TTypedExpr> value)
    : TAssignExpr(prog, pos, std::move(target), std::move(value)) {
  ZYM_ASSERT(IsExactly<TStrVarExpr>(*Target), "zymExprs");
}

// The text goes into its own local before the cell is touched, so s += s with 'ab' appends the old
// contents once and gives 'abab'.
void TAppendStringVarExpr::Execute(TzymExecution& exec) const {
  UnicodeString text;
  Value->EvaluateString(exec, text);
  AppendToStringCell(static_cast<const TStrVarExpr&>(*Target).Cell(exec), text);
}

TAppendConstStringVarExpr::TAppendConstStringVarExpr(TzymProgram& prog, const TScriptPos& pos,
                                                     Ref<TDataExpr> target, Ref<TTypedExpr> value,
                                                     UnicodeString text)
    : TAssignExpr(prog, pos, std::move(target), std::move(value)), Text(std::move(text)) {
  ZYM_ASSERT(IsExactly<TStrVarExpr>(*Target), "zymExprs");
}

// The text was fixed when the node was built, so nothing is evaluated here and Value serves as the
// subexpression alone.
void TAppendConstStringVarExpr::Execute(TzymExecution& exec) const {
  AppendToStringCell(static_cast<const TStrVarExpr&>(*Target).Cell(exec), Text);
}

// Turns s := s + a + b into an append of a + b to s. It answers null when the target is not a
// plain String variable or when the leftmost operand is something else, as in s := a + s.
Ref<TNoResultPosExpr> MakeStringAppend(TzymProgram& prog, const TScriptPos& pos, const Ref<TDataExpr>& target,
                                       const Ref<TTypedExpr>& value) {
  if (!IsExactly<TStrVarExpr>(*target)) return nullptr;
  const auto& var = static_cast<const TVarExpr&>(*target);
  // The concatenations down the left spine, outermost first.
  std::vector<TBinaryOpExpr*> chain;
  // Concatenation nests to the left, so s + a + b is (s + a) + b. The walk collects (s + a) + b,
  // then s + a, and stops there because the left operand of the latter is the target.
  for (TTypedExpr* node = value.get(); IsExactly<TAddStrExpr>(*node);) {
    auto* op = static_cast<TBinaryOpExpr*>(node);
    chain.push_back(op);
    if (var.SameVariable(*op->Left)) break;
    node = op->Left.get();
  }
  if (chain.empty() || !var.SameVariable(*chain.back()->Left)) return nullptr;
  // Rebuild the spine without its leftmost operand, innermost first.
  Ref<TTypedExpr> rest = chain.back()->Right;
  // Starts with the operand next to the target and works outwards. For the two links above, `rest`
  // begins as a, and the one pass with i = 0 makes a + b. A single link leaves the loop without a
  // pass. New nodes are made, so the original value is not altered if it is used elsewhere.
  for (size_t i = chain.size() - 1; i-- > 0;) {
    auto link = MakeRef<TAddStrExpr>(prog, std::move(rest), chain[i]->Right);
    // The new link takes the position of the concatenation it replaces, so it still refers to the
    // same place in the script.
    link->Pos = chain[i]->Pos;
    rest = std::move(link);
  }
  // This catches a single constant operand, as in s := s + 'x'. Two constants in a row form a
  // concatenation node and take the general append.
  if (IsExactly<TConstStringExpr>(*rest)) {
    UnicodeString text = static_cast<const TConstStringExpr&>(*rest).Value;
    return MakeRef<TAppendConstStringVarExpr>(prog, pos, target, rest, std::move(text));
  }
  return MakeRef<TAppendStringVarExpr>(prog, pos, target, rest);
}

// Appends to the cell's own string. The cell must already hold a string; appending an empty text
// to an empty cell leaves the buffer null and the cell unmanaged.
void AppendToStringCell(Variant& cell, const UnicodeString& text) {
  ZYM_ASSERT(cell.IsString(), "zymStack");
  cell.StringRef().Append(text);
  // An empty string cell holds no buffer and is not counted until now.
  cell.managed = cell.u.s != nullptr;
}

// ---------------------------------------------------------------- swaps and initialisation

TSwapExpr::TSwapExpr(const TScriptPos& pos, Ref<TDataExpr> a, Ref<TDataExpr> b)
    : TNoResultPosExpr(pos), A(std::move(a)), B(std::move(b)) {}

TExprBase* TSwapExpr::GetSubExpr(int32_t index) const { return index == 0 ? A.get() : B.get(); }

// Exchanges two values of equal size; the size is taken from A, so B must have as many cells.
void TSwapExpr::Execute(TzymExecution& exec) const {
  const int32_t size = A->DataSize();
  if (size == 1) {
    // Both values are in locals before the first store, so writing A cannot disturb what B
    // receives.
    Variant a;
    A->EvaluateIntoVariant(exec, a);
    Variant b = B->Evaluate(exec);
    A->AssignVariant(exec, b);
    B->AssignVariant(exec, a);
    return;
  }
  // Larger values need one saved copy. With A as (1, 2) and B as (3, 4), saved holds (1, 2), A
  // becomes (3, 4), and B is then filled from saved.
  TData saved(size);
  CopyCellRun(A->DataPointer(exec).p, saved.Cells(), size);
  A->CopyFromDataExpr(exec, *B);
  B->CopyFromData(exec, saved.Cells());
}

// Tries to prepare the type's default cells once, so that Execute can copy them instead of working
// them out on each run. Every early return leaves image_ unset, and Execute then fills the
// defaults itself.
TInitDataExpr::TInitDataExpr(const TScriptPos& pos, Ref<TDataExpr> expr) : TNoResultPosExpr(pos), Expr(std::move(expr)) {
  TTypeSymbol* type = Expr ? Expr->ExprType() : nullptr;
  const int32_t size = type ? type->Size() : 0;
  // Covers a missing type, whose size counts as 0, and keeps large types from holding a second
  // full copy of their cells in the node.
  if (size <= 0 || size > kMaxImage) return;
  TData cells(size);
  try {
    type->FillDefault(TDataPtr{cells.Cells(), cells.Block()});
  } catch (const Exception&) {
    return;  // a type without defaults fails where it runs, as before
  }
  // Execute copies the image with the unmanaged copy, which is meant for cells without counted
  // contents. One managed cell is therefore enough to give up the image for the whole value.
  for (int32_t i = 0; i < size; ++i)
    if (cells.Cells()[i].managed) return;
  image_ = std::move(cells);
}

// The target's address is determined at run time in both cases; just the source of the defaults
// differs.
void TInitDataExpr::Execute(TzymExecution& exec) const {
  if (HasImage())
    CopyUnmanagedCellRun(image_.Cells(), Expr->DataPointer(exec).p, image_.Length());
  else
    Expr->ExprType()->FillDefault(Expr->DataPointer(exec));
}

}  // namespace zym
