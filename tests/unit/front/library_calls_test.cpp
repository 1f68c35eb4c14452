// Script calls of the built-in libraries as the compiler builds them: magic
// routines become magic call nodes of their result kind, routines that
// need a frame stay frame calls, pure routines with constant arguments fold
// into constants while impure ones never do, and a failing fold is a
// compile error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/front/internal_unit.h"
#include "zym/front/system_unit.h"
#include "support/compile_world.h"

namespace zym::testing {
namespace {

// A compile world whose programs see the system unit and the internal unit
// with every library registered.
struct TLibraryWorld : TCompileWorld {
  TLibraryWorld() {
    EnsureInternalRegistrations();
    Setup.SystemTable = LibrarySystem.get();
    Setup.SystemOperators = SystemOperatorsOf(LibrarySystem.get());
    Setup.Units.push_back(Ref<IzymUnit>(&InternalUnit()));
  }
  Ref<TSystemSymbols> LibrarySystem = BuildSystemTable();
};

TProgramExpr* LastStatement(TzymMainProgram& prog) {
  TProgramExpr* main = prog.MainBlock.get();
  if (!main || !main->Class().InheritsFrom(TBlockExprBase::StaticClass())) return main;
  auto* block = static_cast<TBlockExprBase*>(main);
  return block->Count() ? block->Statement(block->Count() - 1) : nullptr;
}

// The class names of the call nodes in `node`'s tree, in pre-order.
void CollectCalls(const TExprBase* node, std::vector<std::string>& out) {
  if (!node) return;
  if (node->Class().InheritsFrom(TFuncExprBase::StaticClass()))
    out.push_back(UnicodeString(node->Class().name).ToUtf8());
  for (int32_t i = 0; i < node->SubExprTotal(); ++i) CollectCalls(node->SubExpr(i), out);
}

std::string CallsOf(const TExprBase* node) {
  std::vector<std::string> calls;
  CollectCalls(node, calls);
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
  return out;
}

constexpr const char16_t* kDecls =
    u"var x: Float := 16; var f: Float; var i: Integer; var s: String; var b: Boolean; var v: Variant;\n"
    u"var y, m, d: Integer;\n";

struct TCallCase {
  const char16_t* Statement;
  const char* Calls;  // the call nodes left in the last statement
};

// The compiler folds each argument of a call as it reads it; the impure
// outer call (UpperCase, RandG, VarIsNull, ...) stays and shows what became
// of its arguments.
TEST(LibraryCalls, PureArgumentCallsWithConstantArgumentsFoldAndImpureOnesNever) {
  const TCallCase cases[] = {
      // pure, constant arguments: folded, only the outer call is left
      {u"s := UpperCase(FloatToStr(Sin(Pi / 2)));", "TMagicStringFuncExpr"},
      {u"s := UpperCase(Format('%d-%s', [5, 'x']));", "TMagicStringFuncExpr"},
      {u"s := UpperCase(Copy(IntToStr(42), 2, 1));", "TMagicStringFuncExpr"},
      {u"f := RandG(Sqrt(16), Max(2, 3));", "TMagicFloatFuncExpr"},
      {u"b := VarIsNull(IsPrime(97));", "TMagicBoolFuncExpr"},
      {u"i := RandomInt(Round(2.5));", "TMagicIntFuncExpr"},
      // a variable argument: a magic node of the result's kind
      {u"s := UpperCase(FloatToStr(Sqrt(x)));", "TMagicStringFuncExpr TMagicStringFuncExpr TMagicFloatFuncExpr"},
      {u"i := RandomInt(Round(x));", "TMagicIntFuncExpr TMagicIntFuncExpr"},
      {u"b := VarIsNull(Odd(i));", "TMagicBoolFuncExpr TMagicBoolFuncExpr"},
      {u"f := Max(x, 2);", "TMagicFloatFuncExpr"},
      // impure routines never fold, whatever their arguments
      {u"s := UpperCase(FloatToStr(Random));", "TMagicStringFuncExpr TMagicStringFuncExpr TMagicFloatFuncExpr"},
      {u"i := RandomInt(RandomInt(10));", "TMagicIntFuncExpr TMagicIntFuncExpr"},
      {u"s := UpperCase(LowerCase('A'));", "TMagicStringFuncExpr TMagicStringFuncExpr"},
      {u"s := UpperCase(DateToStr(EncodeDate(2024, 1, 1)));",
       "TMagicStringFuncExpr TMagicStringFuncExpr TMagicFloatFuncExpr"},
      {u"b := VarIsNull(IsLeapYear(2024));", "TMagicBoolFuncExpr TMagicBoolFuncExpr"},
      {u"s := UpperCase(StrJoin(StrSplit('a,b', ','), ';'));",
       "TMagicStringFuncExpr TMagicStringFuncExpr TMagicVariantFuncExpr"},
      {u"SetRandSeed(Trunc(Now));", "TMagicProcedureExpr TMagicIntFuncExpr TMagicFloatFuncExpr"},
      // var parameters through the program info run on a frame
      {u"DecodeDate(0, y, m, d);", "TFuncExpr"},
      {u"VarClear(v);", "TFuncExpr"},
  };
  TLibraryWorld w;
  for (const TCallCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Statement).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(UnicodeString(kDecls) + c.Statement);
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    TProgramExpr* last = LastStatement(*prog);
    ASSERT_TRUE(last);
    EXPECT_EQ(CallsOf(last), c.Calls);
  }
}

TEST(LibraryCalls, MagicAndFoldedCallsGiveTheLibrarysResults) {
  TLibraryWorld w;
  Ref<TzymMainProgram> prog = w.Compile(UnicodeString(kDecls) +
                                        u"f := Sqrt(x) + RandG(Sqrt(16), 0);\n"
                                        u"i := Round(x / 32) + Round(2.5);\n"
                                        u"s := Copy(IntToStr(Trunc(x)), 2, 1) + UpperCase(FloatToStr(Sin(Pi / 2)));\n"
                                        u"b := Odd(Trunc(x) + 1);\n"
                                        u"s := s + 'hello'; Delete(s, 2, 3);\n"
                                        u"SetRandSeed(42); v := RandSeed;\n");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  ASSERT_EQ(run.RuntimeMessages(), "");
  EXPECT_EQ(run.Global(u"f").ToDouble(), 8.0);
  EXPECT_EQ(run.Global(u"i").ToInt64(), 2);  // 0.5 and 2.5 both round to even
  EXPECT_EQ(run.Global(u"s").ToString(), u"6llo");
  EXPECT_TRUE(run.Global(u"b").ToBoolean());
  EXPECT_EQ(run.Global(u"v").ToInt64(), 42);
}

TEST(LibraryCalls, AFailingFoldIsACompileErrorAndTheCallStays) {
  const struct {
    const char16_t* Statement;
    const char* Message;
    const char* Calls;
  } cases[] = {
      {u"f := RandG(Ln(0), 1);", "E 3:12 Evaluation of \"Ln\" failed: EZeroDivide Floating point division by zero",
       "TMagicFloatFuncExpr TMagicFloatFuncExpr"},
      {u"s := UpperCase(Chr(-1));", "E 3:16 Evaluation of \"Chr\" failed: EChrConvertError Invalid codepoint: -1",
       "TMagicStringFuncExpr TMagicStringFuncExpr"},
      {u"i := RandomInt(HexToInt('xyz'));",
       "E 3:16 Evaluation of \"HexToInt\" failed: EConvertError ''xyz'' is not a valid integer value",
       "TMagicIntFuncExpr TMagicIntFuncExpr"},
  };
  TLibraryWorld w;
  for (const auto& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Statement).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(UnicodeString(kDecls) + c.Statement);
    EXPECT_EQ(TCompileWorld::Messages(*prog), c.Message);
    // The failed call is kept under its outer call.
    EXPECT_EQ(CallsOf(LastStatement(*prog)), c.Calls);
  }
}

