// Folding calls of Stateless routines with constant arguments.
#include "call_test_world.h"

namespace zym::testing {
namespace {

struct TFoldWorld : TCallWorld {
  TFoldWorld() { Prog->CompileMsgs = &msgs; }
  ~TFoldWorld() { Prog->CompileMsgs = nullptr; }
  TzymCompileMessageList msgs;
};

TEST(CallFolding, ConstantArgumentsOfAStatelessRoutineFold) {
  TFoldWorld w;
  auto sq = w.Script(u"Sq", w.Integer.get(), {w.P(u"x", w.Integer.get())});
  w.Add(sq, w.Assign(w.Node(sq.Result()), MakeRef<TMultIntExpr>(*w.Prog, w.Node(sq.Param(0)), w.Node(sq.Param(0)))));
  sq.Sym->SetStateless(true);

  auto call = w.Call(sq, {w.Int(7)});
  Ref<TProgramExpr> folded = call->Simplify(*w.Prog, *w.Exec);
  ASSERT_NE(folded.get(), call.get());
  EXPECT_TRUE(folded->HasConstantValue());
  EXPECT_EQ(static_cast<TTypedExpr&>(*folded).EvaluateInteger(*w.Exec), 49);

  // A variable argument, or a routine that is not Stateless, stays a call.
  auto g = w.Global(w.Integer.get(), 0);
  w.Init(*g);
  auto onVar = w.Call(sq, {g});
  EXPECT_EQ(onVar->Simplify(*w.Prog, *w.Exec).get(), onVar.get());
  sq.Sym->SetStateless(false);
  auto notStateless = w.Call(sq, {w.Int(7)});
  EXPECT_EQ(notStateless->Simplify(*w.Prog, *w.Exec).get(), notStateless.get());
  EXPECT_EQ(w.msgs.Count(), 0);
}

// A result of several cells becomes a data constant of all of them.
TEST(CallFolding, RecordResultFoldsIntoADataConstant) {
  TFoldWorld w;
  auto* rec = w.Record({{u"a", w.Integer.get()}, {u"b", w.Integer.get()}});
  auto pair = w.Script(u"Pair", rec, {w.P(u"n", w.Integer.get())});
  w.Add(pair, w.Assign(TRecordExpr::Create(NullPos, w.Node(pair.Result()), w.Field(rec, u"a")), w.Node(pair.Param(0))));
  w.Add(pair, w.Assign(TRecordExpr::Create(NullPos, w.Node(pair.Result()), w.Field(rec, u"b")), w.Int(2)));
  pair.Sym->SetStateless(true);
  Ref<TProgramExpr> folded = w.Call(pair, {w.Int(9)})->Simplify(*w.Prog, *w.Exec);
  ASSERT_TRUE(folded->Class().InheritsFrom(TConstExpr::StaticClass()));
  const TData& cells = static_cast<TConstExpr&>(*folded).Data;
  ASSERT_EQ(cells.Length(), 2);
  EXPECT_EQ(cells[0].AsInt(), 9);
  EXPECT_EQ(cells[1].AsInt(), 2);
}

// A failing constant call is recorded with the class of the failure and
// kept: a plain exception at the call, a wrapped one (magic routines) with
// the class it replaced, at its own position.
TEST(CallFolding, FailureIsRecordedAndTheCallKept) {
  TFoldWorld w;
  auto bad = w.Script(u"Bad", w.Integer.get(), {w.P(u"x", w.Integer.get())});
  w.Add(bad, w.Stmt([](TzymExecution&) { throw EConvertError(UnicodeString(u"no good")); }));
  bad.Sym->SetStateless(true);
  const TScriptPos at(nullptr, 3, 4);
  auto call = w.Call(bad, {w.Int(1)}, at);
  EXPECT_EQ(call->Simplify(*w.Prog, *w.Exec).get(), call.get());
  ASSERT_EQ(w.msgs.Count(), 1);
  EXPECT_EQ(w.msgs.GetMsg(0)->Text(), u"Evaluation of \"Bad\" failed: EConvertError no good");
  EXPECT_TRUE(IsExactly<TCompilerErrorMessage>(*w.msgs.GetMsg(0)));
  EXPECT_EQ(w.Exec->ActiveCallCount(), 0);
  EXPECT_EQ(w.Exec->FailurePoint(), nullptr);

  auto* magic = w.Own(MakeRef<TMagicFuncSymbol>(u"M", rkFunction, int16_t(1)));
  magic->SetResultType(w.Integer.get());
  magic->SetStateless(true);
  magic->SetInternalFunction(MakeRef<TTestMagic>(mrInteger, [](const TCallArgs&) -> Variant {
                               throw EConvertError(UnicodeString(u"nope"));
                             }).get());
  const TScriptPos magicAt(nullptr, 5, 6);
  auto magicCall = CreateMagicFuncExpr(*w.Prog, magicAt, magic);
  EXPECT_EQ(magicCall->Simplify(*w.Prog, *w.Exec).get(), magicCall.get());
  ASSERT_EQ(w.msgs.Count(), 2);
  EXPECT_EQ(w.msgs.GetMsg(1)->Text(), u"Evaluation of \"M\" failed: EConvertError nope");
}

}  // namespace
}  // namespace zym::testing
