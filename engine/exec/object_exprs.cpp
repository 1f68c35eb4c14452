/*
 * Evaluates the operators on object, interface and class references: type tests, casts, identity
 * comparison and Assigned. The constructors of the tests take the class or interface from the
 * right operand's type and note which operands have a directly readable cell; evaluation then gets
 * the object through ObjectOf, which reads that cell or evaluates into a hold. The object casts
 * instead evaluate to an owned reference, because they hand it on to the caller, and their Variant
 * forms are built on EvaluateObject. A nil operand makes a type test false and a cast yield nil.
 * Class references travel as integers, with 0 for none.
 */
#include "zym/exec/object_exprs.h"

#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/exec/program.h"
#include "zym/symbols/class_symbols.h"
#include "zym/util/format.h"

namespace zym {

namespace {

TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

// The class a class-reference operand names through its type: the class
// of a class-of (or other meta) type, or a class type itself.
TClassSymbol* ClassNamedBy(const TTypedExpr& operand) {
  TTypeSymbol* t = Unaliased(operand.ExprType());
  // A class-of type is followed to the class it stands for, and aliases are stripped a second time
  // because that class may itself be named through one. A plain class type skips this step.
  if (t && t->IsOfClass(TStructuredTypeMetaSymbol::StaticClass()))
    t = Unaliased(static_cast<TStructuredTypeMetaSymbol*>(t)->StructSymbol());
  ZYM_ASSERT(t && t->IsOfClass(TClassSymbol::StaticClass()), "zymExprs");
  return static_cast<TClassSymbol*>(t);
}

TInterfaceSymbol* InterfaceNamedBy(const TTypedExpr& operand) {
  TTypeSymbol* t = Unaliased(operand.ExprType());
  ZYM_ASSERT(t && t->IsOfClass(TInterfaceSymbol::StaticClass()), "zymExprs");
  return static_cast<TInterfaceSymbol*>(t);
}

// The interface value behind a reference of an interface type.
TScriptInterface& AsInterfaceValue(TScriptObj& obj) {
  // The exact class is checked because the callers read Instance through the cast, which would be
  // foreign memory in another kind of object.
  ZYM_ASSERT(IsExactly<TScriptInterface>(obj), "zymExprs");
  return static_cast<TScriptInterface&>(obj);
}

UnicodeString ClassText(const TClassSymbol* cls) { return SafeDisplayText(cls); }

const TDataExpr* DirectCell(const TTypedExpr& node) noexcept { return DirectCellOf(node); }

// The object of an operand: read from the cell of a direct operand, whose
// cell keeps it alive while it is used at once; anything else is evaluated
// into `hold`.
inline TScriptObj* ObjectOf(TzymExecution& exec, const TTypedExpr& node, const TDataExpr* direct,
                            Ref<TScriptObj>& hold) {
  if (direct) return ObjectInCell(*direct->DataPointer(exec).p);
  // The returned pointer carries no reference. In this case only `hold` keeps the object alive, so
  // callers declare `hold` in the scope where they use the result.
  node.EvaluateObject(exec, hold);
  return hold.get();
}

}  // namespace

// Walks up the parent chain comparing symbols by identity, so a class inherits from itself and a
// null `cls` gives false. With B derived from A, (B, A) matches at the second step, while (A, B)
// runs off the top of the chain and gives false.
bool ClassInheritsFrom(const TClassSymbol* cls, const TClassSymbol* ancestor) noexcept {
  for (const TClassSymbol* c = cls; c; c = c->ParentClass())
    if (c == ancestor) return true;
  return false;
}

// ---------------------------------------------------------------- type tests

TIsOpExpr::TIsOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBooleanBinOpExpr(prog, std::move(left), std::move(right)),
      target_(ClassNamedBy(*Right)),
      direct_(DirectCell(*Left)) {}

bool TIsOpExpr::EvaluateBoolean(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptObj* obj = ObjectOf(exec, *Left, direct_, hold);
  // Only the left operand is evaluated; target_ was fixed from the right operand's type at
  // construction.
  return obj && ClassInheritsFrom(obj->ClassSymbol(), target_);
}

TImplementsIntfOpExpr::TImplementsIntfOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBooleanBinOpExpr(prog, std::move(left), std::move(right)),
      intf_(InterfaceNamedBy(*Right)),
      direct_(DirectCell(*Left)) {}

bool TImplementsIntfOpExpr::EvaluateBoolean(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptObj* obj = ObjectOf(exec, *Left, direct_, hold);
  // A nil object and an object without a class symbol both answer false.
  TClassSymbol* cls = obj ? obj->ClassSymbol() : nullptr;
  return cls && cls->ImplementsInterface(intf_);
}

TClassImplementsIntfOpExpr::TClassImplementsIntfOpExpr(TzymProgram& prog, Ref<TTypedExpr> left,
                                                       Ref<TTypedExpr> right)
    : TBooleanBinOpExpr(prog, std::move(left), std::move(right)), intf_(InterfaceNamedBy(*Right)) {}

bool TClassImplementsIntfOpExpr::EvaluateBoolean(TzymExecution& exec) const {
  // The left operand is a class reference, not an instance, so there is no object to hold; a
  // reference that yields no class answers false.
  TClassSymbol* cls = ClassOfRef(Left->EvaluateInteger(exec));
  return cls && cls->ImplementsInterface(intf_);
}

// ---------------------------------------------------------------- casts

TAsCastExpr::TAsCastExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand, TTypeSymbol* target)
    : TUnaryOpExpr(prog, std::move(operand)), Pos(pos) {
  // The target is kept only as the expression's type. The casts read it back from exprType_ with
  // an unchecked cast, so the type must not be changed after construction.
  SetExprType(target);
}

