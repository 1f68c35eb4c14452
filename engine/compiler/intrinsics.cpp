// The special functions: names the compiler compiles itself into dedicated
// nodes (Abs, Assert, Assigned, High, Length, Low, Ord, SizeOf, Defined,
// Declared, Sqr, Inc, Dec, Succ, Pred, Swap, ConditionalDefined).
//
// Every argument fault is recorded and reading goes on with a stand-in
// (False for the tests, Integer 0 for the rest); a missing parenthesis and
// an argument without a type stop the compile. Argument faults are reported
// at the argument's first token.
#include "zym/compiler/intrinsics.h"

#include <array>
#include <limits>

#include "zym/compiler/compiler.h"
#include "zym/exec/assign_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/object_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/intrinsic_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// Compiles calls to built-in names straight into expression nodes. SpecialFunctionKind maps a name
// to its kind, and ParseSpecialFunction then reads the parentheses and picks a branch or a helper
// for that kind. Arguments are read through ParseSpecialArgument, except the target of Inc and
// Dec. A branch or helper that finds a fault records the error and leaves a null result, which
// ParseSpecialFunction replaces by a constant before folding and reading the closing parenthesis.
struct TSpecialName {
  std::u16string_view Name;
  TSpecialFunction Kind;
};

// Entries must be in lower case, because the lookup compares their first letter with a lowered
// one. A name shorter than 3 or longer than 18 characters also needs the length test in
// SpecialFunctionKind widened.
constexpr std::array<TSpecialName, 17> kSpecialNames = {{
    {u"abs", sfAbs},
    {u"assert", sfAssert},
    {u"assigned", sfAssigned},
    {u"high", sfHigh},
    {u"length", sfLength},
    {u"low", sfLow},
    {u"ord", sfOrd},
    {u"sizeof", sfSizeOf},
    {u"defined", sfDefined},
    {u"declared", sfDeclared},
    {u"sqr", sfSqr},
    {u"inc", sfInc},
    {u"dec", sfDec},
    {u"succ", sfSucc},
    {u"pred", sfPred},
    {u"swap", sfSwap},
    {u"conditionaldefined", sfConditionalDefined},
}};

constexpr const char16_t* kInvalidOperands = u"Invalid Operands";

// Takes off aliases, so that a renamed type is treated like the type it stands for; null stays
// null.
TTypeSymbol* Bare(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }
template <class T>
bool Is(TTypeSymbol* t) {
  // Does not look through aliases itself, so callers pass the result of Bare where an alias may
  // occur.
  return t && t->IsOfClass(T::StaticClass());
}
bool IsTypeReference(const TTypedExpr& e) { return IsExactly<TTypeReferenceExpr>(e); }
// The class is tested before the cast, and later casts to TDataExpr in Inc, Dec and Swap depend on
// this having answered true.
bool IsWritableData(const TTypedExpr& e) {
  return e.Class().InheritsFrom(TDataExpr::StaticClass()) && static_cast<const TDataExpr&>(e).CanWrite();
}

}  // namespace

TSpecialFunction SpecialFunctionKind(std::u16string_view name) noexcept {
  // Every special name is 3 to 18 characters long and starts with a
  // lower-case ASCII letter; most names are not, and are told so by their
  // length and first letter before any comparison.
  if (name.size() < 3 || name.size() > 18) return sfNone;
  // The length test above guarantees a first character.
  char16_t first = name[0];
  if (first >= u'A' && first <= u'Z') first = char16_t(first + 32);
  // For "LENGTH" the size 6 leaves assert, length and sizeof, the letter l leaves one of them, and
  // only that one is compared in full.
  for (const TSpecialName& s : kSpecialNames)
    if (s.Name.size() == name.size() && s.Name[0] == first && SameTextFast(name, s.Name)) return s.Kind;
  return sfNone;
}

// A marker passed as the expected type to allow a bare type name as an expression. It is made once
// and shared by later calls.
TTypeSymbol* TzymCompiler::AnyType() {
  if (!anyType_) anyType_ = MakeRef<TAnyTypeSymbol>(UnicodeString(u"any type"), 0);
  return static_cast<TTypeSymbol*>(anyType_.get());
}

Ref<TTypedExpr> TzymCompiler::ParseSpecialArgument(TTypeSymbol* expected) {
  const TScriptPos pos = CurPos();
  Ref<TTypedExpr> arg = ParseExpression(expected);
  // The callers use the type without a null test, so an argument that has none, or only the marker
  // type, ends the compile here.
  if (!arg->ExprType() || (Is<TAnyTypeSymbol>(arg->ExprType()))) Stop(pos, kInvalidOperands);
  // Folded as any argument is, so that Length(IntToStr(5)) is a constant.
  return Fold(std::move(arg), pos);
}

