// Constant folding: the base rules, Float operands, squares of a variable,
// negative literals, the folding switch and errors while folding.
#include <gtest/gtest.h>

#include "zym/lexer/messages.h"
#include "op_test_nodes.h"

using namespace zym;
using namespace zym::testing;

namespace {

Ref<TTypedExpr> Fold(TTestWorld& w, const Ref<TTypedExpr>& e, bool enabled = true) {
  return SimplifyTyped(e, *w.Prog, *w.Exec, NullPos, enabled);
}

TEST(Folding, OnePlusTwoTimesThreeIsTheSharedSeven) {
  TTestWorld w;
  // The compiler folds each operator as it builds it.
  Ref<TTypedExpr> product = Fold(w, MakeRef<TMultIntExpr>(*w.Prog, IntC(w, 2), IntC(w, 3)));
  EXPECT_TRUE(IsExactly<TConstIntExpr>(*product));
  auto sum = MakeRef<TAddIntExpr>(*w.Prog, IntC(w, 1), product);
  product.reset();
  Ref<TTypedExpr> folded = Fold(w, sum);
  ASSERT_TRUE(IsExactly<TConstIntExpr>(*folded));
  EXPECT_EQ(static_cast<TConstIntExpr*>(folded.get())->Value, 7);
  EXPECT_EQ(folded.get(), IntC(w, 7).get());
  EXPECT_EQ(folded->ExprType(), w.Integer.get());
  // The caller replaces its reference: the operator node goes away.
  sum = nullptr;
  EXPECT_EQ(folded->RefCount(), 2);  // the list and ours
}

TEST(Folding, EachResultKindBecomesItsSharedConstant) {
  TTestWorld w;
  struct {
    Ref<TTypedExpr> node;
    const ClassInfo* cls;
    Variant value;
    TTypeSymbol* type;
  } cases[] = {
      {MakeRef<TDivideExpr>(*w.Prog, IntC(w, 1), IntC(w, 4)), &TConstFloatExpr::StaticClass(), Variant::Float(0.25),
       w.Float.get()},
      {MakeRef<TAddStrExpr>(*w.Prog, StrC(w, u"a"), StrC(w, u"b")), &TConstStringExpr::StaticClass(),
       Variant::Str(u"ab"), w.String.get()},
      {MakeRef<TRelLessIntExpr>(*w.Prog, IntC(w, 1), IntC(w, 2)), &TConstBooleanExpr::StaticClass(),
       Variant::Bool(true), w.Boolean.get()},
      {MakeRef<TAddVariantExpr>(*w.Prog, CreateConstant(*w.Prog, w.VariantType.get(), Variant::Int(2)),
                                CreateConstant(*w.Prog, w.VariantType.get(), Variant::Str(u"3"))),
       &TUnifiedConstExpr::StaticClass(), Variant::Int(5), w.VariantType.get()},
      {MakeRef<TNegIntExpr>(*w.Prog, IntC(w, 4)), &TConstIntExpr::StaticClass(), Variant::Int(-4), w.Integer.get()},
      {MakeRef<TAbsFloatExpr>(*w.Prog, FloatC(w, -1.5)), &TConstFloatExpr::StaticClass(), Variant::Float(1.5),
       w.Float.get()},
      {MakeRef<TStringLengthExpr>(*w.Prog, StrC(w, u"abc")), &TConstIntExpr::StaticClass(), Variant::Int(3),
       w.Integer.get()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.node->ClassName()));
    Ref<TTypedExpr> folded = Fold(w, c.node);
    EXPECT_EQ(&folded->Class(), c.cls);
    EXPECT_EQ(folded->ExprType(), c.type);
    Variant v = folded->Evaluate(*w.Exec);
    EXPECT_EQ(v.vt, c.value.vt);
    EXPECT_TRUE(SameCell(v, c.value));
    // A second fold of an equal expression meets the same node.
    EXPECT_EQ(Fold(w, c.node).get(), folded.get());
  }
}

