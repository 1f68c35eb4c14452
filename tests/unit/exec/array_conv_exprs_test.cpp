// The conversion of static arrays to dynamic ones, and the static-array
// accesses the type declarations rely on: one-element Boolean ranges and
// nested constants evaluated outside a run.
#include <gtest/gtest.h>

#include "zym/exec/array_conv_exprs.h"
#include "zym/exec/dynarray.h"
#include "data_fixture.h"

namespace zym::testing {
namespace {

struct TConvFixture : TDataFixture {
  TDynamicArraySymbol* Dynamic(TTypeSymbol* element) {
    return Own(MakeRef<TDynamicArraySymbol>(u"", element, Integer.get()));
  }
  TArrayConstantExpr& Constant(std::vector<Ref<TTypedExpr>> elements, TTypeSymbol* target) {
    auto* type = Own(MakeRef<TStaticArraySymbol>(u"", Nil.get(), Integer.get(), 0, -1));
    constants.push_back(MakeRef<TArrayConstantExpr>(NullPos, type));
    for (auto& e : elements) constants.back()->AddElement(*Prog, e);
    constants.back()->Settle(*Prog, target, globals);
    return *constants.back();
  }
  // The array object of one evaluation.
  Ref<TScriptDynamicArray> Convert(const TTypedExpr& node) {
    Ref<TScriptObj> obj;
    node.EvaluateObject(*Exec, obj);
    EXPECT_TRUE(obj && IsExactly<TScriptDynamicArray>(*obj));
    return Ref<TScriptDynamicArray>(static_cast<TScriptDynamicArray*>(obj.get()));
  }
  TStackAllocator globals = TStackAllocator::Upward(kGlobals - 16, 0);
  std::vector<Ref<TArrayConstantExpr>> constants;
};

// The new array holds a copy of the static array's cells: writes to either
// side afterwards do not show in the other, and every evaluation gives a
// new object.
TEST(ConvStaticArrayToDynamic, CopiesAStaticArrayVariable) {
  TConvFixture f;
  auto* type = f.Static(f.Integer.get(), 1, 3);
  auto var = TVarExpr::Create(f.Var(type, 4));
  f.Init(*var);
  for (int i = 0; i < 3; ++i) f.Cell(4 + i).SetInt(10 * (i + 1));
  auto* dynamic = f.Dynamic(f.Integer.get());
  auto conv = MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, var, dynamic);
  EXPECT_EQ(conv->ExprType(), dynamic);

  Ref<TScriptDynamicArray> first = f.Convert(*conv);
  ASSERT_EQ(first->ArrayLength(), 3);
  EXPECT_EQ(first->ElementType(), f.Integer.get());
  EXPECT_EQ(first->ElementCells(2)->AsInt(), 30);
  f.Cell(4).SetInt(-1);
  first->ElementCells(1)->SetInt(99);
  EXPECT_EQ(first->ElementCells(0)->AsInt(), 10);
  EXPECT_EQ(f.Cell(5).AsInt(), 20);

  Ref<TScriptDynamicArray> second = f.Convert(*conv);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(second->ElementCells(0)->AsInt(), -1);

  Variant cell;
  conv->EvaluateIntoVariant(*f.Exec, cell);
  ASSERT_TRUE(cell.IsInterface());
  auto* held = static_cast<TScriptObj*>(cell.ToInterface());
  ASSERT_TRUE(IsExactly<TScriptDynamicArray>(*held));
  EXPECT_EQ(static_cast<TScriptDynamicArray*>(held)->ArrayLength(), 3);
}

// A constant operand does not make the conversion a constant: folding it
// would hand one array object to every evaluation.
TEST(ConvStaticArrayToDynamic, IsNeverConstant) {
  TConvFixture f;
  TArrayConstantExpr& k = f.Constant({f.Int(1), f.Int(2)}, f.Float.get());
  ASSERT_TRUE(k.HasConstantValue());
  auto conv = MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, Ref<TTypedExpr>(&k), f.Dynamic(f.Float.get()));
  EXPECT_FALSE(conv->HasConstantValue());
  Ref<TScriptDynamicArray> a = f.Convert(*conv);
  ASSERT_EQ(a->ArrayLength(), 2);
  EXPECT_EQ(a->ElementCells(1)->VType(), varDouble);
  EXPECT_EQ(a->ElementCells(1)->AsFloat(), 2.0);
}

