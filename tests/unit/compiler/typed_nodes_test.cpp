// The compiler picks the typed node classes, so that the common paths of a
// compiled script never build a Variant.
#include <gtest/gtest.h>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/var_op_exprs.h"
#include "support/compile_world.h"

namespace zym::testing {
namespace {

// The last statement of the main block.
TProgramExpr* LastStatement(TzymMainProgram& prog) {
  // A borrowed pointer: the node belongs to the program, so the caller must keep prog alive while
  // it uses the result.
  TProgramExpr* main = prog.MainBlock.get();
  // A main program that is not a block is itself the one statement, so it is returned as it is.
  if (!main->Class().InheritsFrom(TBlockExprBase::StaticClass())) return main;
  auto* block = static_cast<TBlockExprBase*>(main);
  // An empty block gives null, which is why callers assert the result before they read its class.
  return block->Count() ? block->Statement(block->Count() - 1) : nullptr;
}

struct TNodeCase {
  const char16_t* Source;
  // The class name expected of the last statement. LoopConditionsOverAVariableAndAConstant reuses
  // the field for the class of the loop's condition instead.
  const char* LastClass;
};

// Only the last statement is examined, so a row's declarations merely set the types that steer the
// choice of node.
TEST(TypedNodes, AssignmentsAndOperatorsAreSpecialised) {
  // What decides a string append is the leftmost operand once brackets are opened: (s + 'a') + (t
  // + s) starts with the target s and appends, while t + (s + 'a') starts with t and stays a
  // general assignment. Constant parts are folded first, so b := 1 < 2 is an assignment of a
  // constant and "if False" leaves a null node.
  const TNodeCase cases[] = {
      {u"var x := 1; x := x + 1;", "TIncIntVarExpr"},
      {u"var x := 1; var n := 2; x := x - n;", "TDecIntVarExpr"},
      {u"var x := 1; x += 3;", "TIncIntVarExpr"},
      {u"var x := 1; x -= 3;", "TDecIntVarExpr"},
      {u"var s := ''; s := s + 'a';", "TAppendConstStringVarExpr"},
      {u"var s := ''; var t := 'b'; s := s + t;", "TAppendStringVarExpr"},
      {u"var s := ''; s += 'a';", "TAppendStringVarExpr"},
      {u"var s := ''; var t := 'b'; s := s + 'a' + t + ';';", "TAppendStringVarExpr"},
      {u"var s := ''; var t := 'b'; s := t + s + 'a';", "TAssignExpr"},
      {u"var s := ''; var t := 'b'; s := (s + 'a') + (t + s);", "TAppendStringVarExpr"},
      {u"var s := ''; var t := 'b'; s := t + (s + 'a');", "TAssignExpr"},
      {u"var f: Float; f := 3;", "TAssignConstToFloatVarExpr"},
      {u"var b: Boolean; b := 1 < 2;", "TAssignConstToBoolVarExpr"},
      {u"var x := 1; var y := 2; x := y * 2;", "TAssignExpr"},
      {u"var f := 1.0; f *= 2;", "TMultAssignFloatExpr"},
      {u"var i := 1; i *= 2;", "TMultAssignIntExpr"},
      {u"var i := 1; var f: Float; f /= i;", "TDivideAssignExpr"},
      {u"var i: Integer; for i := 1 to 3 do ;", "TForUpwardExpr"},
      {u"var i: Integer; for i := 3 downto 1 step 2 do ;", "TForDownwardStepExpr"},
      {u"var s: String; for s in 'ab' do ;", "TForCharInStrExpr"},
      {u"var c := 1; if c > 0 then c := 0 else c := 1;", "TIfThenElseExpr"},
      {u"if False then ;", "TNullExpr"},
  };
  TCompileWorld w;
  for (const TNodeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(c.Source);
    // The comparison with an empty text means that even a hint fails the row.
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    TProgramExpr* last = LastStatement(*prog);
    ASSERT_TRUE(last);
    EXPECT_EQ(UnicodeString(last->Class().name).ToUtf8(), c.LastClass);
  }
}

// Integer operators over variables and constants: a variable's cell is read
// in place and a constant is held, for globals and for a routine's locals
// alike, with wrapping arithmetic. Sums are the assigned value; comparisons
// are specialised as the condition of the statement that holds them. Any
// other operand shape keeps the general node. y is 10 throughout.
TEST(TypedNodes, OperandFormsReadVariablesInPlaceAndHoldConstants) {
  struct TOpCase {
    const char16_t* Expr;  // over x
    const char* NodeClass;
    int64_t X;
    int64_t Expected;  // a comparison: 1 for True
  };
  // Comparisons are tried on both sides of their limit, or at it. Folding comes before the choice
  // of node: x + (2 * 3) holds the constant 6 and gives 10 for x = 4. The sums wrap: INT64_MAX +
  // 10 passes the top with its first step, to INT64_MIN, and the other nine lead to INT64_MIN + 9.
  const TOpCase cases[] = {
      {u"x + 3", "TAddIntVarConstExpr", 4, 7},
      {u"x - 3", "TSubIntVarConstExpr", 4, 1},
      {u"x + (2 * 3)", "TAddIntVarConstExpr", 4, 10},
      {u"x - -1", "TSubIntVarConstExpr", 4, 5},
      {u"x + 1", "TAddIntVarConstExpr", INT64_MAX, INT64_MIN},
      {u"x - 1", "TSubIntVarConstExpr", INT64_MIN, INT64_MAX},
      {u"x = 3", "TRelEqualIntVarConstExpr", 3, 1},
      {u"x = 3", "TRelEqualIntVarConstExpr", 4, 0},
      {u"x <> 3", "TRelNotEqualIntVarConstExpr", 4, 1},
      {u"x <> 3", "TRelNotEqualIntVarConstExpr", 3, 0},
      {u"x < 3", "TRelLessIntVarConstExpr", 2, 1},
      {u"x < 3", "TRelLessIntVarConstExpr", 3, 0},
      {u"x <= 3", "TRelLessEqualIntVarConstExpr", 3, 1},
      {u"x <= 3", "TRelLessEqualIntVarConstExpr", 4, 0},
      {u"x > 3", "TRelGreaterIntVarConstExpr", 4, 1},
      {u"x > 3", "TRelGreaterIntVarConstExpr", 3, 0},
      {u"x >= 3", "TRelGreaterEqualIntVarConstExpr", 3, 1},
      {u"x >= 3", "TRelGreaterEqualIntVarConstExpr", 2, 0},
      {u"x < -5", "TRelLessIntVarConstExpr", -6, 1},
      {u"x < (2 - 7)", "TRelLessIntVarConstExpr", -5, 0},
      {u"x + y", "TAddIntVarVarExpr", 4, 14},
      {u"x - y", "TSubIntVarVarExpr", 4, -6},
      {u"x + x", "TAddIntVarVarExpr", 4, 8},
      {u"x + y", "TAddIntVarVarExpr", INT64_MAX, INT64_MIN + 9},
      {u"x = y", "TRelEqualIntVarVarExpr", 10, 1},
      {u"x = y", "TRelEqualIntVarVarExpr", 4, 0},
      {u"x <> y", "TRelNotEqualIntVarVarExpr", 4, 1},
      {u"x <> y", "TRelNotEqualIntVarVarExpr", 10, 0},
      {u"x < y", "TRelLessIntVarVarExpr", 9, 1},
      {u"x < y", "TRelLessIntVarVarExpr", 10, 0},
      {u"x <= y", "TRelLessEqualIntVarVarExpr", 10, 1},
      {u"x <= y", "TRelLessEqualIntVarVarExpr", 11, 0},
      {u"x > y", "TRelGreaterIntVarVarExpr", 11, 1},
      {u"x > y", "TRelGreaterIntVarVarExpr", 10, 0},
      {u"x >= y", "TRelGreaterEqualIntVarVarExpr", 10, 1},
      {u"x >= y", "TRelGreaterEqualIntVarVarExpr", 9, 0},
      // Other shapes: a constant on the left, an expression and a constant
      // (the general in-place form, which reports its base class), a
      // product over a variable, a comparison of an expression.
      {u"3 + x", "TIntegerBinOpExpr", 4, 7},
      {u"x * 2 + 3", "TIntegerBinOpExpr", 4, 11},
      {u"(x + y) - 1", "TIntegerBinOpExpr", 4, 13},
      {u"3 < x", "TRelLessIntExpr", 4, 1},
      {u"x * 3", "TMultIntExpr", 4, 12},
      {u"x * 2 < 9", "TRelLessIntExpr", 4, 1},
  };
  TCompileWorld w;
  for (const TOpCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Expr).ToUtf8() + " with x = " + std::to_string(c.X));
    // The class name decides which kind of source is built below, so a new comparison row needs
    // "Rel" in its class name and an arithmetic row must not have it.
    const bool comparison = std::string(c.NodeClass).find("Rel") != std::string::npos;
    // The least Integer has no literal: it is a constant expression.
    const UnicodeString x = c.X == INT64_MIN ? UnicodeString(u"(-9223372036854775807 - 1)")
                                             : UnicodeString::FromUtf8(std::to_string(c.X));
    const UnicodeString expr(c.Expr);
    // The parameters of F bear the same names as the globals, so one expression text reads locals
    // inside F and globals in the main block.
    UnicodeString source(u"var x: Integer; var y: Integer := 10; var r: Integer;\n"
                         u"function F(x, y: Integer): Integer; begin ");
    if (comparison) {
      // The comparison has to be the condition of an if to be specialised. Result starts at 0, so
      // a False comparison returns 0 and a True one 1.
      source.Append(u"Result := 0; if ");
      source.Append(expr);
      source.Append(u" then Result := 1;");
    } else {
      source.Append(u"Result := ");
      source.Append(expr);
      source.Append(u";");
    }
    // F gets x as a literal and 10 for y, matching the global y, so l and r must come out equal.
    source.Append(u" end;\nvar l := F(");
    source.Append(x);
    source.Append(u", 10);\nx := ");
    source.Append(x);
    if (comparison) {
      // The if must remain the last statement, as LastStatement picks the node to examine. r is
      // cleared before it so that False leaves 0.
      source.Append(u"; r := 0;\nif ");
      source.Append(expr);
      source.Append(u" then r := 1;");
    } else {
      // The target is r and not x on purpose of the node: x := x + 1 would become an increment
      // statement, with no separate sum to look at.
      source.Append(u";\nr := ");
      source.Append(expr);
      source.Append(u";");
    }
    Ref<TzymMainProgram> prog = w.Compile(source.view());
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    TProgramExpr* last = LastStatement(*prog);
    ASSERT_TRUE(last);
    const TExprBase* node = nullptr;
    if (comparison) {
      // The exact class is checked before the cast that follows. An else branch would give
      // TIfThenElseExpr and fail here.
      ASSERT_TRUE(IsExactly<TIfThenExpr>(*last));
      node = static_cast<TIfThenExpr*>(last)->CondExpr.get();
    } else {
      ASSERT_TRUE(IsExactly<TAssignExpr>(*last));
      node = static_cast<TAssignExpr*>(last)->Value.get();
    }
    // Only the node in the main block is compared by class. The copy inside F is covered by its
    // value alone, through l.
    EXPECT_EQ(UnicodeString(node->Class().name).ToUtf8(), c.NodeClass);
    TCompiledRun run(*prog);
    EXPECT_EQ(run.Global(u"r").ToInt64(), c.Expected);
    EXPECT_EQ(run.Global(u"l").ToInt64(), c.Expected);
  }
}

