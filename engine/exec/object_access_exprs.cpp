/*
 * Builds and evaluates the nodes that reach storage inside script objects: instance fields and
 * dynamic array elements. The constructors settle once, from the class of the operand node, how
 * the object is found later: straight from a stack cell, through a data node's address or, for
 * fields, by evaluating a held reference. The inline Ptr methods use that choice and come here for
 * the held case and for errors. Storing into an array element is a statement node of its own,
 * which evaluates array, index and value in that order and writes last.
 */
#include "zym/exec/object_access_exprs.h"

#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

// A node whose cells hold the object. A call answers its result only through
// evaluation: its cells are temporaries that a single-cell result never has.
TDataExpr* AsDataNode(TTypedExpr* node) noexcept {
  if (!node || !node->Class().InheritsFrom(TDataExpr::StaticClass())) return nullptr;
  if (node->Class().InheritsFrom(TFuncExprBase::StaticClass())) return nullptr;
  return static_cast<TDataExpr*>(node);
}

int32_t ElementSizeOf(const TTypedExpr& array) {
  TTypeSymbol* type = array.ExprType() ? array.ExprType()->WithoutAlias() : nullptr;
  ZYM_ASSERT(type && type->IsOfClass(TDynamicArraySymbol::StaticClass()), "zymExprs");
  TTypeSymbol* element = static_cast<TDynamicArraySymbol*>(type)->ElementType();
  // An array type without an element type counts as one cell, so Execute stores it as a single
  // Variant.
  return element ? element->Size() : 1;
}

// A variable whose value is its own cell of the current frame or of the
// globals (by-reference parameters and variables of enclosing routines
// are not), or null.
const TVarExpr* FrameVariable(const TExprBase& node) noexcept {
  // The exact class is tested because a subclass may keep its value elsewhere, while the callers
  // go on to read frame_[frameOffset_] without asking the node.
  if (IsExactly<TObjectVarExpr>(node) || IsExactly<TSelfVarExpr>(node) || IsExactly<TVarExpr>(node))
    return static_cast<const TVarExpr*>(&node);
  return nullptr;
}

}  // namespace

const TDataExpr* DirectCellOf(const TTypedExpr& node) noexcept {
  const ClassInfo& c = node.Class();
  // Subclasses pass here, unlike in FrameVariable, because the callers go through DataPointer,
  // which a subclass can answer in its own way.
  if (c.InheritsFrom(TVarExpr::StaticClass()) || c.InheritsFrom(TConstExpr::StaticClass()))
    return static_cast<const TDataExpr*>(&node);
  return nullptr;
}

// ---------------------------------------------------------------- fields

TFieldExpr::TFieldExpr(const TScriptPos& pos, Ref<TTypedExpr> object, TTypeSymbol* fieldType, int32_t fieldOffset)
    : TPosDataExpr(pos), object_(std::move(object)), objectData_(AsDataNode(object_.get())), offset_(fieldOffset) {
  SetExprType(fieldType);
  // Reads object_ because the parameter is already moved from. For any other object frame_ stays
  // null, and Ptr turns to objectData_ or HeldFieldPtr.
  if (const TVarExpr* var = FrameVariable(*object_)) {
    frame_ = var->Frame();
    frameOffset_ = var->FrameOffset();
    path_ = TCellPath{TCellPath::cpObject, frame_, frameOffset_, offset_, nullptr, this};
  }
}

Ref<TFieldExpr> TFieldExpr::Create(const TScriptPos& pos, Ref<TTypedExpr> object, TFieldSymbol* field) {
  TTypeSymbol* type = field->SymType();
  // This test must stay the same as the constructor's: TFieldPathExpr uses path_ without looking
  // at its root, so it may be chosen only when the constructor fills path_.
  if (FrameVariable(*object))
    return MakeCellAccess<TFieldPathExpr<TFieldExpr>>(type, pos, std::move(object), type, field->Offset());
  return MakeCellAccess<TFieldExpr>(type, pos, std::move(object), type, field->Offset());
}

Ref<TFieldExpr> TReadOnlyFieldExpr::Create(const TScriptPos& pos, Ref<TTypedExpr> object, TFieldSymbol* field) {
  TTypeSymbol* type = field->SymType();
  if (FrameVariable(*object))
    return MakeCellAccess<TFieldPathExpr<TReadOnlyFieldExpr>>(type, pos, std::move(object), type, field->Offset());
  return MakeCellAccess<TReadOnlyFieldExpr>(type, pos, std::move(object), type, field->Offset());
}

