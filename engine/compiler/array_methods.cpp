// The pseudo-methods of arrays, read after a dot on an array value: Low,
// High, Length and Count on every array; Add, Push, Pop, Peek, Delete,
// IndexOf, Insert, SetLength, Clear, Swap, Copy and Reverse on dynamic
// arrays only.
//
// The arguments (in optional parentheses) are read first, with the element
// type expected for the values of Add, Push and IndexOf; the checks follow
// and are recorded, so reading goes on after them with a stand-in.
#include <array>

#include "zym/compiler/compiler.h"
#include "zym/exec/array_method_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/funcptr_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/intrinsic_exprs.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

enum TArrayMethod : uint8_t {
  amLow,
  amHigh,
  amLength,
  amAdd,
  amPop,
  amPeek,
  amDelete,
  amIndexOf,
  amInsert,
  amSetLength,
  amClear,
  amSwap,
  amCopy,
  amReverse
};

struct TArrayMethodInfo {
  std::u16string_view Name;
  TArrayMethod Method;
  int8_t MinArgs, MaxArgs;
  bool DynamicOnly;
};

constexpr std::array<TArrayMethodInfo, 16> kArrayMethods = {{
    {u"low", amLow, 0, 0, false},
    {u"high", amHigh, 0, 0, false},
    {u"length", amLength, 0, 0, false},
    {u"count", amLength, 0, 0, false},
    {u"add", amAdd, 1, 99, true},
    {u"push", amAdd, 1, 99, true},
    {u"pop", amPop, 0, 0, true},
    {u"peek", amPeek, 0, 0, true},
    {u"delete", amDelete, 1, 2, true},
    {u"indexof", amIndexOf, 1, 2, true},
    {u"insert", amInsert, 2, 2, true},
    {u"setlength", amSetLength, 1, 1, true},
    {u"clear", amClear, 0, 0, true},
    {u"swap", amSwap, 2, 2, true},
    {u"copy", amCopy, 0, 2, true},
    {u"reverse", amReverse, 0, 0, true},
}};

const TArrayMethodInfo* FindArrayMethod(std::u16string_view name) {
  for (const TArrayMethodInfo& m : kArrayMethods)
    if (m.Name.size() == name.size() && SameTextFast(name, m.Name)) return &m;
  return nullptr;
}

// Whether the argument at `index` is an index, a count or a length.
bool IsIntegerArgument(TArrayMethod m, size_t index) {
  switch (m) {
    case amDelete:
    case amSetLength:
    case amSwap:
    case amCopy: return true;
    case amIndexOf: return index == 1;
    case amInsert: return index == 0;
    default: return false;
  }
}

// Whether the argument at `index` is a value to store or look for.
bool IsValueArgument(TArrayMethod m, size_t index) {
  return m == amAdd || (m == amIndexOf && index == 0) || (m == amInsert && index == 1);
}

}  // namespace

