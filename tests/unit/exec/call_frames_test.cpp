// Frames, the call stack, the recursion limit, unwinding on exceptions,
// and internal and host routines behind their executables.
#include "call_test_world.h"
#include "zym/exec/flow_exprs.h"

namespace zym::testing {
namespace {

TRuntimeErrorMessage& RuntimeMsg(TzymMessageList& msgs, int32_t i) {
  return static_cast<TRuntimeErrorMessage&>(*msgs.GetMsg(i));
}

// procedure Rec(d: Integer); begin if d > 0 then Rec(d - 1) end, recording
// the deepest number of active calls.
struct TRecursion {
  TRecursion(TCallWorld& w) : rec(w.Script(u"Rec", nullptr, {w.P(u"d", w.Integer.get())})) {
    w.Add(rec, w.Stmt([this](TzymExecution& e) { deepest = std::max(deepest, e.ActiveCallCount()); }));
    auto inner = w.CallFrom(rec, rec,
                            {MakeRef<TSubIntExpr>(*w.Prog, w.Node(rec.Param(0)), w.Int(1))});
    innerCall = inner.get();
    w.Add(rec, MakeRef<TIfThenExpr>(NullPos, MakeRef<TRelGreaterIntExpr>(*w.Prog, w.Node(rec.Param(0)), w.Int(0)),
                                    inner));
  }
  TCallWorld::TRoutine rec;
  const TFuncExpr* innerCall;
  int32_t deepest = 0;
};

// With a maximum of n, n - 1 nested calls run; the call that would make n
// calls active raises, naming n, and leaves the execution as it was.
TEST(CallFrames, RecursionUpToAndPastTheLimit) {
  TStackParameters p = TCallWorld::DefaultParams();
  p.MaxRecursionDepth = 10;
  TCallWorld w(p);
  TRecursion r(w);
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);

  w.Call(r.rec, {w.Int(8)})->Execute(*w.Exec);  // Rec(8) .. Rec(0): 9 calls
  EXPECT_EQ(r.deepest, 9);
  before.ExpectSame(*w.Exec);

  auto tooDeep = w.Call(r.rec, {w.Int(9)});
  EXPECT_EQ(TCallWorld::MessageOf([&] { tooDeep->Execute(*w.Exec); }), u"Maximal recursion exceeded (10 calls)");
  before.ExpectSame(*w.Exec);
  EXPECT_EQ(w.Exec->FailurePoint(), r.innerCall);
  EXPECT_EQ(w.Exec->FailureCallStack().size(), 9u);
  // Nothing of the unwound frames is left above the stack's top.
  for (int32_t i = 0; i < 64; ++i) EXPECT_TRUE(w.Exec->Stack.Cells[w.Exec->Stack.TopIndex + i].IsEmpty()) << i;
}

// The same through the run protocol: the run-time message of an endless
// recursion under the default limit.
TEST(CallFrames, EndlessRecursionBecomesARuntimeMessage) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  auto inner = MakeRef<TFuncExpr>(*f, w.At(2, 3), f->Routine());
  inner->Initialize(*f);
  TRunWorld::BodyBlock(f).AddStatement(inner);
  auto outer = MakeRef<TFuncExpr>(*w.Prog, w.At(5, 1), f->Routine());
  outer->Initialize(*w.Prog);
  w.Main().AddStatement(outer);
  auto exec = w.NewExec();
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"Maximal recursion exceeded (1024 calls)");
  EXPECT_EQ(m.Pos().Line, 2);
  ASSERT_EQ(m.CallStack().size(), 1023u);
  EXPECT_EQ(m.CallStack().back().Pos.Line, 5);
  EXPECT_EQ(exec->ActiveCallCount(), 0);
  EXPECT_EQ(exec->Stack.TopIndex, 0);
}