// Elements of several cells count once each; an empty constant gives an
// empty array.
TEST(ConvStaticArrayToDynamic, CountsElementsNotCells) {
  TConvFixture f;
  TRecordSymbol* rec = f.Record({{u"a", f.Integer.get()}, {u"b", f.String.get()}});
  auto* type = f.Static(rec, 0, 1);
  auto var = TVarExpr::Create(f.Var(type, 8));
  f.Init(*var);
  f.Cell(11).SetString(UnicodeString(u"last"));
  Ref<TScriptDynamicArray> a = f.Convert(*MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, var, f.Dynamic(rec)));
  ASSERT_EQ(a->ArrayLength(), 2);
  EXPECT_EQ(a->ElementCells(1)[1].AsString(), u"last");

  TArrayConstantExpr& empty = f.Constant({}, nullptr);
  Ref<TScriptDynamicArray> none =
      f.Convert(*MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, Ref<TTypedExpr>(&empty), f.Dynamic(f.Integer.get())));
  EXPECT_EQ(none->ArrayLength(), 0);
}

TEST(ConvStaticArrayToDynamic, RefusesOperandsThatAreNoStaticArrayData) {
  TConvFixture f;
  auto* dynamic = f.Dynamic(f.Integer.get());
  ExpectAssertion([&] { MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, f.Int(1), dynamic); }, u"zymExprs");
  auto scalar = TVarExpr::Create(f.Var(f.Integer.get(), 2));
  ExpectAssertion([&] { MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, scalar, dynamic); }, u"zymExprs");
  // Elements of another size than the target's.
  auto floats = TVarExpr::Create(f.Var(f.Static(f.Static(f.Integer.get(), 0, 1), 0, 1), 2));
  ExpectAssertion([&] { MakeRef<TConvStaticArrayToDynamicExpr>(*f.Prog, floats, dynamic); }, u"zymExprs");
}

// ---------------------------------------------------------------- static arrays

// Over False..True the Boolean index selects one of two elements; a
// one-element range refuses the other value instead of reaching past its
// cells.
TEST(StaticArrayBool, OneElementRangesAreChecked) {
  TConvFixture f;
  struct {
    int32_t low, high;
    bool index;
    int32_t cell;  // -1: out of bounds
    const char16_t* error;
  } cases[] = {
      {0, 1, false, 0, u""},
      {0, 1, true, 1, u""},
      {1, 1, true, 0, u""},
      {1, 1, false, -1, u"Lower bound exceeded! Index 0"},
      {0, 0, false, 0, u""},
      {0, 0, true, -1, u"Upper bound exceeded! Index 1"},
  };
  for (auto& c : cases) {
    auto* type = f.Static(f.Integer.get(), c.low, c.high, f.Boolean.get());
    auto var = TVarExpr::Create(f.Var(type, 20));
    auto element = TStaticArrayExpr::Create(NullPos, type, var, f.Bool(c.index));
    EXPECT_TRUE(IsExactly<TStaticArrayBoolExpr>(*element));
    EXPECT_EQ(f.ErrorOf([&] {
                TDataPtr p = element->DataPointer(*f.Exec);
                EXPECT_EQ(p.p, &f.Cell(20 + c.cell));
              }),
              c.error)
        << c.low << ".." << c.high << " [" << c.index << "]";
  }
}

// The compiler evaluates constants with an execution whose stack holds no
// global cells: a nested constant writes its elements where the outer one
// wants them instead of into cells of its own.
TEST(StaticArrayConstants, NestedConstantsEvaluateWithoutGlobalCells) {
  TConvFixture f;
  TArrayConstantExpr& a = f.Constant({f.Int(1), f.Int(2)}, nullptr);
  TArrayConstantExpr& b = f.Constant({f.Int(3), f.Int(4)}, nullptr);
  TArrayConstantExpr& nested = f.Constant({Ref<TTypedExpr>(&a), Ref<TTypedExpr>(&b)}, nullptr);
  TTestExecution bare;
  bare.ActiveProgram = f.Prog.get();
  ASSERT_EQ(bare.Stack.TopIndex, 0);
  TData block = nested.EvaluateIntoBlock(bare);
  ASSERT_EQ(block.Length(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(block[i].AsInt(), i + 1);
}

}  // namespace
}  // namespace zym::testing
