// The special functions: each one run to its value (with and without
// folding), their argument checks with positions, the reservation of their
// names, and the two readings of Defined and Declared.
#include <gtest/gtest.h>

#include <functional>

#include "zym/compiler/intrinsics.h"
#include "zym/exec/intrinsic_exprs.h"
#include "intrinsic_test_world.h"

namespace zym::testing {
namespace {

TEST(SpecialFunctions, RunToTheirValues) {
  const TSourceCase cases[] = {
      // abs and sqr keep Integer and Float apart; Abs of the lowest Integer wraps to itself
      {u"var r := Abs(-5);", "5"},
      {u"var x := -2.5; var r := Abs(x);", "2.5"},
      {u"var v: Variant := -3; var r := Abs(v);", "3"},
      {u"var x := Low(Integer); var r := Abs(x) = x;", "True"},
      {u"var x := 7; var r := Sqr(x);", "49"},
      {u"var x := 1.5; var r := Sqr(x) + Sqr(-2);", "6.25"},
      // ord
      {u"var r := Ord('A') * 1000 + Ord(True) * 100 + Ord(Blue) * 10 + Ord('');", "65120"},
      {u"var v: Variant := 'b'; var r := Ord(v);", "98"},
      {u"var c: TColor; c := Green; var r := Ord(c);", "1"},
      // high and low of values and of types
      {u"var r := High(Integer);", "9223372036854775807"},
      {u"var r := Low(Integer);", "-9223372036854775808"},
      {u"var x := 5; var r := High(x) + Low(x);", "-1"},
      {u"var r := Low('abc') * 10 + High('abc');", "13"},
      {u"var s := 'hello'; var r := High(s);", "5"},
      {u"var r := Low(TColor) * 10 + High(TColor);", "2"},
      {u"var c: TColor; var r := High(c);", "2"},
      {u"var r := Low(TTriple) * 10 + High(TTriple);", "13"},
      {u"var a := [4, 5, 6]; var r := Low(a) * 100 + High(a) * 10 + Length(a);", "23"},
      // an empty array's high bound is one below its low bound
      {u"var e := []; var r := Low(e) * 100 + High(e) * 10 + Length(e);", "-10"},
      // length counts UTF-16 code units: a character outside the BMP counts twice
      {u"var r := Length('h\U0001F600');", "3"},
      {u"var v: Variant := 'abcd'; var r := Length(v);", "4"},
      {u"var t: TTriple; var r := Length(t);", "3"},
      // sizes count cells
      {u"var p: TPoint3; var r := SizeOf(p);", "3"},
      {u"var i := 1; var f := 1.5; var r := SizeOf(i) * 10 + SizeOf(f);", "11"},
      {u"var t: TTriple; var r := SizeOf(t);", "3"},
      // inc and dec change the variable and answer its new value
      {u"var r := 1; Inc(r); Inc(r, 5); Dec(r, 3);", "4"},
      {u"var r := 1; Dec(r);", "0"},
      {u"var x := 1; var r := Inc(x) * 10 + x;", "22"},
      {u"var v: Variant := 2; var r := 1; Inc(r, v);", "3"},
      {u"var a := [1, 2, 3]; Inc(a[1], 10); var r := a[1];", "12"},
      // past the range: Integers wrap, enumerations are not range-checked
      {u"var r := High(Integer); Inc(r);", "-9223372036854775808"},
      {u"var r := Low(Integer); Dec(r, 2);", "9223372036854775806"},
      {u"var c: TColor; c := Blue; Inc(c); var r := Ord(c);", "3"},
      {u"var c: TColor; Inc(c, 2); var r := Ord(c);", "2"},
      // succ and pred answer a value and keep the operand's type
      {u"var r := Succ(5) * 10 + Pred(5, 2);", "63"},
      {u"var x := 1; var r := Succ(x, 10) + x * 100;", "111"},
      {u"var r := Ord(Succ(Red));", "1"},
      {u"var c: TColor; c := Pred(Blue); var r := Ord(c);", "1"},
      // swap
      {u"var a := 1; var b := 2; Swap(a, b); var r := a * 10 + b;", "21"},
      {u"var a := 'x'; var r := 'y'; Swap(a, r);", "x"},
      // assert
      {u"var r := 1; Assert(r = 1); Assert(True, 'never'); r := 2;", "2"},
      // assigned, defined, declared
      {u"var o: TThing; var r := Assigned(o);", "False"},
      {u"var c: TThingClass; var r := Assigned(c);", "False"},
      {u"var i: IThing; var r := Assigned(i);", "False"},
      {u"var p: TProc; var r := Assigned(p);", "False"},
      {u"var v: Variant; var r := Defined(v);", "False"},
      {u"var v: Variant := 0; var r := Defined(v);", "True"},
      {u"var r := Defined('X');", "True"},
      {u"var r := Declared('Integer') and Declared('shapes.tcolor') and not Declared('Nowhere');", "True"},
      {u"var r := Declared('r') and not Declared('Shapes.Nowhere') and not Declared('');", "True"},
      // names are not case-sensitive
      {u"var r := 5; INC(r); r := ABS(-r) + length('ab');", "8"},
  };
  for (bool optimize : {true, false}) {
    for (const TSourceCase& c : cases) {
      SCOPED_TRACE(UnicodeString(c.Source).ToUtf8() + (optimize ? " (folding)" : " (no folding)"));
      TSpecialWorld w;
      w.Setup.Options.Optimize = optimize;
      EXPECT_EQ(w.RunR(c.Source), c.Expected);
    }
  }
}

TEST(SpecialFunctions, ConstantArgumentsFoldToConstants) {
  TSpecialWorld w;
  Ref<TzymMainProgram> prog =
      w.Compile(u"const a = Abs(-3) + Sqr(4) + Ord('a') + Length('xyz') + High(TColor) + SizeOf(1) + Succ(1);");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  auto* a = static_cast<TConstSymbol*>(prog->BaseTable->LookupHere(u"a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Data().Cells()[0].ToInt64(), 3 + 16 + 97 + 3 + 2 + 1 + 2);
}

TEST(SpecialFunctions, AssertionFailuresAndTheAssertionOption) {
  {
    TSpecialWorld w;
    EXPECT_EQ(w.RunR(u"var r := 1;\nAssert(r = 2, 'r is ' + 'wrong');"),
              "run: Runtime Error: Assertion failed : r is wrong [line: 2, column: 1]\r\n");
    EXPECT_EQ(w.RunR(u"var r := 1; Assert(r > 1);"),
              "run: Runtime Error: Assertion failed [line: 1, column: 13]\r\n");
  }
  // Without assertions the call compiles to nothing: neither argument runs.
  TSpecialWorld w;
  w.Setup.Options.Assertions = false;
  EXPECT_EQ(w.RunR(u"var r := 1; Assert(False); Assert(Inc(r) = 0, 'no'); r := r + 1;"), "2");
  // Its arguments are still checked.
  EXPECT_EQ(w.RunR(u"var r := 1; Assert(r);"), "compile: E 1:20 Boolean expected");
}

// Abs of a type without a built-in node asks the setup's handlers.
TEST(SpecialFunctions, AbsOfOtherTypesAsksTheHandlers) {
  TSpecialWorld w;
  int32_t asked = 0;
  w.Setup.CompileAbs = [&](Ref<TTypedExpr> argument) -> Ref<TTypedExpr> {
    ++asked;
    // Takes Booleans as they are, nothing else.
    if (argument->ExprType() && argument->ExprType()->Name().view() == u"Boolean") return argument;
    return nullptr;
  };
  EXPECT_EQ(w.RunR(u"var b := True; var r := Abs(b);"), "True");
  EXPECT_EQ(w.RunR(u"var r := Abs(5);"), "5");
  EXPECT_EQ(asked, 1);  // never for an Integer
  EXPECT_EQ(w.RunR(u"var r := Abs('x');"), "compile: E 1:14 Numerical operand expected");
  EXPECT_EQ(asked, 2);
  w.Setup.CompileAbs = nullptr;
  EXPECT_EQ(w.RunR(u"var r := Abs(True);"), "compile: E 1:14 Numerical operand expected");
}

TEST(SpecialFunctions, ConditionalDefinedReadsTheProgramsSymbolsAtRunTime) {
  TSpecialWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var r := ConditionalDefined('DEBUG');");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  {
    TCompiledRun run(*prog);
    EXPECT_FALSE(run.Global(u"r").AsBool());
  }
  prog->DefinedSymbols().Add(UnicodeString(u"debug"));
  TCompiledRun run(*prog);
  EXPECT_TRUE(run.Global(u"r").AsBool());
}

TEST(SpecialFunctions, DefinedAndDeclaredFoldInConditionalExpressions) {
  TSpecialWorld w;
  const TSourceCase folds[] = {
      {u"var r := 'no'; {$IF Defined('X')} r := 'yes'; {$ENDIF}", "no"},
      {u"{$DEFINE X} var r := 'no'; {$IF Defined('X')} r := 'yes'; {$ENDIF}", "yes"},
      {u"var r := 'no'; {$IF Declared('Integer')} r := 'yes'; {$ENDIF}", "yes"},
      {u"var a := 1; var r := 'no'; {$IF Declared('a')} r := 'yes'; {$ENDIF}", "yes"},
      {u"var r := 'no'; {$IF Declared('zz')} r := 'yes'; {$ENDIF}", "no"},
  };
  for (const TSourceCase& c : folds) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(w.RunR(c.Source), c.Expected);
  }

  const TSourceCase stops[] = {
      {u"var x := 'X'; {$IF Defined(x)} {$ENDIF}", "E 1:28 Constant expression expected"},
      {u"{$IF Defined(1)} {$ENDIF}", "E 1:14 String expected"},
      {u"{$IF Declared(1.5)} {$ENDIF}", "E 1:15 String expected"},
  };
  for (const TSourceCase& c : stops) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    Ref<TzymMainProgram> p = w.Compile(c.Source);
    EXPECT_EQ(TCompileWorld::Messages(*p), c.Expected);
  }
}

TEST(SpecialFunctions, ArgumentFaultsAreReportedAtTheArgument) {
  const TSourceCase cases[] = {
      // inc and dec need a writable Integer or enumeration and an Integer step
      {u"const c = 1; Inc(c);", "E 1:18 Argument 0 (a) cannot be passed as Var-parameter"},
      {u"var x := 1; Inc(x, 2.5);", "E 1:20 Integer expected"},
      {u"var s := 'a'; Dec(s);", "E 1:19 Integer expected"},
      {u"var f := 1.5; Inc(f, 'x');", "E 1:19 Integer expected\nE 1:22 Integer expected"},
      {u"var r := Succ('a');", "E 1:15 Integer expected"},
      {u"var r := Pred(1, Red);", "E 1:18 Integer expected"},
      // swap needs two variables of one type
      {u"var a := 1; var b := 2.5; Swap(a, b);", "E 1:35 Incompatible types: \"Integer\" and \"Float\""},
      {u"var a := 1; Swap(a, 2);", "E 1:21 Variable expected"},
      {u"var a := 1; Swap(3, a);", "E 1:18 Variable expected"},
      {u"var a := 1; Swap(a);", "E 1:19 \",\" expected."},
      // numbers, ordinals, strings, Booleans
      {u"var r := Abs('x');", "E 1:14 Numerical operand expected"},
      {u"var r := Sqr(True);", "E 1:14 Numerical operand expected"},
      {u"var r := Ord(1.5);", "E 1:14 Invalid Operands"},
      {u"var r := High(True);", "E 1:15 Invalid Operands"},
      {u"var r := Low(1.5);", "E 1:14 Invalid Operands"},
      {u"var r := Length(5);", "E 1:17 Invalid Operands"},
      {u"var r := High(String);", "E 1:15 Invalid Operands"},
      {u"Assert(1);", "E 1:8 Boolean expected"},
      {u"Assert(True, 5);", "E 1:14 String expected"},
      {u"var r := Assigned(1);", "E 1:19 Invalid Operands"},
      {u"var r := Declared(1);", "E 1:19 String expected"},
      {u"var r := ConditionalDefined(True);", "E 1:29 String expected"},
      // a bare type name is read with any type expected only by High and Low
      {u"var r := SizeOf(Integer);", "E 1:17 \"(\" expected."},
      // a stand-in keeps reading going: one message for each fault
      {u"var r := Abs('x') + Sqr('y');", "E 1:14 Numerical operand expected\nE 1:25 Numerical operand expected"},
      {u"var r := Assigned(1) and Defined(2);", "E 1:19 Invalid Operands"},
      {u"var r := True; r := ConditionalDefined(1) or Declared(2);", "E 1:40 String expected\nE 1:55 String expected"},
      // the call's own frame stops the compile
      {u"var r := Abs 5;", "E 1:14 \"(\" expected."},
      {u"var r := Abs(5;", "E 1:15 \")\" expected."},
      {u"var r := High(TInts);", "E 1:15 Invalid Operands"},
      {u"var r := High(nil);", "E 1:15 Invalid Operands"},
      // a for loop's control variable
      {u"var i: Integer; for i := 1 to 3 do Inc(i);", "W 1:40 Assignment to FOR-Loop variable"},
      {u"var i: Integer; for i := 1 to 3 do Swap(i, i);", ""},
      // a folded call as a statement has no effect
      {u"Succ(1);", "H 1:1 Constant Instruction - has no effect"},
  };
  TSpecialWorld w;
  for (const TSourceCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Expected);
  }
}

