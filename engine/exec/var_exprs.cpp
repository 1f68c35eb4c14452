// Variables and by-reference parameters, of the current routine and of
// enclosing ones.
#include "zym/exec/data_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

// Works on the base type, so an alias gets the kind of the type it stands for. A missing type, and
// any type not tested below, gives ckOther, the general kind.
TCellKind CellKindOf(TTypeSymbol* type) {
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  if (!base) return ckOther;
  if (base->IsOfClass(TBaseIntegerSymbol::StaticClass())) return ckInteger;
  if (base->IsOfClass(TBaseFloatSymbol::StaticClass())) return ckFloat;
  if (base->IsOfClass(TBaseStringSymbol::StaticClass())) return ckString;
  if (base->IsOfClass(TBaseBooleanSymbol::StaticClass())) return ckBoolean;
  if (base->IsOfClass(TDynamicArraySymbol::StaticClass()) || base->IsOfClass(TClassSymbol::StaticClass()))
    return ckObject;
  return ckOther;
}

void RaiseCannotAssign(const TProgramExpr& node, TzymExecution& exec) {
  node.RaiseScriptError(exec, Format(TProgramExpr::kCannotAssign, {UnicodeString(node.ClassName())}));
}

void RaiseParentFrameInactive(const TProgramExpr& node, TzymExecution& exec) {
  node.RaiseScriptError(exec, UnicodeString(kParentFrameInactive));
}

// Symbols of nest level 0 are globals, counted from cell 0; all others are counted from the
// current frame base. The frame is kept as a pointer to a stack member, not as an address, because
// the base changes with each call while the node stays the same.
TVarExpr::TVarExpr(TDataSymbol* sym)
    : sym_(sym),
      offset_(sym->FrameOffset()),
      frame_(sym->NestLevel() == 0 ? &TStackMixIn::Cells : &TStackMixIn::FrameBaseRef) {
  SetExprType(sym->SymType());
}

Ref<TVarExpr> TVarExpr::Create(TDataSymbol* sym) {
  switch (CellKindOf(sym->SymType())) {
    case ckInteger: return MakeRef<TIntVarExpr>(sym);
    case ckFloat: return MakeRef<TFloatVarExpr>(sym);
    case ckString: return MakeRef<TStrVarExpr>(sym);
    case ckBoolean: return MakeRef<TBoolVarExpr>(sym);
    default: break;
  }
  // Must be tested before the object kind: a self symbol of class type would otherwise become an
  // ordinary object variable.
  if (sym->IsOfClass(TSelfSymbol::StaticClass())) return TSelfVarExpr::Create(sym);
  if (CellKindOf(sym->SymType()) == ckObject) return MakeRef<TObjectVarExpr>(sym);
  return MakeRef<TCellAccess<TVarExpr, ckOther>>(sym);
}

bool TVarExpr::SameVariable(const TExprBase& other) const noexcept {
  // Equal classes make the cast below valid. The frame has to match too, since global cell 3 and
  // local cell 3 have the same offset.
  if (&other.Class() != &Class()) return false;
  const auto& v = static_cast<const TVarExpr&>(other);
  return v.offset_ == offset_ && v.frame_ == frame_;
}

Ref<TVarExpr> TSelfVarExpr::Create(TDataSymbol* sym) { return MakeRef<TCellAccess<TSelfVarExpr, ckObject>>(sym); }

// Keeps the declaring routine's level, because the frame chosen by TVarExpr is that of the current
// routine and not of the enclosing one that owns the variable.
TVarParentExpr::TVarParentExpr(TDataSymbol* sym) : TVarExpr(sym), level_(sym->NestLevel()) {}

Ref<TVarExpr> TVarParentExpr::Create(TDataSymbol* sym) { return MakeCellAccess<TVarParentExpr>(sym->SymType(), sym); }

Ref<TVarExpr> TVarParamExpr::Create(TDataSymbol* sym) { return MakeCellAccess<TVarParamExpr>(sym->SymType(), sym); }

Ref<TVarExpr> TConstParamExpr::Create(TDataSymbol* sym) {
  return MakeCellAccess<TConstParamExpr>(sym->SymType(), sym);
}

// The level is kept for the same reason as in TVarParentExpr.
TByRefParentParamExpr::TByRefParentParamExpr(TDataSymbol* sym) : TByRefParamExpr(sym), level_(sym->NestLevel()) {}

Ref<TVarExpr> TVarParamParentExpr::Create(TDataSymbol* sym) {
  return MakeCellAccess<TVarParamParentExpr>(sym->SymType(), sym);
}

Ref<TVarExpr> TConstParamParentExpr::Create(TDataSymbol* sym) {
  return MakeCellAccess<TConstParamParentExpr>(sym->SymType(), sym);
}

}  // namespace zym
