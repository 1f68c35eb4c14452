// Running what a host unit generates without the info layer: a routine
// without a handler, a method called on nil, the hidden cell of an external
// variable; and the parameter items' invariants and display texts.
#include <gtest/gtest.h>

#include <functional>

#include "zym/exec/execution.h"
#include "zym/front/host_unit.h"
#include "zym/front/host_unit_callable.h"
#include "host_unit_fixture.h"
#include "support/test_world.h"

using namespace zym;
using namespace zym::hosttest;
using namespace zym::testing;

namespace {

UnicodeString U(const char16_t* s) { return UnicodeString(s); }

// Runs `routine` the way a call node does: `cells` argument and implicit
// cells, each holding `fill`, sit below the callee's frame base. Answers
// the cells as the call left them.
std::vector<Variant> Call(TzymExecution& exec, TFuncSymbol* routine, int32_t cells, const Variant& fill = {}) {
  Variant* first = exec.Stack.Reserve(cells);
  for (int32_t i = 0; i < cells; ++i) first[i] = fill;
  const int32_t oldBase = exec.Stack.EnterFrame(1);
  struct TLeave {
    TzymExecution& exec;
    int32_t oldBase, cells;
    ~TLeave() {
      exec.Stack.LeaveFrame(1, oldBase);
      exec.Stack.Drop(cells);
    }
  } leave{exec, oldBase, cells};
  routine->Executable()->Invoke(exec, routine);
  return std::vector<Variant>(first, first + cells);
}

TEST(HostUnitCall, ARoutineWithoutHandlerDoesNothing) {
  THostWorld w;
  TTestWorld run;
  w.Unit->AddFunction(U(u"F"), {{u"a", u"Integer"}}, {});
  Ref<TUnitSymbolTable> t = w.Build();
  auto* f = Find<TFuncSymbol>(*t, u"F");
  std::vector<Variant> after;
  ASSERT_NO_THROW(after = Call(*run.Exec, f, 1, Variant::Int(5)));
  EXPECT_EQ(after[0].AsInt(), 5);
  EXPECT_EQ(run.Exec->Stack.TopIndex, 0);
}

TEST(HostUnitCall, AnObjectMethodOnNilRaisesAndAClassMethodDoesNot) {
  THostWorld w;
  TTestWorld run;
  TzymClass& c = w.Unit->Classes().Add(U(u"TC"));
  c.Methods().Add(U(u"Grow")).AddParameters({{u"by", u"Integer"}});
  c.Methods().Add(U(u"Make")).SetKind(mkClassProcedure);
  Ref<TUnitSymbolTable> t = w.Build();
  auto* cls = Find<TClassSymbol>(*t, u"TC");
  auto* grow = static_cast<TFuncSymbol*>(cls->Members()->LookupHere(u"Grow"));
  auto* make = static_cast<TFuncSymbol*>(cls->Members()->LookupHere(u"Make"));
  try {
    Call(*run.Exec, grow, 4);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), U(u"Object not instantiated"));
  }
  // With an object in every cell (Self among them) the call goes through.
  auto obj = MakeRef<TRefCountedObject>();
  EXPECT_NO_THROW(Call(*run.Exec, grow, 4, Variant::Obj(obj.get())));
  EXPECT_NO_THROW(Call(*run.Exec, make, 4));
}

TEST(HostUnitCall, AVariableWithoutHandlersKeepsItsValueInItsOwnCell) {
  THostWorld w;
  TTestWorld run;
  w.Unit->Variables().Add(U(u"Level")).SetDataType(U(u"Integer"));
  w.Unit->Variables().Add(U(u"Title")).SetDataType(U(u"String"));
  Ref<TUnitSymbolTable> t = w.Build();
  auto* level = Find<TExternalVarSymbol>(*t, u"Level");
  auto* title = Find<TExternalVarSymbol>(*t, u"Title");
  ASSERT_TRUE(level && level->ReadFunc() && level->WriteFunc());
  EXPECT_EQ(level->ReadFunc()->SymType(), w.SystemType(u"Integer"));
  EXPECT_EQ(level->WriteFunc()->Param(0)->Name(), U(u"Value"));

  // Before any write a read answers the type's default.
  std::vector<Variant> read = Call(*run.Exec, level->ReadFunc(), 1);
  EXPECT_TRUE(read[0].IsInt());
  EXPECT_EQ(read[0].AsInt(), 0);
  Call(*run.Exec, level->WriteFunc(), 1, Variant::Int(7));
  EXPECT_EQ(Call(*run.Exec, level->ReadFunc(), 1)[0].AsInt(), 7);
  // Each variable has a cell of its own.
  EXPECT_TRUE(Call(*run.Exec, title->ReadFunc(), 1)[0].ToString().IsEmpty());
}

