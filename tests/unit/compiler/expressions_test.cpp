// The expression reader: precedence and associativity, operator typing
// through the registry, folding, operands and their diagnostics.
#include <gtest/gtest.h>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "support/compile_world.h"

namespace zym::testing {
namespace {

// The type name and value text of `r` after running "var r := <expr>;".
struct TValueCase {
  const char16_t* Expr;
  const char* Type;
  const char* Value;
};

std::string RunValue(TCompileWorld& w, const char16_t* expr, std::string* messages = nullptr) {
  Ref<TzymMainProgram> prog = w.Compile(UnicodeString(u"var r := ") + expr + u";");
  std::string msgs = TCompileWorld::Messages(*prog);
  if (messages) *messages = msgs;
  if (!msgs.empty()) return "compile: " + msgs;
  TCompiledRun run(*prog);
  if (!run.RuntimeMessages().empty()) return "run: " + run.RuntimeMessages();
  auto* sym = static_cast<TDataSymbol*>(prog->BaseTable->LookupHere(u"r"));
  return TypeNameText(sym->SymType()).ToUtf8() + " " + run.Global(u"r").ToString().ToUtf8();
}

class ExpressionValues : public ::testing::TestWithParam<bool> {};

// Every case runs with folding on and off: both must give the same value.
TEST_P(ExpressionValues, PrecedenceTypingAndResults) {
  const TValueCase cases[] = {
      {u"1 + 2 * 3", "Integer", "7"},
      {u"2 * 3 + 1", "Integer", "7"},
      {u"(1 + 2) * 3", "Integer", "9"},
      {u"10 - 4 - 3", "Integer", "3"},
      {u"100 div 5 div 2", "Integer", "10"},
      {u"7 mod 3 * 2", "Integer", "2"},
      {u"1 + 2 and 3", "Integer", "3"},  // (1 + 2) and 3
      {u"6 and 3 = 2", "Boolean", "True"},  // (6 and 3) = 2
      {u"1 or 2 xor 3", "Integer", "0"},
      {u"1 shl 4 + 1", "Integer", "17"},   // shl binds like +: (1 shl 4) + 1
      {u"-16 sar 2", "Integer", "-4"},
      {u"1 + 2.5", "Float", "3.5"},
      {u"7 / 2", "Float", "3.5"},
      {u"2.5 * 2", "Float", "5"},
      {u"-5", "Integer", "-5"},
      {u"-2 * 3", "Integer", "-6"},
      {u"-(-4)", "Integer", "4"},
      {u"-1.5", "Float", "-1.5"},
      {u"+5", "Integer", "5"},
      {u"not 5", "Integer", "-6"},
      {u"not True", "Boolean", "False"},
      {u"not 1 = 1", "Boolean", "False"},  // (not 1) = 1
      {u"1 < 2", "Boolean", "True"},
      {u"2.5 >= 3", "Boolean", "False"},
      {u"'a' < 'b'", "Boolean", "True"},
      {u"1 = 1 = True", "Boolean", "True"},
      {u"1 <> 1.0", "Boolean", "False"},
      {u"True xor True", "Boolean", "False"},
      {u"False implies False", "Boolean", "True"},
      {u"True and not False", "Boolean", "True"},
      {u"'ab' + 'cd'", "String", "abcd"},
      {u"'a' + 'b' + 'c' + 'd'", "String", "abcd"},
      {u"'x' + 'y' in ['xy']", "Boolean", "True"},
      {u"'a' + 'b' + Variant(1) + 'c' + 'd'", "String", "ab1cd"},
      {u"''", "String", ""},
      {u"4294967296", "Integer", "4294967296"},
      {u"4 in [1, 3..5]", "Boolean", "True"},
      {u"2 in [1, 3..5]", "Boolean", "False"},
      {u"4 in []", "Boolean", "False"},
      {u"2 not in [1, 3]", "Boolean", "True"},
      {u"'b' in ['a', 'b']", "Boolean", "True"},
      {u"Float(3)", "Float", "3"},
      {u"Integer(True)", "Integer", "1"},
      {u"Boolean(0)", "Boolean", "False"},
      {u"String('x') + 'y'", "String", "xy"},
      {u"Variant(2) + 3", "Variant", "5"},
  };
  TCompileWorld w;
  w.Setup.Options.Optimize = GetParam();
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Expr).ToUtf8());
    EXPECT_EQ(RunValue(w, c.Expr), std::string(c.Type) + " " + c.Value);
  }
}