TEST(Folding, UnaryIntegerFoldKeepsTheNodesType) {
  TTestWorld w;
  Ref<TEnumerationSymbol> colour = MakeRef<TEnumerationSymbol>(u"TColour", w.Integer.get(), enumClassic);
  auto cast = MakeRef<TConvIntegerExpr>(*w.Prog, CreateConstant(*w.Prog, w.VariantType.get(), Variant::Int(2)));
  cast->SetExprType(colour.get());
  Ref<TTypedExpr> folded = Fold(w, cast);
  ASSERT_TRUE(IsExactly<TConstIntExpr>(*folded));
  EXPECT_EQ(folded->ExprType(), colour.get());
  EXPECT_NE(folded.get(), IntC(w, 2).get());
}

TEST(Folding, NonConstantNodesStay) {
  TTestWorld w;
  auto x = MakeRef<TProbeExpr>(w.Integer.get(), Variant::Int(1));
  // A sum over a constant stays a sum: the form that reads the constant in
  // place, over the same operand nodes.
  Ref<TTypedExpr> sum = MakeRef<TAddIntExpr>(*w.Prog, x, IntC(w, 1));
  Ref<TTypedExpr> folded = Fold(w, sum);
  ASSERT_TRUE(IsExactly<TIntegerBinOpExpr>(*folded));
  EXPECT_FALSE(folded->HasConstantValue());
  EXPECT_EQ(static_cast<TBinaryOpExpr&>(*folded).Left.get(), x.get());
  EXPECT_EQ(folded->EvaluateInteger(*w.Exec), 2);
  Ref<TTypedExpr> logic = MakeRef<TBoolAndExpr>(*w.Prog, BoolC(w, false), MakeRef<TProbeExpr>(w.Boolean.get(), Variant::Bool(true)));
  EXPECT_EQ(Fold(w, logic).get(), logic.get());
}

TEST(Folding, IntegerLiteralsInFloatArithmeticBecomeFloatConstants) {
  TTestWorld w;
  w.Exec->Stack.Reserve(1);
  w.Exec->Stack.Cell(0) = Variant::Float(1.25);
  auto x = MakeRef<TStackCellExpr>(w.Float.get(), 0);
  // x * 2: the literal becomes the shared Float constant 2.0, which the
  // folded form then reads in place (its operands stay the same nodes).
  auto times = MakeRef<TMultFloatExpr>(*w.Prog, x, IntC(w, 2));
  Ref<TTypedExpr> kept = Fold(w, times);
  ASSERT_TRUE(IsExactly<TFloatBinOpExpr>(*kept));
  EXPECT_EQ(static_cast<TBinaryOpExpr&>(*kept).Left.get(), x.get());
  EXPECT_EQ(static_cast<TBinaryOpExpr&>(*kept).Right.get(), FloatC(w, 2.0).get());
  ASSERT_TRUE(IsExactly<TConstFloatExpr>(*times->Right));
  EXPECT_EQ(static_cast<TConstFloatExpr*>(times->Right.get())->Value, 2.0);
  EXPECT_EQ(times->Right.get(), FloatC(w, 2.0).get());
  EXPECT_EQ(times->Left.get(), x.get());
  EXPECT_EQ(kept->EvaluateFloat(*w.Exec), 2.5);
  // A constant sub-tree of Integer type is folded into one Float constant;
  // a non-constant operand is simplified in place.
  auto inner = MakeRef<TSubFloatExpr>(*w.Prog, x, IntC(w, 1));
  auto outer = MakeRef<TAddFloatExpr>(*w.Prog, inner, MakeRef<TAddIntExpr>(*w.Prog, IntC(w, 3), IntC(w, 4)));
  Fold(w, outer);
  EXPECT_EQ(outer->Right.get(), FloatC(w, 7.0).get());
  EXPECT_EQ(inner->Right.get(), FloatC(w, 1.0).get());
  EXPECT_EQ(outer->EvaluateFloat(*w.Exec), 7.25);
  // A constant Float operator becomes one Float constant.
  Ref<TTypedExpr> c = Fold(w, MakeRef<TMultFloatExpr>(*w.Prog, IntC(w, 3), FloatC(w, 0.5)));
  EXPECT_EQ(c.get(), FloatC(w, 1.5).get());
}

