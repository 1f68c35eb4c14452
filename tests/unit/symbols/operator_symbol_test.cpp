// The operator symbol's message text and what the registry stores in it.
#include <gtest/gtest.h>

#include "zym/symbols/func_symbols.h"
#include "zym/symbols/operator_symbol.h"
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

}  // namespace