Ref<TProgramExpr> TzymCompiler::ParseSpecialFunction(const TScriptPos& pos, TSpecialFunction kind) {
  TzymProgram& prog = *Program;
  Require(ttBLEFT, u"\"(\" expected.");
  const TScriptPos argPos = CurPos();
  // Stays null when a branch has recorded an error; the code after the switch relies on that.
  Ref<TProgramExpr> result;
  auto typed = [&](Ref<TTypedExpr> node) { result = std::move(node); };

  switch (kind) {
    case sfAbs: {
      Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
      // Enumerations are kept off the Integer node even where they pass as Integers. They go on to
      // the later tests and, if CompileAbs does not take them, to the error.
      if (arg->IsOfType(prog.TypInteger) && !Is<TEnumerationSymbol>(Bare(arg->ExprType())))
        typed(MakeRef<TAbsIntExpr>(prog, arg));
      else if (arg->IsOfType(prog.TypFloat))
        typed(MakeRef<TAbsFloatExpr>(prog, arg));
      else if (arg->IsOfType(prog.TypVariant))
        typed(MakeRef<TAbsVariantExpr>(prog, arg));
      else if (Ref<TTypedExpr> handled = CompileAbs ? CompileAbs(arg) : nullptr)
        typed(std::move(handled));
      else
        Error(argPos, u"Numerical operand expected");
      break;
    }
    case sfAssert: {
      Ref<TTypedExpr> condition = ParseSpecialArgument(nullptr);
      // A flag instead of an early exit, so that a wrong condition does not keep the message from
      // being read and checked as well.
      bool ok = true;
      if (!condition->IsOfType(prog.TypBoolean)) {
        Error(argPos, u"Boolean expected");
        ok = false;
      }
      Ref<TTypedExpr> message;
      if (Tok->Accept(ttCOMMA)) {
        const TScriptPos messagePos = CurPos();
        message = ParseSpecialArgument(nullptr);
        if (!message->IsOfType(prog.TypString)) {
          Error(messagePos, u"String expected");
          ok = false;
        }
      }
      if (!ok) break;
      // With assertions off the arguments have still been parsed and type-checked, but the empty
      // statement takes their place and the condition is not evaluated at run time.
      if (Options.Assertions)
        result = MakeRef<TAssertExpr>(pos, std::move(condition), std::move(message));
      else
        result = MakeRef<TNullExpr>(pos);
      break;
    }
    case sfAssigned: {
      // Nil is given as the expected type; which node is made depends on the type the argument
      // turns out to have.
      Ref<TTypedExpr> arg = ParseSpecialArgument(prog.TypNil);
      TTypeSymbol* t = Bare(arg->ExprType());
      if (Is<TClassSymbol>(t) || Is<TInterfaceSymbol>(t))
        typed(MakeRef<TAssignedInstanceExpr>(prog, arg));
      else if (Is<TClassOfSymbol>(t))
        typed(MakeRef<TAssignedMetaClassExpr>(prog, arg));
      else if (Is<TFuncSymbol>(t))
        typed(MakeRef<TAssignedFuncPtrExpr>(prog, arg));
      else
        Error(argPos, kInvalidOperands);
      break;
    }
    case sfHigh:
    case sfLow:
      typed(ParseBound(argPos, kind == sfHigh));
      break;
    case sfLength:
      typed(ParseLength(argPos));
      break;
    case sfOrd: {
      Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
      TTypeSymbol* t = Bare(arg->ExprType());
      if (Is<TEnumerationSymbol>(t) || arg->IsOfType(prog.TypInteger))
        typed(MakeRef<TOrdIntExpr>(prog, arg));
      else if (arg->IsOfType(prog.TypBoolean))
        typed(MakeRef<TOrdBoolExpr>(prog, arg));
      else if (arg->IsOfType(prog.TypString))
        typed(MakeRef<TOrdStrExpr>(prog, arg));
      else if (arg->IsOfType(prog.TypVariant))
        typed(MakeRef<TOrdExpr>(prog, arg, pos));
      else
        Error(argPos, kInvalidOperands);
      break;
    }
    case sfSizeOf: {
      // Sizes count cells, not bytes.
      Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
      // Only the type of the argument matters: the expression itself is dropped, so a call inside
      // SizeOf does not run.
      typed(CreateConstant(prog, prog.TypInteger, Variant::Int(arg->ExprType()->Size())));
      break;
    }
    case sfDefined:
    case sfDeclared:
      typed(ParseDefinedTest(argPos, kind));
      break;
    case sfSqr: {
      Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
      if (arg->IsOfType(prog.TypInteger) && !Is<TEnumerationSymbol>(Bare(arg->ExprType())))
        typed(MakeRef<TSqrIntExpr>(prog, arg));
      else if (arg->IsOfType(prog.TypFloat))
        typed(MakeRef<TSqrFloatExpr>(prog, arg));
      else
        Error(argPos, u"Numerical operand expected");
      break;
    }
    case sfInc:
    case sfDec:
    case sfSucc:
    case sfPred:
      result = ParseIterator(argPos, kind);
      break;
    case sfSwap:
      result = ParseSwap(argPos);
      break;
    case sfConditionalDefined: {
      Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
      if (arg->IsOfType(prog.TypString))
        typed(MakeRef<TConditionalDefinedExpr>(prog, arg, &MainProgram->DefinedSymbols()));
      else
        Error(argPos, u"String expected");
      break;
    }
    case sfNone: AssertionFailure(u"zymCompiler");
  }

  if (!result) {
    // ConditionalDefined answers a Boolean like the other tests: an Integer
    // stand-in would add a type error to the one already reported.
    const bool test = kind == sfAssigned || kind == sfDefined || kind == sfDeclared || kind == sfConditionalDefined;
    result = test ? CreateConstant(prog, prog.TypBoolean, Variant::Bool(false))
                  : CreateConstant(prog, prog.TypInteger, Variant::Int(0));
  }
  // Values and statements are folded by different routines, so the node's class decides which one
  // applies.
  if (result->Class().InheritsFrom(TTypedExpr::StaticClass())) {
    Ref<TTypedExpr> node(static_cast<TTypedExpr*>(result.get()));
    result = Fold(std::move(node), pos);
  } else {
    result = FoldStatement(std::move(result), pos);
  }
  // Read after faults too, so the parser continues behind the call.
  Require(ttBRIGHT, u"\")\" expected.");
  return result;
}

