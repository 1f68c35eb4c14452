// The conversion of a value for an assignment or a by-value argument.
#include "zym/compiler/compiler.h"
#include "zym/exec/array_conv_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/object_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/types.h"

namespace zym {

Ref<TTypedExpr> TzymCompiler::ConvertForAssign(const TScriptPos& pos, TTypeSymbol* targetType, Ref<TTypedExpr> value,
                                               bool report) {
  TzymProgram& prog = *Program;
  if (!targetType || !value || !value->ExprType() || value->ExprType() == targetType) return value;
  // A static array (an array constant included) given to a dynamic array
  // of the same element type is copied into a new array object. An empty
  // constant fits any dynamic array.
  TTypeSymbol* target = targetType->WithoutAlias();
  // An array constant first takes the target's element type where it can
  // (Integer elements for a Float array, nested rows included).
  if (IsExactly<TArrayConstantExpr>(*value) && target->IsOfClass(TArraySymbol::StaticClass()))
    static_cast<TArrayConstantExpr&>(*value).Settle(prog, target->SymType(), MainProgram->GlobalCellAllocator);
  TTypeSymbol* source = value->ExprType()->WithoutAlias();
  if (IsExactly<TDynamicArraySymbol>(*target) && IsExactly<TStaticArraySymbol>(*source) &&
      value->Class().InheritsFrom(TDataExpr::StaticClass())) {
    auto* dynamic = static_cast<TDynamicArraySymbol*>(target);
    auto* array = static_cast<TStaticArraySymbol*>(source);
    if (array->ElementCount() == 0 || IsSameType(dynamic->ElementType(), array->ElementType())) {
      value = MakeRef<TConvStaticArrayToDynamicExpr>(prog, std::move(value), dynamic);
      NoteHeight(value, {value->SubExpr(0)}, pos);
      return value;
    }
  }
  // An object given where an interface is expected becomes an interface
  // value over it, when its class implements the interface.
  if (target->IsOfClass(TInterfaceSymbol::StaticClass()) && source->IsOfClass(TClassSymbol::StaticClass())) {
    auto* intf = static_cast<TInterfaceSymbol*>(target);
    auto* cls = static_cast<TClassSymbol*>(source);
    if (cls->ImplementsInterface(intf)) return MakeRef<TObjAsIntfExpr>(prog, pos, std::move(value), intf);
    if (report)
      ErrorFmt(pos, TObjAsIntfExpr::kDoesNotImplement, {cls->Name(), intf->Name()});
    return value;
  }
  if (!IsExactly<TArrayConstantExpr>(*value)) {
    if (value->IsOfType(prog.TypVariant)) {
      Ref<TTypedExpr> conv;
      if (IsSameType(targetType, prog.TypInteger))
        conv = MakeRef<TConvIntegerExpr>(prog, value);
      else if (IsSameType(targetType, prog.TypFloat))
        conv = MakeRef<TConvFloatExpr>(prog, value);
      else if (IsSameType(targetType, prog.TypString))
        conv = MakeRef<TConvStringExpr>(prog, value);
      else if (IsSameType(targetType, prog.TypBoolean))
        conv = MakeRef<TConvBoolExpr>(prog, value);
      if (conv) {
        conv->SetExprType(targetType);
        value = std::move(conv);
      }
    } else if (value->IsOfType(prog.TypInteger) && IsSameType(targetType, prog.TypFloat)) {
      if (IsExactly<TConstIntExpr>(*value)) {
        const double v = double(static_cast<TConstIntExpr&>(*value).Value);
        value = CreateConstant(prog, prog.TypFloat, Variant::Float(v));
      } else {
        value = MakeRef<TConvFloatExpr>(prog, value);
      }
    }
  }
  if (value->SubExprTotal() == 1) NoteHeight(value, {value->SubExpr(0)}, pos);
  if (report && !targetType->CompatibleWith(value->ExprType()))
    ErrorFmt(pos, u"Incompatible types: Cannot assign \"%s\" to \"%s\"",
             {TypeNameText(value->ExprType()), TypeNameText(targetType)});
  return value;
}

}  // namespace zym