INSTANTIATE_TEST_SUITE_P(FoldingOnAndOff, ExpressionValues, ::testing::Bool());

// The assignment the one-statement program holds.
const TAssignExpr* OnlyAssignment(TzymMainProgram& prog) {
  TProgramExpr* stmt = prog.MainBlock.get();
  if (stmt->Class().InheritsFrom(TBlockExprBase::StaticClass())) {
    auto* block = static_cast<TBlockExprBase*>(stmt);
    if (block->Count() != 1) return nullptr;
    stmt = block->Statement(0);
  }
  return stmt->Class().InheritsFrom(TAssignExpr::StaticClass()) ? static_cast<TAssignExpr*>(stmt) : nullptr;
}

TEST(ExpressionFolding, ConstantTreesFoldOnlyWhileOptimising) {
  TCompileWorld w;
  Ref<TzymMainProgram> folded = w.Compile(u"var r := 2 * 3 + 1;");
  const TAssignExpr* a = OnlyAssignment(*folded);
  ASSERT_TRUE(a);
  ASSERT_TRUE(IsExactly<TAssignConstToIntegerVarExpr>(*a));
  EXPECT_EQ(static_cast<const TAssignConstToIntegerVarExpr*>(a)->Constant, 7);

  w.Setup.Options.Optimize = false;
  Ref<TzymMainProgram> plain = w.Compile(u"var r := 2 * 3 + 1;");
  a = OnlyAssignment(*plain);
  ASSERT_TRUE(a && IsExactly<TAssignExpr>(*a));
  ASSERT_TRUE(IsExactly<TAddIntExpr>(*a->Value));
  auto& add = static_cast<TAddIntExpr&>(*a->Value);
  EXPECT_TRUE(IsExactly<TMultIntExpr>(*add.Left));
  EXPECT_TRUE(IsExactly<TConstIntExpr>(*add.Right));

  // A negative literal is a constant either way.
  Ref<TzymMainProgram> negative = w.Compile(u"var r := -5;");
  a = OnlyAssignment(*negative);
  ASSERT_TRUE(a && IsExactly<TConstIntExpr>(*a->Value));
  EXPECT_EQ(static_cast<TConstIntExpr&>(*a->Value).Value, -5);
}

// A run of String literals folds into one shared constant, not one for each
// prefix: the prefixes of a long run would take memory growing with the
// square of its length.
TEST(ExpressionFolding, ARunOfStringLiteralsIsOneConstant) {
  TCompileWorld w;
  std::u16string source = u"var r := ''";
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string piece = "p" + std::to_string(i);
    source += u" + '";
    source += UnicodeString::FromUtf8(piece).view();
    source += u"'";
    expected += piece;
  }
  Ref<TzymMainProgram> prog = w.Compile(source + u";");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  const TAssignExpr* a = OnlyAssignment(*prog);
  ASSERT_TRUE(a && IsExactly<TConstStringExpr>(*a->Value));
  EXPECT_EQ(static_cast<TConstStringExpr&>(*a->Value).Value.ToUtf8(), expected);
  // The six ready constants, the literals and the whole run.
  EXPECT_LE(prog->UnifiedConstants->Count(), 6 + 1000 + 1);
}

TEST(ExpressionFolding, SharedLiteralsAndTypedNodes) {
  TCompileWorld w;
  w.Setup.Options.Optimize = false;
  Ref<TzymMainProgram> prog = w.Compile(u"var a := 1; var b := 1; var c := 2.5 + a;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  auto* block = static_cast<TBlockExprBase*>(prog->MainBlock.get());
  ASSERT_EQ(block->Count(), 3);
  auto* first = static_cast<TAssignExpr*>(block->Statement(0));
  auto* second = static_cast<TAssignExpr*>(block->Statement(1));
  EXPECT_EQ(first->Value.get(), second->Value.get());  // one shared constant 1
  auto* third = static_cast<TAssignExpr*>(block->Statement(2));
  // Integer + Float through the registry is the typed Float node, over the
  // shared variable node of a.
  ASSERT_TRUE(IsExactly<TAddFloatExpr>(*third->Value));
  EXPECT_TRUE(IsExactly<TFloatVarExpr>(*third->Target));
  EXPECT_EQ(static_cast<TAddFloatExpr&>(*third->Value).Right.get(), first->Target.get());
}

TEST(ExpressionFolding, MultiplyingAVariableByItselfBecomesASquare) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var x := 3; var r := x * x;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  auto* block = static_cast<TBlockExprBase*>(prog->MainBlock.get());
  auto* assign = static_cast<TAssignExpr*>(block->Statement(1));
  EXPECT_TRUE(IsExactly<TSqrIntExpr>(*assign->Value));
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 9);
}