// The loops specialise their conditions too, and still stop where they should.
TEST(TypedNodes, LoopConditionsOverAVariableAndAConstant) {
  const TNodeCase cases[] = {
      {u"var i := 0; while i < 5 do i := i + 2;", "TRelLessIntVarConstExpr"},
      {u"var i := 0; repeat i := i + 2; until i >= 5;", "TRelGreaterEqualIntVarConstExpr"},
  };
  TCompileWorld w;
  for (const TNodeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(c.Source);
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    TProgramExpr* last = LastStatement(*prog);
    // The null test comes first, so Class() is not called on a missing statement. Both loop kinds
    // derive from TLoopExpr, which holds the condition.
    ASSERT_TRUE(last && last->Class().InheritsFrom(TLoopExpr::StaticClass()));
    EXPECT_EQ(UnicodeString(static_cast<TLoopExpr*>(last)->CondExpr->Class().name).ToUtf8(), c.LastClass);
    TCompiledRun run(*prog);
    // Both loops step through 2, 4 and 6. The while loop ends because 6 < 5 is False, the repeat
    // loop because 6 >= 5 is True.
    EXPECT_EQ(run.Global(u"i").ToInt64(), 6);
  }
}

// A concatenation chain that starts with its target appends the rest: the
// operands keep their order and the target's own value, also where the target
// appears again to the right.
TEST(TypedNodes, ConcatenationChainsAppendToTheirTarget) {
  struct TChainCase {
    const char16_t* Source;
    // The value of s after the run, starting from '<'.
    const char16_t* Result;
  };
  // Rows that repeat s on the right would expose an append that changes the target too early. For
  // s + t + s the result is "<b<"; if t were already appended when the second s is read, it would
  // be "<b<b". In the loop row each pass adds the whole old value in brackets and a comma, so the
  // length goes from 1 to 5, 13 and 29.
  const TChainCase cases[] = {
      {u"s := s + 'a' + t + ';';", u"<ab;"},
      {u"s := s + t + s;", u"<b<"},
      {u"s := s + s + s;", u"<<<"},
      {u"s := s + 'x' + 'y' + 'z' + t;", u"<xyzb"},
      {u"s := s + v + 'a';", u"<7a"},
      {u"s := s + Tag(t) + Tag(s);", u"<[b][<]"},
      {u"s := (s + 'a') + (t + s);", u"<ab<"},
      {u"s := 'a' + s + t;", u"a<b"},
      {u"s := s + ''; s := s + '' + '';", u"<"},
      {u"var i: Integer; for i := 1 to 3 do s := s + Tag(s) + ',';", u"<[<],[<[<],],[<[<],[<[<],],],"},
  };
  TCompileWorld w;
  for (const TChainCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    UnicodeString source(u"var s := '<'; var t := 'b'; var v: Variant := 7;\n"
                         u"function Tag(x: String): String; begin Result := '[' + x + ']'; end;\n");
    // The row's text follows the shared declarations, so it can use s, t, v and Tag, and may
    // declare more, as the loop row does with i.
    source.Append(UnicodeString(c.Source));
    Ref<TzymMainProgram> prog = w.Compile(source.view());
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    TCompiledRun run(*prog);
    // Only values are checked here; the node classes of such chains are covered by
    // AssignmentsAndOperatorsAreSpecialised.
    EXPECT_EQ(run.Global(u"s").ToString().ToUtf8(), UnicodeString(c.Result).ToUtf8());
  }
}