void TAsCastExpr::RaiseCast(TzymExecution& exec, std::u16string_view format, const UnicodeString& from,
                            const UnicodeString& to) const {
  // The source name fills the format's first placeholder and the target name the second. Callers
  // count on this not returning: their next step uses the result without another test.
  RaiseScriptError(exec, EClassCast(Format(format, {from, to})));
}

Variant TObjectCastExpr::Evaluate(TzymExecution& exec) const {
  Ref<TScriptObj> obj;
  EvaluateObject(exec, obj);
  return Variant::Obj(obj.get());
}

void TObjectCastExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Ref<TScriptObj> obj;
  // `out` is written only after the cast has succeeded, so a cast that raises leaves the caller's
  // Variant as it was.
  EvaluateObject(exec, obj);
  out.SetObject(obj.get());
}

TObjAsClassExpr::TObjAsClassExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand,
                                 TClassSymbol* target)
    : TObjectCastExpr(prog, pos, std::move(operand), target) {}

void TObjAsClassExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  Operand->EvaluateObject(exec, out);
  // Nil casts to any class. The operand was evaluated straight into `out`, since a successful cast
  // returns the same reference; when the check below raises, `out` already holds the object.
  if (!out) return;
  auto* target = static_cast<TClassSymbol*>(exprType_);
  TClassSymbol* cls = out->ClassSymbol();
  if (!ClassInheritsFrom(cls, target)) [[unlikely]]
    RaiseCast(exec, kCantCastInstance, ClassText(cls), ClassText(target));
}

TObjAsIntfExpr::TObjAsIntfExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand,
                               TInterfaceSymbol* target)
    : TObjectCastExpr(prog, pos, std::move(operand), target) {}

void TObjAsIntfExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  // A local is needed because the result is a different object, the interface value that wraps
  // this one.
  Ref<TScriptObj> obj;
  Operand->EvaluateObject(exec, obj);
  if (!obj) {
    // `out` may still hold an earlier reference, so nil has to be written explicitly.
    out.reset();
    return;
  }
  auto* intf = static_cast<TInterfaceSymbol*>(exprType_);
  TClassSymbol* cls = obj->ClassSymbol();
  TResolvedInterface resolved;
  if (!cls || !cls->ResolveInterface(intf, &resolved)) [[unlikely]]
    RaiseCast(exec, kDoesNotImplement, ClassText(cls), SafeDisplayText(intf));
  // The new interface value takes over both the instance reference and the implementations that
  // ResolveInterface filled in, so neither local may be used after this.
  out = MakeRef<TScriptInterface>(intf, std::move(obj), std::move(resolved.Implementations));
}

TIntfAsIntfExpr::TIntfAsIntfExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand,
                                 TInterfaceSymbol* target)
    : TObjectCastExpr(prog, pos, std::move(operand), target) {}

void TIntfAsIntfExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  Ref<TScriptObj> value;
  Operand->EvaluateObject(exec, value);
  if (!value) {
    out.reset();
    return;
  }
  // The check runs against the instance's class, not the source interface, so a cast between
  // unrelated interfaces succeeds when the class implements both. The reference is copied, not
  // moved, because others may share this interface value.
  Ref<TScriptObj> instance = AsInterfaceValue(*value).Instance;
  auto* intf = static_cast<TInterfaceSymbol*>(exprType_);
  // An interface value with an empty instance ends in the cast error below, unlike a nil
  // reference, which has already returned nil.
  TClassSymbol* cls = instance ? instance->ClassSymbol() : nullptr;
  TResolvedInterface resolved;
  if (!cls || !cls->ResolveInterface(intf, &resolved)) [[unlikely]]
    RaiseCast(exec, kCantCastIntfToIntf, ClassText(cls), SafeDisplayText(intf));
  out = MakeRef<TScriptInterface>(intf, std::move(instance), std::move(resolved.Implementations));
}