// Source -> the exact compile messages.
struct TMessageCase {
  const char16_t* Source;
  const char* Messages;
};

void ExpectMessages(const TMessageCase* begin, const TMessageCase* end, bool optimize = true) {
  TCompileWorld w;
  w.Setup.Options.Optimize = optimize;
  for (const TMessageCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(UnicodeString(c->Source).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(c->Source);
    EXPECT_EQ(TCompileWorld::Messages(*prog), c->Messages);
  }
}

TEST(ExpressionMessages, OperandsAndOperators) {
  const TMessageCase cases[] = {
      {u"var r := 'a' + 1;", "E 1:14 Invalid Operands"},
      {u"var r := 1 * 'a';", "E 1:12 Invalid Operands"},
      {u"var r := 1 < 'a';", "E 1:12 Invalid Operands"},
      {u"var r := not 'a';", "E 1:10 Boolean or integer operand expected"},
      {u"var r := -'a';", "E 1:10 Numerical operand expected"},
      {u"var r := +'a';", "E 1:10 Numerical operand expected"},
      {u"var r := @5;", "E 1:10 unexpected \"@\""},
      {u"var r := (1 + 2;", "E 1:16 \")\" expected."},
      {u"var r := [1, 2;", "E 1:15 \"]\" expected"},
      {u"var r := 1 in [1;", "E 1:17 \"]\" expected"},
      {u"var r := 1 +;", "E 1:13 Expression expected"},
      {u"var r := ;", "E 1:10 Expression expected"},
      {u"var r := x;", "E 1:10 Unknown name \"x\""},
      {u"var r := 2 not 3;", "E 1:16 IN expected"},
      {u"var r := 3 in 4;", "E 1:12 \"[\" or class expected"},
      {u"var r := 1 is 2;", "E 1:12 Object expected\nE 1:12 Class reference expected"},
      {u"var r := 1 as 2;", "E 1:12 Object expected\nE 1:12 Class reference expected"},
      {u"var r := 1 implements 2;", "E 1:12 Interface expected\nE 1:12 Object expected"},
      {u"var r := Integer;", "E 1:10 \"(\" expected."},
      {u"var r := Float('a');", "E 1:10 Numerical operand expected"},
      {u"var r := Integer('a');", "E 1:10 Cannot cast this type to \"Integer\""},
      {u"var s := 'abc'; var r := s['x'];", "E 1:28 Integer expression expected"},
      {u"var r := 'abc'[1];", "E 1:15 \";\" expected."},  // literals take no member chain
      {u"var i := 5; var r := i[1];", "E 1:23 Array expected"},  // the index is dropped, reading goes on
      {u"var s := 'a'; var r := s.x;", "E 1:25 No member expected"},
      {u"var s := 'abc'; var r := s[2] + s[3];", ""},
      {u"var r := 1 in [1, 'a'];", "E 1:19 Incompatible types: \"Integer\" and \"String\""},
      // ^, << and >> have no engine operator
      {u"var r := 2 ^ 3;", "E 1:12 Invalid Operands"},
      {u"var r := 1 << 2;", "E 1:12 Invalid Operands"},
      {u"var r := 8 >> 1;", "E 1:12 Invalid Operands"},
      {u"var r := True + 1;", "E 1:15 Invalid Operands"},
      {u"var r := 'a' and 'b';", "E 1:14 Invalid Operands"},
      {u"var r := 1.5 div 2;", "E 1:14 Invalid Operands"},
      {u"var r := 1.5 shl 2;", "E 1:14 Invalid Operands"},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(ExpressionMessages, FaultsWhileFoldingArePositionedErrors) {
  const TMessageCase cases[] = {
      {u"var r := 1 div 0;", "E 1:12 Division by zero"},
      {u"var r := 2 + 7 mod 0;", "E 1:16 Division by zero"},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(ExpressionMessages, InvalidOperandsLetReadingGoOn) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var r := 'a' + 1;\nvar s := not 'b';\nvar t := u;");
  EXPECT_EQ(TCompileWorld::Messages(*prog),
            "E 1:14 Invalid Operands\nE 2:10 Boolean or integer operand expected\nE 3:10 Unknown name \"u\"");
}

}  // namespace
}  // namespace zym::testing