TEST(TypedNodes, FloatExpressionsStayTyped) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var f := 1.5; var i := 2; var g: Float; g := f * 2 + i;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  auto* assign = static_cast<TAssignExpr*>(LastStatement(*prog));
  ASSERT_TRUE(IsExactly<TAssignExpr>(*assign));
  // From here the tree of f * 2 + i is walked from the top: the sum first, with the product on its
  // left and i on its right.
  EXPECT_TRUE(IsExactly<TFloatVarExpr>(*assign->Target));
  ASSERT_TRUE(IsExactly<TAddFloatExpr>(*assign->Value));
  auto& add = static_cast<TAddFloatExpr&>(*assign->Value);
  // The product reads its variable and its constant in place: the form
  // reports its base class and keeps the operand nodes.
  ASSERT_TRUE(IsExactly<TFloatBinOpExpr>(*add.Left));
  // The Integer operand stands in the Float sum directly, with no conversion node around it,
  // unlike the plain assignment f := i in the next test.
  EXPECT_TRUE(IsExactly<TIntVarExpr>(*add.Right));
  // The cast to the general binary class is enough to reach the two operand nodes.
  auto& product = static_cast<TBinaryOpExpr&>(*add.Left);
  EXPECT_TRUE(IsExactly<TFloatVarExpr>(*product.Left));
  // The integer literal of the product is a Float constant already.
  EXPECT_TRUE(IsExactly<TConstFloatExpr>(*product.Right));
  TCompiledRun run(*prog);
  // 1.5 * 2 + 2 is 5, and each step is exact in binary floating point, so plain equality holds.
  EXPECT_EQ(run.Global(u"g").ToDouble(), 5.0);
}

TEST(TypedNodes, ValuesAreConvertedForTheirTargets) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var i := 2; var v: Variant := 7; var f: Float; var j: Integer;\n"
                                        u"f := i; j := v;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  auto* block = static_cast<TBlockExprBase*>(prog->MainBlock.get());
  // Counting from the end of the block finds f := i and then j := v, however many statements the
  // declarations before them produce.
  auto* toFloat = static_cast<TAssignExpr*>(block->Statement(block->Count() - 2));
  auto* toInt = static_cast<TAssignExpr*>(block->Statement(block->Count() - 1));
  EXPECT_TRUE(IsExactly<TConvFloatExpr>(*toFloat->Value));
  EXPECT_TRUE(IsExactly<TConvIntegerExpr>(*toInt->Value));
  TCompiledRun run(*prog);
  // The type tags show that each variable stores its own declared type and not that of the source:
  // a Double from an Integer, and an Int64 from a Variant.
  EXPECT_EQ(run.Global(u"f").vt, varDouble);
  EXPECT_EQ(run.Global(u"j").vt, varInt64);
  EXPECT_EQ(run.Global(u"j").ToInt64(), 7);
}

}  // namespace
}  // namespace zym::testing