TEST(HostUnitCall, AnInstanceIsReadOnly) {
  THostWorld w;
  w.Unit->Classes().Add(U(u"TC"));
  w.Unit->Instances().Add(U(u"It")).SetDataType(U(u"TC"));
  Ref<TUnitSymbolTable> t = w.Build();
  auto* it = Find<TExternalVarSymbol>(*t, u"It");
  ASSERT_TRUE(it);
  EXPECT_TRUE(it->ReadFunc());
  EXPECT_FALSE(it->WriteFunc());
  EXPECT_EQ(it->SymType(), t->LookupHere(u"TC"));
}

TEST(HostUnitCall, TheHandlerSetLastIsTheOneARoutineRuns) {
  THostWorld w;
  TzymFunction& f = w.Unit->AddFunction(U(u"F"), {}, {});
  Ref<TUnitSymbolTable> t = w.Build();
  EXPECT_FALSE(f.OnEval());
  f.SetOnEval([](TProgramInfo&) {});
  // The routine generated before runs the item's handler, which lives in
  // the routine's callable.
  auto* callable = static_cast<TzymHostCallable*>(Find<TFuncSymbol>(*t, u"F")->Executable());
  EXPECT_TRUE(callable->OnEval());
  EXPECT_EQ(&callable->OnEval(), &f.OnEval());
  // A call node's creation reaches the item's expression hook.
  void* seen = nullptr;
  f.SetOnInitExpr([&](void* node) { seen = node; });
  int node = 0;
  callable->PrepareCall(&node);
  EXPECT_EQ(seen, &node);
}

// ---------------------------------------------------------------- parameter items

TEST(HostUnitParameters, AWritableVarParameterNeverHasADefault) {
  THostWorld w;
  TzymParameter& p = w.Unit->AddFunction(U(u"F"), {}, {}).Parameters().Add(U(u"p"));
  p.SetIsVarParam(true);
  p.SetDefaultValue(Variant::Int(1));
  EXPECT_FALSE(p.HasDefaultValue());
  p.SetHasDefaultValue(true);
  EXPECT_FALSE(p.HasDefaultValue());
  // A const parameter may have one; making it var again drops it.
  p.SetIsWritable(false);
  p.SetHasDefaultValue(true);
  EXPECT_TRUE(p.HasDefaultValue());
  p.SetIsWritable(true);
  EXPECT_FALSE(p.HasDefaultValue());
  // Var or writable clears the lazy flag.
  p.SetIsLazy(true);
  p.SetIsVarParam(true);
  EXPECT_FALSE(p.IsLazy());
}

TEST(HostUnitParameters, DisplayTextsOfParametersAndRoutines) {
  THostWorld w;
  TzymFunction& f = w.Unit->AddFunction(U(u"Draw"), {}, {});
  EXPECT_EQ(f.DisplayText(), U(u"procedure Draw;"));
  struct TCase {
    const char16_t* name;
    std::function<void(TzymParameter&)> set;
    const char16_t* expected;
  };
  const TCase cases[] = {
      {u"x", [](TzymParameter&) {}, u"x : Integer"},
      {u"v", [](TzymParameter& p) { p.SetIsVarParam(true); }, u"var v : Integer"},
      {u"c",
       [](TzymParameter& p) {
         p.SetIsVarParam(true);
         p.SetIsWritable(false);
         p.SetDefaultValue(Variant::Int(3));
       },
       u"const c : Integer = 3"},
      {u"l", [](TzymParameter& p) { p.SetIsLazy(true); }, u"lazy l : Integer"},
      {u"u", [](TzymParameter& p) { p.SetHasDefaultValue(true); }, u"u : Integer = Unassigned"},
      {u"n", [](TzymParameter& p) { p.SetDefaultValue(Variant::Null()); }, u"n : Integer = Null"},
  };
  for (const TCase& c : cases) {
    TzymParameter& p = f.Parameters().Add(U(c.name));
    p.SetDataType(U(u"Integer"));
    c.set(p);
    EXPECT_EQ(p.DisplayText(), U(c.expected));
  }
  f.SetResultType(U(u"Boolean"));
  f.SetDeprecated(U(u"old"));
  EXPECT_EQ(f.DisplayText(), U(u"function Draw(x : Integer; var v : Integer; const c : Integer = 3; lazy l : "
                              u"Integer; u : Integer = Unassigned; n : Integer = Null) : Boolean; deprecated;"));
  EXPECT_EQ(w.Unit->Forwards().Add(U(u"TFwd")).DisplayText(), U(u"type TFwd = class;"));
}

}  // namespace