TEST(Folding, ProductOfOneVariableBecomesASquare) {
  TTestWorld w;
  w.Exec->Stack.Reserve(3);
  w.Exec->Stack.Cell(0) = Variant::Int(-7);
  w.Exec->Stack.Cell(1) = Variant::Float(1.5);
  auto i = MakeRef<TStackCellExpr>(w.Integer.get(), 0);
  auto f = MakeRef<TStackCellExpr>(w.Float.get(), 1);
  Ref<TTypedExpr> isq = Fold(w, MakeRef<TMultIntExpr>(*w.Prog, i, i));
  ASSERT_TRUE(IsExactly<TSqrIntExpr>(*isq));
  EXPECT_EQ(static_cast<TSqrIntExpr*>(isq.get())->Operand.get(), i.get());
  EXPECT_EQ(isq->EvaluateInteger(*w.Exec), 49);
  Ref<TTypedExpr> fsq = Fold(w, MakeRef<TMultFloatExpr>(*w.Prog, f, f));
  ASSERT_TRUE(IsExactly<TSqrFloatExpr>(*fsq));
  EXPECT_EQ(fsq->EvaluateFloat(*w.Exec), 2.25);
  // Two different variables, or a value that is not a data node, stay a product.
  auto other = MakeRef<TStackCellExpr>(w.Integer.get(), 2);
  EXPECT_TRUE(IsExactly<TMultIntExpr>(*Fold(w, MakeRef<TMultIntExpr>(*w.Prog, i, other))));
  auto call = MakeRef<TProbeExpr>(w.Integer.get(), Variant::Int(3));
  EXPECT_TRUE(IsExactly<TMultIntExpr>(*Fold(w, MakeRef<TMultIntExpr>(*w.Prog, call, call))));
}

TEST(Folding, SwitchedOffKeepsOperatorsButNegativeLiteralsAreConstants) {
  TTestWorld w;
  Ref<TTypedExpr> sum = MakeRef<TAddIntExpr>(*w.Prog, IntC(w, 1), IntC(w, 2));
  EXPECT_EQ(Fold(w, sum, false).get(), sum.get());
  EXPECT_EQ(sum->EvaluateInteger(*w.Exec), 3);
  // -5 and -2.5 are constants whatever the switch says.
  Ref<TTypedExpr> n = NewNegation(*w.Prog, *w.Exec, IntC(w, 5));
  ASSERT_TRUE(IsExactly<TConstIntExpr>(*n));
  EXPECT_EQ(n.get(), IntC(w, -5).get());
  Ref<TTypedExpr> f = NewNegation(*w.Prog, *w.Exec, FloatC(w, 2.5));
  EXPECT_EQ(f.get(), FloatC(w, -2.5).get());
  // The negation of something that is not a constant node is a node of
  // the operand's kind.
  EXPECT_TRUE(IsExactly<TNegIntExpr>(*NewNegation(*w.Prog, *w.Exec, sum)));
  EXPECT_TRUE(IsExactly<TNegFloatExpr>(*NewNegation(*w.Prog, *w.Exec, MakeRef<TProbeExpr>(w.Float.get(), Variant()))));
  EXPECT_TRUE(IsExactly<TNegVariantExpr>(*NewNegation(*w.Prog, *w.Exec, VarLeaf(w, Variant::Int(1)))));
}

TEST(Folding, AnErrorBecomesACompileExceptionAndTheNodeStays) {
  TTestWorld w;
  auto file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), UnicodeString(u""));
  TScriptPos at(file.get(), 4, 12);
  struct {
    Ref<TTypedExpr> node;
    const char16_t* message;
  } cases[] = {
      {MakeRef<TDivExpr>(*w.Prog, IntC(w, 1), IntC(w, 0)), u"Division by zero"},
      {MakeRef<TDivideExpr>(*w.Prog, FloatC(w, 1), FloatC(w, 0)), u"Floating point division by zero"},
      // Inside a Float operator the failing constant operand is reported too.
      {MakeRef<TAddFloatExpr>(*w.Prog, MakeRef<TProbeExpr>(w.Float.get(), Variant::Float(1)),
                              MakeRef<TConvFloatExpr>(*w.Prog, MakeRef<TDivExpr>(*w.Prog, IntC(w, 1), IntC(w, 0)))),
       u"Division by zero"},
  };
  for (auto& c : cases) {
    Ref<TTypedExpr> kept = c.node;
    try {
      kept = SimplifyTyped(kept, *w.Prog, *w.Exec, at, true);
      ADD_FAILURE() << "no exception";
    } catch (const ECompileException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.Pos().Line, 4);
      EXPECT_EQ(e.Pos().Column, 12);
    }
    EXPECT_EQ(kept.get(), c.node.get());
  }
}

}  // namespace