// Format's argument list must be an array constant of the call or an
// open-array parameter: any other argument node is refused when the call
// runs, at the call's position.
TEST(LibraryCalls, FormatRefusesArgumentsThatAreNoArrayConstant) {
  TLibraryWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var s := '';");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  Ref<TUnitSymbolTable> unit = InternalUnit().BuildUnitTable(w.LibrarySystem.get(), nullptr, nullptr);
  TSymbol* format = unit->Lookup(u"Format");
  ASSERT_TRUE(format && IsExactly<TMagicFuncSymbol>(*format));
  auto file = MakeRef<TSourceFile>(UnicodeString(u"test"), UnicodeString());
  const TScriptPos at(file.get(), 4, 7);
  Ref<TMagicFuncExpr> call = CreateMagicFuncExpr(*prog, at, static_cast<TMagicFuncSymbol*>(format));
  call->AddArg(CreateConstant(*prog, prog->TypString, Variant::Str(UnicodeString(u"%d"))));
  call->AddArg(CreateConstant(*prog, prog->TypVariant, Variant::Int(5)));
  TCompiledRun run(*prog);
  try {
    UnicodeString out;
    call->EvaluateString(*run.Exec, out);
    ADD_FAILURE() << "no error, got " << out.ToUtf8();
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), u"Constant expression or open array expected");
    EXPECT_EQ(e.Pos.Line, 4);
    EXPECT_EQ(e.Pos.Column, 7);
  }
}

}  // namespace
}  // namespace zym::testing
