// Storage inside script objects: fields of instances and elements of
// dynamic arrays, addressed like the other data nodes (data_exprs.h) and
// typed through TCellAccess.
//
// The object or array is read straight from the cell of its data node,
// without taking a reference: the address is used at once, and the cell
// keeps the object alive until then. The address carries the object's cell
// block as owner, so a caller that must outlive further evaluation can hold
// the block.
#pragma once

#include "exec/data_exprs.h"
#include "exec/dynarray.h"

namespace zym {

// The object a cell refers to; none for an empty reference.
inline TScriptObj* ObjectInCell(const Variant& cell) noexcept {
  return cell.vt == varUnknown ? static_cast<TScriptObj*>(cell.u.obj) : nullptr;
}

// A field of the instance an object expression yields: the instance's
// cells from the field's offset. A nil object raises "Object not
// instantiated", a destroyed one "Object already destroyed".
class TFieldExpr : public TPosDataExpr {
  ZYM_CLASS(TFieldExpr, TPosDataExpr)
 public:
  TFieldExpr(const TScriptPos& pos, Ref<TTypedExpr> object, TTypeSymbol* fieldType, int32_t fieldOffset);
  static Ref<TFieldExpr> Create(const TScriptPos& pos, Ref<TTypedExpr> object, TFieldSymbol* field);

  TTypedExpr* ObjectNode() const noexcept { return object_.get(); }
  int32_t FieldOffset() const noexcept { return offset_; }
  TExprBase* GetSubExpr(int32_t) const override { return object_.get(); }
  int32_t SubExprTotal() const override { return 1; }

  TDataPtr Ptr(TzymExecution& e) const {
    TScriptObj* obj = objectData_ ? ObjectInCell(*objectData_->DataPointer(e).p) : HeldObject(e);
    if (!obj || obj->Destroyed()) [[unlikely]]
      RaiseUnusableObject(e, obj);
    return {obj->Data.Cells() + offset_, obj->Data.Block()};
  }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  static constexpr bool Writable() noexcept { return true; }

 protected:
  // The object of an expression that is no data node. Such an expression
  // (a cast) answers an object that something else holds; one held by
  // nothing else would be gone before its field is used, which is an
  // internal assertion.
  TScriptObj* HeldObject(TzymExecution& e) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseUnusableObject(TzymExecution& e, const TScriptObj* obj) const;

  Ref<TTypedExpr> object_;
  TDataExpr* objectData_;  // object_ when it is a data node
  int32_t offset_;
};

class TReadOnlyFieldExpr : public TFieldExpr {
  ZYM_CLASS(TReadOnlyFieldExpr, TFieldExpr)
 public:
  using TFieldExpr::TFieldExpr;
  static Ref<TFieldExpr> Create(const TScriptPos& pos, Ref<TTypedExpr> object, TFieldSymbol* field);
  static constexpr bool Writable() noexcept { return false; }
};

// An element of a dynamic array: cells index x ElementSize of the array
// object, after the bound check (0 .. length - 1; a nil array has no
// elements).
class TDynamicArrayExpr : public TArrayExpr {
  ZYM_CLASS(TDynamicArrayExpr, TArrayExpr)
 public:
  using TArrayExpr::TArrayExpr;
  static Ref<TArrayExpr> Create(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base,
                                Ref<TTypedExpr> index);

  TDataPtr Ptr(TzymExecution& e) const {
    const int32_t index = int32_t(index_->EvaluateInteger(e));
    auto* arr = static_cast<TScriptDynamicArray*>(ObjectInCell(*base_->DataPointer(e).p));
    if (!arr || uint32_t(index) >= uint32_t(arr->ArrayLength())) [[unlikely]]
      RaiseOutOfBounds(e, index, index);
    return {arr->ElementCells(index), arr->Data.Block()};
  }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  static constexpr bool Writable() noexcept { return true; }
};

// a[i] := v as a statement: the array is fetched and held, the index
// checked, the value evaluated, and the index checked again (the value's
// evaluation may have shrunk the array) before the value is stored: one
// cell through EvaluateIntoVariant, larger elements copied from the value's
// data node.
class TDynamicArraySetExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TDynamicArraySetExpr, TNoResultPosExpr)
 public:
  TDynamicArraySetExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 3; }

 private:
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseOutOfBounds(TzymExecution& exec, int32_t index) const;

  Ref<TTypedExpr> array_;
  Ref<TTypedExpr> index_;
  Ref<TTypedExpr> value_;
  int32_t elementSize_;
};

}  // namespace zym