// High and Low: constants wherever the type tells the bound.
Ref<TTypedExpr> TzymCompiler::ParseBound(const TScriptPos& pos, bool high) {
  TzymProgram& prog = *Program;
  // The marker type lets a type name stand as the argument, as in High(TEnum).
  Ref<TTypedExpr> arg = ParseSpecialArgument(AnyType());
  TTypeSymbol* t = Bare(arg->ExprType());
  const bool typeOnly = IsTypeReference(*arg);
  auto integer = [&](int64_t v) { return CreateConstant(prog, prog.TypInteger, Variant::Int(v)); };
  if (Is<TDynamicArraySymbol>(t) || Is<TOpenArraySymbol>(t)) {
    // The low bound of these arrays is 0 for any value, so even a bare type will do; the high
    // bound needs an actual array.
    if (!high) return integer(0);
    if (typeOnly) Stop(pos, kInvalidOperands);
    // The last argument is added to the length: three elements give 2, and an empty array gives
    // -1.
    return DynamicArrayLength(pos, std::move(arg), -1);
  }
  if (Is<TStaticArraySymbol>(t)) {
    auto* array = static_cast<TStaticArraySymbol*>(t);
    // For an array declared 3..7 the answers are 3 and 7, and the argument is not evaluated.
    return integer(high ? array->HighBound() : array->LowBound());
  }
  // Tested before Integer, so an enumeration answers its own bounds instead of the Integer range.
  if (Is<TEnumerationSymbol>(t)) {
    auto* e = static_cast<TEnumerationSymbol*>(t);
    return integer(high ? e->HighBound() : e->LowBound());
  }
  if (arg->IsOfType(prog.TypString)) {
    // Strings count from 1, so the high bound is the length itself, and 0 for an empty string. The
    // type name alone has no length and goes on to the error below.
    if (!high) return integer(1);
    if (!typeOnly) return CreateStringLength(prog, std::move(arg));
  } else if (arg->IsOfType(prog.TypInteger)) {
    return integer(high ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min());
  }
  Error(pos, kInvalidOperands);
  return nullptr;
}