Ref<TProgramExpr> TzymCompiler::ParseArrayMethod(const UnicodeString& name, const TScriptPos& pos,
                                                 Ref<TTypedExpr> array) {
  TzymProgram& prog = *Program;
  const TArrayMethodInfo* info = FindArrayMethod(name.view());
  if (!info) StopFmt(pos, u"There's no accessible member with name \"%s\"!", {name});
  const TArrayMethod method = info->Method;
  auto* type = static_cast<TArraySymbol*>(array->ExprType()->WithoutAlias());
  TTypeSymbol* element = type->ElementType();

  std::vector<Ref<TTypedExpr>> args;
  std::vector<TScriptPos> argPos;
  if (Tok->Accept(ttBLEFT) && !Tok->Accept(ttBRIGHT)) {
    do {
      argPos.push_back(CurPos());
      args.push_back(ParseExpression(IsValueArgument(method, args.size()) ? element : nullptr));
    } while (Tok->Accept(ttCOMMA));
    Require(ttBRIGHT, u"\")\" expected.");
  }

  const bool dynamic = type->IsOfClass(TDynamicArraySymbol::StaticClass());
  const bool open = type->IsOfClass(TOpenArraySymbol::StaticClass());
  const bool typeOnly = IsExactly<TTypeReferenceExpr>(*array);
  const bool returnsValue = method == amLow || method == amHigh || method == amLength || method == amPop ||
                            method == amPeek || method == amIndexOf || method == amCopy;
  bool ok = true;
  if (info->DynamicOnly && !dynamic) {
    ErrorFmt(pos, u"Array method \"%s\" is restricted to dynamic arrays", {name});
    ok = false;
  }
  if (typeOnly && !(method == amHigh && !dynamic && !open)) {
    Error(pos, u"Array instance expected");
    ok = false;
  }
  const int32_t count = int32_t(args.size());
  if (count > info->MaxArgs) {
    Error(argPos[size_t(info->MaxArgs)], info->MaxArgs == 0 ? u"No arguments expected!" : u"Too many arguments!");
    args.resize(size_t(info->MaxArgs));
  } else if (count < info->MinArgs) {
    Error(pos, u"More arguments expected!");
    ok = false;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsIntegerArgument(method, i)) {
      const TTypedExpr& arg = *args[i];
      if (!arg.IsOfType(prog.TypInteger) || (arg.ExprType() && arg.ExprType()->WithoutAlias()->IsOfClass(
                                                                   TEnumerationSymbol::StaticClass()))) {
        Error(argPos[i], u"Integer expression expected");
        ok = false;
      }
      continue;
    }
    if (!IsValueArgument(method, i)) continue;
    // Integer to Float and Variant to a base type convert as in an
    // assignment; the value then fits when compatible with the element.
    args[i] = ConvertForAssign(argPos[i], element, std::move(args[i]), false);
    TTypeSymbol* given = args[i]->ExprType();
    TTypeSymbol* bare = given ? given->WithoutAlias() : nullptr;
    bool fits = given && element->CompatibleWith(given);
    if (!fits && method == amAdd && bare && bare->IsOfClass(TArraySymbol::StaticClass())) {
      // The elements of an array are appended as they are: a dynamic
      // array's must be of the element type, a static array's must have
      // the element's cells.
      TTypeSymbol* inner = static_cast<TArraySymbol*>(bare)->ElementType();
      if (IsExactly<TDynamicArraySymbol>(*bare))
        fits = IsSameType(inner, element);
      else if (IsExactly<TStaticArraySymbol>(*bare))
        fits = inner && element->CompatibleWith(inner) && inner->Size() == element->Size() &&
               CellKindOf(inner) == CellKindOf(element);
    }
    if (!fits) {
      ErrorFmt(argPos[i], u"Incompatible parameter types - \"%s\" expected (instead of \"%s\")",
               {TypeNameText(element), given ? TypeNameText(given) : UnicodeString(u"void")});
      ok = false;
    }
  }

  auto integer = [&](int64_t v) { return CreateConstant(prog, prog.TypInteger, Variant::Int(v)); };
  auto standIn = [&]() -> Ref<TProgramExpr> {
    // A stand-in of the method's own type, so no type error follows.
    if (method == amPop || method == amPeek) return NullConstant(element);
    if (method == amCopy) return NullConstant(nullptr);
    if (returnsValue) return integer(0);
    return MakeRef<TNullExpr>(pos);
  };
  if (!ok) return standIn();

  // Bounds and lengths of static arrays are constants.
  if (!dynamic && !open) {
    auto* fixed = static_cast<TStaticArraySymbol*>(type);
    switch (method) {
      case amLow: return integer(fixed->LowBound());
      case amHigh: return integer(fixed->HighBound());
      default: return integer(fixed->ElementCount());
    }
  }
  if (method == amLow) return integer(0);
  if (method == amHigh || method == amLength)
    return Fold(DynamicArrayLength(pos, std::move(array), method == amHigh ? -1 : 0), pos);

  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Ref<TTypedExpr>(); };
  switch (method) {
    case amAdd: return MakeRef<TArrayAddExpr>(pos, std::move(array), std::move(args));
    case amPop: return Ref<TTypedExpr>(TArrayPopExpr::Create(prog, pos, std::move(array)));
    case amPeek: return Ref<TTypedExpr>(TArrayPeekExpr::Create(prog, pos, std::move(array)));
    case amDelete: return MakeRef<TArrayDeleteExpr>(pos, std::move(array), arg(0), arg(1));
    case amIndexOf: return MakeRef<TArrayIndexOfExpr>(prog, pos, std::move(array), arg(0), arg(1));
    case amInsert: return MakeRef<TArrayInsertExpr>(pos, std::move(array), arg(0), arg(1));
    case amSetLength: return MakeRef<TArraySetLengthExpr>(pos, std::move(array), arg(0));
    case amClear: return MakeRef<TArraySetLengthExpr>(pos, std::move(array), integer(0));
    case amSwap: return MakeRef<TArraySwapExpr>(pos, std::move(array), arg(0), arg(1));
    case amCopy: return MakeRef<TArrayCopyExpr>(pos, std::move(array), arg(0), arg(1));
    case amReverse: return MakeRef<TArrayReverseExpr>(pos, std::move(array));
    default: break;
  }
  AssertionFailure(u"zymCompiler");
}

