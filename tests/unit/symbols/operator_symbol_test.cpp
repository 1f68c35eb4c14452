// The operator symbol's message text and what the registry stores in it.
#include <gtest/gtest.h>

#include "zym/symbols/func_symbols.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"
#include "unit/symbols/fixtures.h"

using namespace zym;
using namespace zym::test;

namespace {

TEST(OperatorSymbol, DisplayTextNamesOperandsResultAndRoutine) {
  Types t;
  auto op = MakeRef<TOperatorSymbol>(ttTIMES, t.integer, t.floatT);
  EXPECT_EQ(op->Name(), u"operator *");
  EXPECT_EQ(op->DisplayText(), u"operator * (Integer, Float) : void");
  auto routine = MakeRef<TFuncSymbol>(u"Scale", rkFunction, 0);
  op->SetSymType(t.floatT);
  op->SetImplRoutine(routine.get());
  EXPECT_EQ(op->DisplayText(), u"operator * (Integer, Float) : Float uses Scale");
  EXPECT_EQ(op->ImplRoutine(), routine.get());
  EXPECT_EQ(op->BinaryNodeClass(), nullptr);
  EXPECT_EQ(op->AssignNodeClass(), nullptr);
}

// Operators are found through the parents of a scope; a table whose
// operators went (cleared, or the table itself released) offers none, and
// one that gains an operator later offers it.
TEST(OperatorSymbol, ScopesOfferTheOperatorsOfTheirParents) {
  Types t;
  auto outer = MakeRef<TSymbolTable>();
  auto inner = MakeRef<TSymbolTable>(outer.get());
  auto count = [&](TSymbolTable& scope) {
    int found = 0;
    scope.ForEachOperator(ttTIMES, t.integer, t.floatT, [&](TOperatorSymbol*) {
      ++found;
      return false;
    });
    return found;
  };
  EXPECT_EQ(count(*inner), 0);
  auto op = MakeRef<TOperatorSymbol>(ttTIMES, t.integer, t.floatT);
  outer->AddSymbol(op.get());
  EXPECT_EQ(count(*inner), 1);
  outer->Clear();
  EXPECT_EQ(count(*inner), 0);
  {
    auto other = MakeRef<TSymbolTable>(inner.get());
    auto second = MakeRef<TOperatorSymbol>(ttTIMES, t.integer, t.floatT);
    inner->AddSymbol(second.get());
    outer->AddSymbol(op.get());
    EXPECT_EQ(count(*other), 2);
    inner->Clear();
  }
  EXPECT_EQ(count(*inner), 1);
}

}  // namespace
