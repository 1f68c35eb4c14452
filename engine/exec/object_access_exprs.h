// Storage inside script objects: fields of instances and elements of
// dynamic arrays, addressed like the other data nodes (data_exprs.h) and
// typed through TCellAccess.
//
// The object or array is read straight from the cell of its data node (the
// stack cell itself for a variable of the current frame or a global),
// without taking a reference: the address is used at once, and the cell
// keeps the object alive until then. An object that no data node holds (a
// cast's result) is evaluated and its cells kept alive for the caller. The
// address carries the object's cell block as owner, so a caller that must
// outlive further evaluation can hold the block.
#pragma once

#include "zym/exec/data_exprs.h"
#include "zym/exec/dynarray.h"

namespace zym {

// The object a cell refers to; none for an empty reference.
inline TScriptObj* ObjectInCell(const Variant& cell) noexcept {
  return cell.vt == varUnknown ? static_cast<TScriptObj*>(cell.u.obj) : nullptr;
}

// An operand whose cell can be read without evaluating anything (a
// variable, a parameter, a constant), or null. An object read from such a
// cell stays alive while it is used at once.
const TDataExpr* DirectCellOf(const TTypedExpr& node) noexcept;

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
  // The direct path to the field (root cpObject) when the object is a
  // variable of the current frame or a global; root cpNone otherwise.
  const TCellPath& Path() const noexcept { return path_; }
  TExprBase* GetSubExpr(int32_t) const override { return object_.get(); }
  int32_t SubExprTotal() const override { return 1; }

  TDataPtr Ptr(TzymExecution& e) const {
    TScriptObj* obj;
    if (frame_) [[likely]] {
      obj = ObjectInCell((e.Stack.*frame_)[frameOffset_]);
    } else if (objectData_) {
      obj = ObjectInCell(*objectData_->DataPointer(e).p);
    } else {
      return HeldFieldPtr(e);
    }
    if (!obj || obj->Destroyed()) [[unlikely]]
      RaiseUnusableObject(e, obj);
    return {obj->Data.Cells() + offset_, obj->Data.Block()};
  }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  static constexpr bool Writable() noexcept { return true; }

 protected:
  // The field of the object an expression that is no data node yields (a
  // cast, a call), after the checks. When nothing else holds the object it
  // is freed on return, but its cells stay alive long enough for the
  // caller to use the address (see HoldTemporaryCells).
  TDataPtr HeldFieldPtr(TzymExecution& e) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseUnusableObject(TzymExecution& e, const TScriptObj* obj) const;

  Ref<TTypedExpr> object_;
  TDataExpr* objectData_;  // object_ when it is a data node
  // When the object is a variable of the current frame or a global (Self
  // included), its cell is read straight from the stack.
  Variant* TStackMixIn::*frame_ = nullptr;
  int32_t frameOffset_ = 0;
  int32_t offset_;
  TCellPath path_;
};

class TReadOnlyFieldExpr : public TFieldExpr {
  ZYM_CLASS(TReadOnlyFieldExpr, TFieldExpr)
 public:
  using TFieldExpr::TFieldExpr;
  static Ref<TFieldExpr> Create(const TScriptPos& pos, Ref<TTypedExpr> object, TFieldSymbol* field);
  static constexpr bool Writable() noexcept { return false; }
};

// The field forms over a path: the object's cell is read without asking
// which kind of base holds it.
template <class Base>
class TFieldPathExpr : public Base {
 public:
  using Base::Base;
  [[gnu::always_inline]] TDataPtr Ptr(TzymExecution& e) const {
    return PathPtr<TCellPath::cpObject, false>(this->path_, e);
  }
  [[gnu::always_inline]] Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
};

// "Lower bound exceeded! Index %d" below 0, else "Upper bound exceeded!
// Index %d", at the node's position.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseIndexOutOfBounds(const TProgramExpr& node, TzymExecution& exec,
                                                                    int64_t index);

// An element of a dynamic array: cells index x ElementSize of the array
// object, after the bound check (0 .. length - 1; a nil array has no
// elements).
class TDynamicArrayExpr : public TArrayExpr {
  ZYM_CLASS(TDynamicArrayExpr, TArrayExpr)
 public:
  TDynamicArrayExpr(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base, Ref<TTypedExpr> index);
  static Ref<TArrayExpr> Create(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base,
                                Ref<TTypedExpr> index);

  // The index is checked with all its 64 bits, so 2^32 is out of bounds
  // rather than element 0. The index is evaluated before the array's cell
  // is read.
  TDataPtr Ptr(TzymExecution& e) const {
    const int64_t index = index_->EvaluateInteger(e);
    const Variant& cell = frame_ ? (e.Stack.*frame_)[frameOffset_] : *base_->DataPointer(e).p;
    auto* arr = static_cast<TScriptDynamicArray*>(ObjectInCell(cell));
    if (!arr || uint64_t(index) >= uint64_t(arr->ArrayLength())) [[unlikely]]
      RaiseIndexOutOfBounds(*this, e, index);
    return {arr->ElementCells(int32_t(index)), arr->Data.Block()};
  }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  static constexpr bool Writable() noexcept { return true; }

 protected:
  // When the array is a variable of the current frame or a global.
  Variant* TStackMixIn::*frame_ = nullptr;
  int32_t frameOffset_ = 0;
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
  Ref<TTypedExpr> array_;
  Ref<TTypedExpr> index_;
  Ref<TTypedExpr> value_;
  int32_t elementSize_;
};

}  // namespace zym