TDataPtr TFieldExpr::HeldFieldPtr(TzymExecution& e) const {
  Ref<TScriptObj> obj;
  object_->EvaluateObject(e, obj);
  if (!obj || obj->Destroyed()) [[unlikely]]
    RaiseUnusableObject(e, obj.get());
  // A count of 1 means `obj` is the last reference and the instance goes when this method returns,
  // so its cells must be handed over first or the returned address would dangle. With a count of 2
  // another holder remains.
  if (obj->RefCount() == 1) HoldTemporaryCells(obj->Data);
  return {obj->Data.Cells() + offset_, obj->Data.Block()};
}

void TFieldExpr::RaiseUnusableObject(TzymExecution& e, const TScriptObj* obj) const {
  // The qualifier is needed: inside the class the plain name finds this member, which hides the
  // free function.
  zym::RaiseUnusableObject(*this, e, obj);
}

void RaiseUnusableObject(const TProgramExpr& node, TzymExecution& e, const TScriptObj* obj) {
  // Callers have already found the object unusable, so one that is not null is reported as
  // destroyed without another test.
  if (!obj) node.RaiseObjectNotInstantiated(e);
  node.RaiseObjectAlreadyDestroyed(e);
}

// ---------------------------------------------------------------- dynamic arrays

TDynamicArrayExpr::TDynamicArrayExpr(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base,
                                     Ref<TTypedExpr> index)
    : TArrayExpr(pos, elementType, std::move(base), std::move(index)) {
  if (const TVarExpr* var = FrameVariable(*base_)) {
    frame_ = var->Frame();
    frameOffset_ = var->FrameOffset();
  }
}

Ref<TArrayExpr> TDynamicArrayExpr::Create(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base,
                                          Ref<TTypedExpr> index) {
  return MakeCellAccess<TDynamicArrayExpr>(elementType, pos, elementType, std::move(base), std::move(index));
}

TDynamicArraySetExpr::TDynamicArraySetExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index,
                                           Ref<TTypedExpr> value)
    : TNoResultPosExpr(pos),
      array_(std::move(array)),
      index_(std::move(index)),
      value_(std::move(value)),
      elementSize_(ElementSizeOf(*array_)) {
  // Elements of several cells are copied from an address, so their value must be a data node; the
  // unchecked cast in Execute relies on this.
  ZYM_ASSERT(elementSize_ <= 1 || AsDataNode(value_.get()), "zymExprs");
}

TExprBase* TDynamicArraySetExpr::GetSubExpr(int32_t index) const {
  switch (index) {
    case 0: return array_.get();
    case 1: return index_.get();
    default: return value_.get();
  }
}

void RaiseIndexOutOfBounds(const TProgramExpr& node, TzymExecution& exec, int64_t index) {
  // On an array of length 5, index -1 gives the lower message and 5 the upper one. A nil array
  // gives the upper message even for index 0.
  if (index < 0) node.RaiseLowerExceeded(exec, index);
  node.RaiseUpperExceeded(exec, index);
}

void TDynamicArraySetExpr::Execute(TzymExecution& exec) const {
  // Keeps the array alive to the end, even if evaluating the index or the value assigns something
  // else to the array variable.
  Ref<TScriptObj> held;
  array_->EvaluateObject(exec, held);
  auto* arr = static_cast<TScriptDynamicArray*>(held.get());
  const int64_t index = index_->EvaluateInteger(exec);
  // The unsigned comparison covers both ends at once: -1 becomes 2^64 - 1, which is beyond any
  // length.
  if (!arr || uint64_t(index) >= uint64_t(arr->ArrayLength())) [[unlikely]]
    RaiseIndexOutOfBounds(*this, exec, index);
  // The value's evaluation may shrink the array: the index is checked again
  // before the store.
  if (elementSize_ <= 1) {
    // Size 0 comes here too: the value is evaluated for its effects and the index checked again,
    // but nothing is stored.
    Variant v;
    value_->EvaluateIntoVariant(exec, v);
    if (uint64_t(index) >= uint64_t(arr->ArrayLength())) [[unlikely]]
      RaiseIndexOutOfBounds(*this, exec, index);
    // The old value goes with `v`, after the store.
    if (elementSize_ == 1) arr->ElementCells(int32_t(index))->Swap(v);
    return;
  }
  TDataPtr src = static_cast<const TDataExpr&>(*value_).DataPointer(exec);
  if (uint64_t(index) >= uint64_t(arr->ArrayLength())) [[unlikely]]
    RaiseIndexOutOfBounds(*this, exec, index);
  // The element's address is taken only now, so none is carried across an evaluation that may
  // resize the array.
  ReplaceCellRun(arr->ElementCells(int32_t(index)), src.p, elementSize_);
}

}  // namespace zym