// Inc and Dec of a plain Integer variable change its cell directly; other
// targets go through their data node.
TEST(SpecialFunctions, IncOfAnIntegerVariableUsesTheCell) {
  TSpecialWorld w;
  Ref<TzymMainProgram> prog =
      w.Compile(u"var i := 1; var s := 2; var a := [1, 2]; Inc(i); Dec(i, s); Inc(a[0], s); var c: TColor; Inc(c);");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  std::vector<std::string> found;
  std::function<void(TExprBase*)> walk = [&](TExprBase* e) {
    if (!e) return;
    if (e->Class().InheritsFrom(TMagicIteratorFuncExpr::StaticClass()))
      found.push_back(UnicodeString(e->Class().name).ToUtf8());
    for (int32_t i = 0; i < e->SubExprTotal(); ++i) walk(e->SubExpr(i));
  };
  walk(prog->MainBlock.get());
  EXPECT_EQ(found, (std::vector<std::string>{"TIncIntVarFuncExpr", "TIncIntVarFuncExpr", "TIncVarFuncExpr",
                                             "TIncIntVarFuncExpr"}));
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"i").ToInt64(), 0);
  EXPECT_EQ(run.Global(u"c").ToInt64(), 1);
}

// Assigned picks its test by the argument's type.
TEST(SpecialFunctions, AssignedTestsByType) {
  const TSourceCase cases[] = {
      {u"var x: TThing; var r := Assigned(x);", "TAssignedInstanceExpr"},
      {u"var x: IThing; var r := Assigned(x);", "TAssignedInstanceExpr"},
      {u"var x: TThingClass; var r := Assigned(x);", "TAssignedMetaClassExpr"},
      {u"var x: TProc; var r := Assigned(x);", "TAssignedFuncPtrExpr"},
  };
  for (const TSourceCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TSpecialWorld w;
    Ref<TzymMainProgram> prog = w.Compile(c.Source);
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    std::string found;
    std::function<void(TExprBase*)> walk = [&](TExprBase* e) {
      if (!e) return;
      const std::string name = UnicodeString(e->Class().name).ToUtf8();
      if (name.rfind("TAssigned", 0) == 0) found += name;
      for (int32_t i = 0; i < e->SubExprTotal(); ++i) walk(e->SubExpr(i));
    };
    walk(prog->MainBlock.get());
    EXPECT_EQ(found, c.Expected);
  }
}

TEST(SpecialFunctions, NamesAreReservedAndNeverLookedUp) {
  const char16_t* names[] = {u"abs",   u"assert", u"assigned", u"high",    u"length",   u"low",
                             u"ord",   u"sizeof", u"defined",  u"declared", u"sqr",     u"inc",
                             u"dec",   u"succ",   u"pred",     u"swap",    u"conditionaldefined"};
  TSpecialWorld w;
  for (const char16_t* name : names) {
    UnicodeString n(name);
    SCOPED_TRACE(n.ToUtf8());
    EXPECT_NE(SpecialFunctionKind(n.view()), sfNone);
    UnicodeString upper = AsciiUpperCase(n.view());
    EXPECT_NE(SpecialFunctionKind(upper.view()), sfNone);
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(UnicodeString(u"var ") + upper + u": Integer;")),
              "E 1:5 Name \"" + upper.ToUtf8() + "\" is reserved");
  }
  for (const char16_t* other : {u"ab", u"absx", u"lengths", u"conditionaldefine", u"inc_"})
    EXPECT_EQ(SpecialFunctionKind(std::u16string_view(other)), sfNone);
}

}  // namespace
}  // namespace zym::testing