// An exception three calls deep unwinds every frame: stack top, frame
// base, saved bases, call stack, active program and flow status are back,
// and the string arguments' cells are released.
TEST(CallFrames, ExceptionInsideNestedCallsLeavesTheExecutionBalanced) {
  TCallWorld w;
  auto fail = w.Script(u"Fail", w.Integer.get(), {w.P(u"s", w.String.get())});
  w.Add(fail, w.Stmt([](TzymExecution& e) {
    e.FlowStatus = fsExit;  // restored by the body on the way out
    throw EConvertError(UnicodeString(u"deep"));
  }));
  auto mid = w.Script(u"Mid", w.Integer.get(), {w.P(u"s", w.String.get())});
  w.Add(mid, w.Assign(w.Node(mid.Result()), w.CallFrom(mid, fail, {w.Node(mid.Param(0))})));
  auto top = w.Script(u"Top", w.Integer.get(), {w.P(u"s", w.String.get())});
  w.Add(top, w.Assign(w.Node(top.Result()), w.CallFrom(top, mid, {w.Node(top.Param(0))})));

  UnicodeString text = UnicodeString(u"shared ") + u"text";  // counted, not immortal
  auto call = w.Call(top, {MakeRef<TLit>(w.String.get(), Variant::Str(text))});
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(TCallWorld::MessageOf([&] { call->EvaluateInteger(*w.Exec); }), u"deep");
    before.ExpectSame(*w.Exec);
    for (int32_t i = 0; i < 32; ++i) EXPECT_TRUE(w.Exec->Stack.Cells[before.Top + i].IsEmpty()) << i;
    w.Exec->ForgetFailurePoint();
  }
}

// Each routine of the chain copies the counted text into a local of its own
// before it calls the next; when the innermost one raises, every frame's
// locals are cleared on the way out, so the text is held by its owner alone.
TEST(CallFrames, ExceptionClearsTheLocalsOfEveryUnwoundFrame) {
  TCallWorld w;
  auto fail = w.Script(u"Fail", w.Integer.get(), {w.P(u"s", w.String.get())});
  w.Add(fail, w.Assign(w.Node(w.Local(fail, w.String.get())), w.Node(fail.Param(0))));
  w.Add(fail, w.Stmt([](TzymExecution&) { throw EConvertError(UnicodeString(u"deep")); }));
  auto mid = w.Script(u"Mid", w.Integer.get(), {w.P(u"s", w.String.get())});
  TDataSymbol* midCopy = w.Local(mid, w.String.get());
  w.Add(mid, w.Assign(w.Node(midCopy), w.Node(mid.Param(0))));
  w.Add(mid, w.Assign(w.Node(mid.Result()), w.CallFrom(mid, fail, {w.Node(midCopy)})));

  UnicodeString text = UnicodeString(u"counted ") + u"text";
  auto call = w.Call(mid, {MakeRef<TLit>(w.String.get(), Variant::Str(text))});
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(TCallWorld::MessageOf([&] { call->EvaluateInteger(*w.Exec); }), u"deep");
    before.ExpectSame(*w.Exec);
    for (int32_t i = 0; i < 32; ++i) EXPECT_TRUE(w.Exec->Stack.Cells[before.Top + i].IsEmpty()) << i;
    w.Exec->ForgetFailurePoint();
  }
  // The literal node holds one count besides `text`.
  EXPECT_EQ(text.Rep()->refs.load(), 2);
}

// While a routine runs, the call stack's first entry is its call and the
// program that made it; the routine is its executing program.
TEST(CallFrames, CallStackEntriesNameTheCallAndTheCaller) {
  TCallWorld w;
  TzymExprLocationArray seen;
  const TzymProgram* active = nullptr;
  auto leaf = w.Script(u"Leaf", nullptr, {});
  w.Add(leaf, w.Stmt([&](TzymExecution& e) {
    seen = e.CaptureCallStack();
    active = e.ActiveProgram;
  }));
  auto outer = w.Script(u"Outer", nullptr, {});
  auto inner = w.CallFrom(outer, leaf, {});
  w.Add(outer, inner);
  auto call = w.Call(outer, {});
  call->Execute(*w.Exec);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Expr, inner.get());
  EXPECT_EQ(seen[0].Prog, outer.Body);
  EXPECT_EQ(seen[1].Expr, call.get());
  EXPECT_EQ(seen[1].Prog, w.Prog.get());
  EXPECT_EQ(active, leaf.Body);
  EXPECT_EQ(CalledRoutineOf(inner.get()), leaf.Sym);
  EXPECT_EQ(CalledRoutineOf(w.Int(1).get()), nullptr);
  ASSERT_NE(RuntimeHooks().CalledRoutine, nullptr);
  EXPECT_NE(DestructorRunner(), nullptr);
}