// The length (delta 0) or high bound (delta -1) of a dynamic or open array
// value, at run time.
Ref<TTypedExpr> TzymCompiler::DynamicArrayLength(const TScriptPos& pos, Ref<TTypedExpr> array, int32_t delta) {
  TzymProgram& prog = *Program;
  if (array->ExprType()->WithoutAlias()->IsOfClass(TOpenArraySymbol::StaticClass())) {
    if (!array->Class().InheritsFrom(TDataExpr::StaticClass())) Stop(pos, u"Invalid Operands");
    return MakeRef<TOpenArrayLengthExpr>(prog, Ref<TDataExpr>(static_cast<TDataExpr*>(array.get())), delta);
  }
  return MakeRef<TArrayLengthExpr>(prog, std::move(array), delta);
}

}  // namespace zym

namespace zym {

Ref<TTypedExpr> TzymCompiler::ArrayMembership(Ref<TTypedExpr> left, Ref<TTypedExpr> array, const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  TTypeSymbol* element = static_cast<TDynamicArraySymbol*>(array->ExprType()->WithoutAlias())->ElementType();
  if (!left->IsOfType(element) && left->Class().InheritsFrom(TFuncExprBase::StaticClass()) &&
      static_cast<TFuncExprBase&>(*left).ArgCount() == 0) {
    // A routine name read as a call without arguments stands for the
    // routine itself (a routine-value variable for what it holds).
    Ref<TFuncExprBase> call(static_cast<TFuncExprBase*>(left.get()));
    if (IsExactly<TFuncPtrExpr>(*call))
      left = Ref<TTypedExpr>(static_cast<TFuncPtrExpr&>(*call).ValueExpr());
    else
      left = MakeRef<TFuncRefExpr>(prog, std::move(call));
  }
  // An Integer is looked for as a Float in an array of Float.
  const bool widened = IsSameType(element, prog.TypFloat) && left->IsOfType(prog.TypInteger);
  if (!left->ExprType() || (!widened && !element->CompatibleWith(left->ExprType()))) {
    ErrorFmt(pos, u"Incompatible types: \"%s\" and \"%s\"",
             {left->ExprType() ? TypeNameText(left->ExprType()) : UnicodeString(u"void"), TypeNameText(element)});
    return CreateConstant(prog, prog.TypBoolean, Variant::Bool(false));
  }
  left = ConvertForAssign(pos, element, std::move(left), false);
  Ref<TTypedExpr> index = MakeRef<TArrayIndexOfExpr>(prog, pos, std::move(array), std::move(left), nullptr);
  Ref<TTypedExpr> node =
      MakeRef<TRelGreaterEqualIntExpr>(prog, std::move(index), CreateConstant(prog, prog.TypInteger, Variant::Int(0)));
  NoteHeight(node, {node->SubExpr(0)}, pos);
  return node;
}

}  // namespace zym