Ref<TTypedExpr> TzymCompiler::ParseLength(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
  TTypeSymbol* t = Bare(arg->ExprType());
  // The same length node as for High, with nothing subtracted.
  if (Is<TDynamicArraySymbol>(t) || Is<TOpenArraySymbol>(t)) return DynamicArrayLength(pos, std::move(arg), 0);
  // The element count is fixed by the type, so the result is a constant and the argument is
  // dropped.
  if (Is<TStaticArraySymbol>(t))
    return CreateConstant(prog, prog.TypInteger, Variant::Int(static_cast<TStaticArraySymbol*>(t)->ElementCount()));
  // A Variant is measured as a string.
  if (arg->IsOfType(prog.TypString) || arg->IsOfType(prog.TypVariant)) return CreateStringLength(prog, std::move(arg));
  Error(pos, kInvalidOperands);
  return nullptr;
}

// Defined and Declared: constants while a conditional directive is read,
// run-time tests elsewhere.
Ref<TTypedExpr> TzymCompiler::ParseDefinedTest(const TScriptPos& pos, TSpecialFunction kind) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> arg = ParseSpecialArgument(nullptr);
  if (ReadingConditional) {
    if (!arg->IsOfType(prog.TypString)) Stop(pos, u"String expected");
    // The directive is decided while compiling, so the name must be known now.
    if (!arg->HasConstantValue()) Stop(pos, u"Constant expression expected");
    UnicodeString name;
    AtCompileTime(pos, [&] { arg->EvaluateString(*CompileExecution, name); });
    bool answer;
    if (kind == sfDefined) {
      const Ref<TRefCountedObject>& defines = Tok->Defines();
      // Without a list of defines, or with an object of another class in its place, the answer is
      // False.
      answer = defines && defines->Class().InheritsFrom(TAutoStrings::StaticClass()) &&
               static_cast<TAutoStrings*>(defines.get())->Value().IndexOf(name.view()) >= 0;
    } else {
      // The search begins in the table of the place being compiled, so names local to it are seen.
      answer = IsNameDeclared(Program->CurrentTable, name.view());
    }
    return CreateConstant(prog, prog.TypBoolean, Variant::Bool(answer));
  }
  if (kind == sfDefined) return MakeRef<TDefinedExpr>(prog, arg);
  if (!arg->IsOfType(prog.TypString)) {
    Error(pos, u"String expected");
    return nullptr;
  }
  // The current table goes into the node, so the run-time search starts from the scope in which
  // the call was written.
  return MakeRef<TDeclaredExpr>(prog, arg, Program->CurrentTable);
}

// Reads the optional second argument of Inc, Dec, Succ and Pred. Null means that an error was
// recorded, and the caller must give up its own node.
Ref<TTypedExpr> TzymCompiler::ParseIteratorStep() {
  TzymProgram& prog = *Program;
  if (!Tok->Accept(ttCOMMA)) return CreateConstant(prog, prog.TypInteger, Variant::Int(1));
  const TScriptPos pos = CurPos();
  Ref<TTypedExpr> step = ParseSpecialArgument(nullptr);
  // The type of a Variant's value is known only at run time, so a conversion is put around it.
  if (step->IsOfType(prog.TypVariant)) return MakeRef<TConvIntegerExpr>(prog, step);
  if (!step->IsOfType(prog.TypInteger) || Is<TEnumerationSymbol>(Bare(step->ExprType()))) {
    Error(pos, u"Integer expected");
    return nullptr;
  }
  return step;
}