// Internal and host routines run behind their executable: PrepareCall once
// per node, Invoke per call, the arguments at their frame offsets and the
// result written back there.
TEST(CallFrames, InternalRoutineReadsItsFrame) {
  TCallWorld w;
  TLambdaExecutable* exe = nullptr;
  auto concat = w.Native(
      u"Concat", w.String.get(), {w.P(u"a", w.String.get()), w.P(u"n", w.Integer.get()), w.VarP(u"out", w.Integer.get())},
      [](TzymExecution& e, TFuncSymbol* f) {
        Variant* base = e.Stack.FrameBaseRef;
        UnicodeString s = base[f->Param(0)->FrameOffset()].ToString();
        const int64_t n = base[f->Param(1)->FrameOffset()].AsInt();
        UnicodeString r;
        for (int64_t i = 0; i < n; ++i) r += s;
        base[f->Result()->FrameOffset()].SetString(r);
        cells::RefTarget(base[f->Param(2)->FrameOffset()]).p->SetInt(r.Length());
      },
      &exe);
  auto g = w.Global(w.Integer.get(), 4);
  w.Init(*g);
  auto call = w.Call(concat, {w.Str(u"ab"), w.Int(3), g});
  EXPECT_EQ(exe->Prepared, 1);
  UnicodeString out;
  call->EvaluateString(*w.Exec, out);
  EXPECT_EQ(out, u"ababab");
  EXPECT_EQ(w.Cell(4).AsInt(), 6);
  EXPECT_EQ(exe->Invoked, 1);
}

// A host routine failing with an exception that is no script error becomes
// a run-time message naming the routine, at the call.
TEST(CallFrames, HostRoutineFailureNamesTheRoutine) {
  TRunWorld w;
  RuntimeHooks().CalledRoutine = CalledRoutineOf;  // the world installs its own
  auto host = MakeRef<TFuncSymbol>(UnicodeString(u"Draw"), rkProcedure, int16_t(1));
  w.Prog->BaseTable->AddSymbol(host.get());
  auto x = MakeRef<TLambdaExecutable>([](TzymExecution&, TFuncSymbol*) { throw EConvertError(UnicodeString(u"no canvas")); });
  host->SetExecutable(x.get());
  auto call = MakeRef<TFuncExpr>(*w.Prog, w.At(4, 2), host.get());
  call->Initialize(*w.Prog);
  w.Main().AddStatement(call);
  auto exec = w.NewExec();
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"no canvas in Draw");
  EXPECT_EQ(m.Pos().Line, 4);
  EXPECT_EQ(m.Pos().Column, 2);
  EXPECT_EQ(exec->Stack.TopIndex, 0);
}

// An exit inside the callee ends the callee only.
TEST(CallFrames, ExitInsideTheCalleeDoesNotReachTheCaller) {
  TCallWorld w;
  int after = 0;
  auto f = w.Script(u"F", w.Integer.get(), {});
  w.Add(f, w.Assign(w.Node(f.Result()), w.Int(3)));
  w.Add(f, w.Stmt([](TzymExecution& e) { e.FlowStatus = fsExit; }));
  w.Add(f, w.Stmt([&](TzymExecution&) { ++after; }));
  EXPECT_EQ(w.Call(f, {})->EvaluateInteger(*w.Exec), 3);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(w.Exec->FlowStatus, fsNone);
}

}  // namespace
}  // namespace zym::testing