TIntfAsClassExpr::TIntfAsClassExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> operand,
                                   TClassSymbol* target)
    : TObjectCastExpr(prog, pos, std::move(operand), target) {}

void TIntfAsClassExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  Ref<TScriptObj> value;
  Operand->EvaluateObject(exec, value);
  if (!value) {
    out.reset();
    return;
  }
  Ref<TScriptObj> instance = AsInterfaceValue(*value).Instance;
  auto* target = static_cast<TClassSymbol*>(exprType_);
  TClassSymbol* cls = instance ? instance->ClassSymbol() : nullptr;
  // No separate null test is needed as in the interface casts, because ClassInheritsFrom accepts a
  // null class and answers false.
  if (!ClassInheritsFrom(cls, target)) [[unlikely]]
    RaiseCast(exec, kCantCastIntfToClass, ClassText(cls), ClassText(target));
  // The result is the wrapped instance itself; the interface value is released when `value` goes
  // out of scope.
  out = std::move(instance);
}

int64_t TClassAsClassExpr::EvaluateInteger(TzymExecution& exec) const {
  const int64_t ref = Operand->EvaluateInteger(exec);
  TClassSymbol* cls = ClassOfRef(ref);
  if (!cls) return 0;
  // The target here is a class-reference type, so the class is compared through its meta symbol
  // and not by walking parents. On success the integer is passed on unchanged.
  if (!exprType_->CompatibleWith(cls->MetaSymbol())) [[unlikely]]
    RaiseCast(exec, kCantCastClass, ClassText(cls), TypeNameText(exprType_));
  return ref;
}

TObjToClassTypeExpr::TObjToClassTypeExpr(TzymProgram& prog, Ref<TTypedExpr> operand, TTypeSymbol* metaType)
    : TUnaryOpIntExpr(prog, std::move(operand)), direct_(DirectCell(*Operand)) {
  // The value is computed as an integer, but the node is typed as a class reference so that the
  // operators above it see the class.
  SetExprType(metaType);
}

int64_t TObjToClassTypeExpr::EvaluateInteger(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptObj* obj = ObjectOf(exec, *Operand, direct_, hold);
  // Gives the class of the actual instance, which may descend from the operand's declared class;
  // nil gives 0, the empty class reference.
  return obj ? ClassRefOf(obj->ClassSymbol()) : 0;
}

// ---------------------------------------------------------------- comparisons

TObjectCompareExpr::TObjectCompareExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right)
    : TBooleanBinOpExpr(prog, std::move(left), std::move(right)),
      leftCell_(DirectCell(*Left)),
      rightCell_(DirectCell(*Right)) {}

// A direct left operand is read without a hold only when the right one is
// direct as well: evaluating the right one could release the left object,
// and a new object at the same address would then compare equal.
bool TObjectCompareExpr::SameObjects(TzymExecution& exec) const {
  Ref<TScriptObj> holdLeft, holdRight;
  TScriptObj* a = ObjectOf(exec, *Left, rightCell_ ? leftCell_ : nullptr, holdLeft);
  // The right operand needs no such care: nothing is evaluated between reading its cell and the
  // comparison.
  TScriptObj* b = ObjectOf(exec, *Right, rightCell_, holdRight);
  // Compares identity, not contents: two nil references are equal, and two instances with the same
  // field values are not.
  return a == b;
}

bool TObjCmpEqualExpr::EvaluateBoolean(TzymExecution& exec) const { return SameObjects(exec); }
bool TObjCmpNotEqualExpr::EvaluateBoolean(TzymExecution& exec) const { return !SameObjects(exec); }
bool TIntfCmpExpr::EvaluateBoolean(TzymExecution& exec) const { return SameObjects(exec); }

// ---------------------------------------------------------------- Assigned

TAssignedInstanceExpr::TAssignedInstanceExpr(TzymProgram& prog, Ref<TTypedExpr> operand)
    : TUnaryOpBoolExpr(prog, std::move(operand)), direct_(DirectCell(*Operand)) {}

bool TAssignedInstanceExpr::EvaluateBoolean(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  // Only the reference counts. Destroyed() is not asked, so a variable that still refers to a
  // destroyed object answers true, although a field access through it raises.
  return ObjectOf(exec, *Operand, direct_, hold) != nullptr;
}

bool TAssignedMetaClassExpr::EvaluateBoolean(TzymExecution& exec) const {
  // Testing the integer is enough; the class itself need not be looked up.
  return Operand->EvaluateInteger(exec) != 0;
}

bool TAssignedFuncPtrExpr::EvaluateBoolean(TzymExecution& exec) const {
  // The routine value is fetched as a Variant, which keeps whatever object it holds alive until
  // the pointer has been tested.
  Variant v;
  Operand->EvaluateIntoVariant(exec, v);
  return v.ToInterface() != nullptr;
}

}  // namespace zym
