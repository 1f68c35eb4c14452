/*
 * Turns a static array value into a new dynamic array object. The constructor checks the types and
 * fixes the cell count; EvaluateObject copies that many cells into a fresh buffer and hands the
 * buffer to a new array. The Variant forms wrap EvaluateObject, so each call creates another
 * object.
 */
#include "zym/exec/array_conv_exprs.h"

#include "zym/exec/dynarray.h"
#include "zym/symbols/types.h"

namespace zym {

TConvStaticArrayToDynamicExpr::TConvStaticArrayToDynamicExpr(TzymProgram& prog, Ref<TTypedExpr> operand,
                                                             TDynamicArraySymbol* type)
    : TUnaryOpExpr(prog, std::move(operand)), elementType_(type->ElementType()) {
  ZYM_ASSERT(Operand->Class().InheritsFrom(TDataExpr::StaticClass()), "zymExprs");
  TTypeSymbol* source = Operand->ExprType() ? Operand->ExprType()->WithoutAlias() : nullptr;
  ZYM_ASSERT(source && source->IsOfClass(TStaticArraySymbol::StaticClass()) && elementType_, "zymExprs");
  // The element sizes must match, since the cells are copied without conversion: 3 elements of 2
  // cells need a source of exactly 6.
  ZYM_ASSERT(static_cast<TStaticArraySymbol*>(source)->ElementCount() * elementType_->Size() == source->Size(),
             "zymExprs");
  cells_ = source->Size();
  SetExprType(type);
}

void TConvStaticArrayToDynamicExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  // The buffer is allocated before the source address is taken, so nothing comes between that
  // address and the copy.
  TData cells(cells_);
  // The operand's cells are copied at once: the address of a data node is
  // only good until the next evaluation.
  TDataPtr src = static_cast<const TDataExpr&>(*Operand).DataPointer(exec);
  CopyCellRun(src.p, cells.Cells(), cells_);
  Ref<TScriptDynamicArray> array = TScriptDynamicArray::Create(elementType_);
  array->ReplaceData(std::move(cells));
  out = std::move(array);
}

Variant TConvStaticArrayToDynamicExpr::Evaluate(TzymExecution& exec) const {
  Ref<TScriptObj> obj;
  EvaluateObject(exec, obj);
  return Variant::Obj(obj.get());
}

void TConvStaticArrayToDynamicExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Ref<TScriptObj> obj;
  EvaluateObject(exec, obj);
  out.SetObject(obj.get());
}

bool TConvStaticArrayToDynamicExpr::HasConstantValue() const { return false; }

}  // namespace zym