// Inc and Dec change a variable in place; Succ and Pred answer a value.
// Both take an Integer or an enumeration and an Integer step (1 without
// one). Succ and Pred keep their operand's type, so that the successor of
// an enumeration value is of that enumeration.
Ref<TProgramExpr> TzymCompiler::ParseIterator(const TScriptPos& pos, TSpecialFunction kind) {
  TzymProgram& prog = *Program;
  const bool writes = kind == sfInc || kind == sfDec;
  const TScriptPos targetPos = CurPos();
  // Inc and Dec need the variable itself, so the operand is read for writing and not folded; Succ
  // and Pred take any expression.
  Ref<TTypedExpr> target = writes ? ParseOperand(akWrite, nullptr) : ParseSpecialArgument(nullptr);
  // Inc and Dec write the variable they read, as a var parameter would.
  if (writes && Dict) [[unlikely]]
    Dict->AdjustKindsAt(targetPos, {ukWrite}, {});
  // Repeats the test of ParseSpecialArgument for the operand of Inc and Dec, which did not pass
  // through it.
  if (!target->ExprType() || Is<TAnyTypeSymbol>(target->ExprType())) Stop(pos, kInvalidOperands);
  bool ok = true;
  if (writes && !IsWritableData(*target)) {
    ErrorFmt(pos, u"Argument %d (%s) cannot be passed as Var-parameter", {0, UnicodeString(u"a")});
    ok = false;
  }
  TTypeSymbol* t = Bare(target->ExprType());
  const bool enumeration = Is<TEnumerationSymbol>(t);
  if (!enumeration && !IsSameType(t, Bare(prog.TypInteger))) {
    Error(pos, u"Integer expected");
    ok = false;
  }
  // Read even when the target is already refused, so that its tokens are consumed and the closing
  // parenthesis is found.
  Ref<TTypedExpr> step = ParseIteratorStep();
  if (!ok || !step) return nullptr;
  // Only a plain variable can be the control variable of a loop, so other targets such as elements
  // or fields skip this check.
  if (writes && target->Class().InheritsFrom(TVarExpr::StaticClass()))
    CheckLoopVariable(static_cast<TDataExpr*>(target.get()), pos);

  // Inc and Dec are left out because they change a variable and have no value to compute in
  // advance.
  if (!writes && SimplifyEnabled() && target->HasConstantValue() && step->HasConstantValue()) {
    const int64_t value = AtCompileTime(pos, [&] { return target->EvaluateInteger(*CompileExecution); });
    const int64_t amount = AtCompileTime(pos, [&] { return step->EvaluateInteger(*CompileExecution); });
    // Unsigned arithmetic makes overflow well defined: Succ of the highest Integer wraps round to
    // the lowest, where signed addition would be undefined behaviour in C++.
    const uint64_t sum = kind == sfSucc ? uint64_t(value) + uint64_t(amount) : uint64_t(value) - uint64_t(amount);
    return CreateConstant(prog, target->ExprType(), Variant::Int(int64_t(sum)));
  }
  Ref<TMagicIteratorFuncExpr> node;
  // The exact class is required, not a descendant, because this node works on a simple Integer
  // variable directly. The last argument selects subtraction.
  if (writes && IsExactly<TIntVarExpr>(*target)) {
    node = MakeRef<TIncIntVarFuncExpr>(prog, pos, Ref<TIntVarExpr>(static_cast<TIntVarExpr*>(target.get())), step,
                                   kind == sfDec);
    return node;
  }
  switch (kind) {
    case sfInc: node = MakeRef<TIncVarFuncExpr>(prog, pos, nullptr, target, step); break;
    case sfDec: node = MakeRef<TDecVarFuncExpr>(prog, pos, nullptr, target, step); break;
    case sfSucc: node = MakeRef<TSuccFuncExpr>(prog, pos, nullptr, target, step); break;
    // Only sfPred is left here, since the caller passes no other kinds.
    default: node = MakeRef<TPredFuncExpr>(prog, pos, nullptr, target, step); break;
  }
  // For an enumeration operand the node would otherwise not carry that enumeration as its type.
  if (!writes) node->SetExprType(target->ExprType());
  return node;
}

Ref<TProgramExpr> TzymCompiler::ParseSwap(const TScriptPos& pos) {
  const TScriptPos aPos = CurPos();
  Ref<TTypedExpr> a = ParseSpecialArgument(nullptr);
  bool ok = true;
  if (!IsWritableData(*a)) {
    Error(pos, u"Variable expected");
    ok = false;
  }
  // The second argument cannot be told apart without the comma, so reading stops here and the
  // caller goes on to the closing parenthesis.
  if (!Tok->Accept(ttCOMMA)) {
    Error(CurPos(), u"\",\" expected.");
    return nullptr;
  }
  const TScriptPos bPos = CurPos();
  // The type of the first variable is the expected type of the second.
  Ref<TTypedExpr> b = ParseSpecialArgument(a->ExprType());
  // Both variables are written.
  if (Dict) [[unlikely]] {
    // Done after both arguments are parsed, because the uses to be adjusted are recorded during
    // parsing.
    Dict->AdjustKindsAt(aPos, {ukWrite}, {});
    Dict->AdjustKindsAt(bPos, {ukWrite}, {});
  }
  if (!IsWritableData(*b)) {
    Error(bPos, u"Variable expected");
    ok = false;
  }
  // Skipped when either side was refused, so that one mistake does not give two errors.
  if (ok && !IsSameType(a->ExprType(), b->ExprType())) {
    ErrorFmt(bPos, u"Incompatible types: \"%s\" and \"%s\"", {TypeNameText(a->ExprType()), TypeNameText(b->ExprType())});
    ok = false;
  }
  if (!ok) return nullptr;
  // The casts hold because both arguments passed IsWritableData, without which ok would be false.
  return MakeRef<TSwapExpr>(pos, Ref<TDataExpr>(static_cast<TDataExpr*>(a.get())),
                            Ref<TDataExpr>(static_cast<TDataExpr*>(b.get())));
}

}  // namespace zym
