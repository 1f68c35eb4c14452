// The execution core: stop requests at the step hook, the call stack and
// its recursion limit, the failure point.
#include <gtest/gtest.h>

#include <thread>

#include "support/test_world.h"

using namespace zym;
using namespace zym::testing;

namespace {

TEST(Execution, StopTakesEffectAtTheNextStep) {
  TTestWorld w;
  auto file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), UnicodeString(u""));
  auto stmt = MakeRef<TNullExpr>(TScriptPos(file.get(), 5, 2));
  w.Exec->StepHook(stmt.get());  // nothing pending
  w.Exec->Stop();
  EXPECT_EQ(w.Exec->ProgramState(), psStopRequested);
  try {
    w.Exec->StepHook(stmt.get());
    FAIL();
  } catch (const EScriptStopped& e) {
    EXPECT_EQ(e.Message(), u"Script was stopped.");
    EXPECT_EQ(e.Pos.Line, 5);
  }
}

TEST(Execution, StopOnlyAffectsARunningExecution) {
  for (TRunState s : {psReadyToRun, psEnding, psNotRunnable}) {
    TTestWorld w;
    w.Exec->SetProgramState(s);
    w.Exec->Stop();
    EXPECT_EQ(w.Exec->ProgramState(), s);
    w.Exec->StepHook(nullptr);  // no stop pending
  }
}

// The loop has no exit of its own, so a lost stop request would hang this test instead of failing
// it.
TEST(Execution, StopFromAnotherThreadReachesALoop) {
  TTestWorld w;
  std::thread stopper([&] {
    // Gives the loop time for at least one step before the stop, which the check on steps relies
    // on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w.Exec->Stop();
  });
  int64_t steps = 0;
  EXPECT_THROW(
      for (;;) {
        w.Exec->StepHook(nullptr);
        ++steps;
      },
      EScriptStopped);
  // The thread uses w by reference and must be joined before either is destroyed.
  stopper.join();
  EXPECT_GT(steps, 0);
}

// The initial entry takes one of the 4 levels, so three EnterCall calls fit and the fourth throws
// without being pushed.
TEST(Execution, RecursionLimitCountsTheInitialEntry) {
  TStackParameters p;
  p.MaxRecursionDepth = 4;
  TTestWorld w(p);
  auto call = MakeRef<TNullExpr>(NullPos);
  for (int i = 0; i < 3; ++i) w.Exec->EnterCall(call.get());
  EXPECT_EQ(w.Exec->ActiveCallCount(), 3);
  try {
    w.Exec->EnterCall(call.get());
    FAIL();
  } catch (const EScriptStackOverflow& e) {
    EXPECT_EQ(e.Message(), u"Maximal recursion exceeded (4 calls)");
  }
  EXPECT_EQ(w.Exec->ActiveCallCount(), 3);
  // The refused call becomes the failure point although it is not on the stack; the failure stack
  // holds the three calls active at that moment.
  EXPECT_EQ(w.Exec->FailurePoint(), call.get());
  EXPECT_EQ(w.Exec->FailureCallStack().size(), 3u);
}

TEST(Execution, CallStackIsMostRecentFirstAndRestoresThePrograms) {
  TTestWorld w;
  auto inner = MakeRef<TzymProgram>();
  auto a = MakeRef<TNullExpr>(NullPos), b = MakeRef<TNullExpr>(NullPos);
  w.Exec->EnterCall(a.get());
  // Switched after EnterCall(a), so a is recorded with w.Prog and b with inner. Each LeaveCall
  // puts back the program that was active at its EnterCall.
  w.Exec->ActiveProgram = inner.get();
  w.Exec->EnterCall(b.get());
  TzymExprLocationArray cs = w.Exec->CaptureCallStack();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].Expr, b.get());
  EXPECT_EQ(cs[0].Prog, inner.get());
  EXPECT_EQ(cs[1].Expr, a.get());
  EXPECT_EQ(cs[1].Prog, w.Prog.get());
  w.Exec->LeaveCall();
  EXPECT_EQ(w.Exec->ActiveProgram, inner.get());
  w.Exec->LeaveCall();
  EXPECT_EQ(w.Exec->ActiveProgram, w.Prog.get());
  EXPECT_TRUE(w.Exec->CaptureCallStack().empty());
}

// The first noted point wins: b is ignored while a is held, and is accepted only after
// ForgetFailurePoint.
TEST(Execution, FailurePointIsKeptUntilForgotten) {
  TTestWorld w;
  auto a = MakeRef<TNullExpr>(NullPos), b = MakeRef<TNullExpr>(NullPos);
  w.Exec->NoteFailurePoint(a.get());
  w.Exec->NoteFailurePoint(b.get());
  EXPECT_EQ(w.Exec->FailurePoint(), a.get());
  w.Exec->ForgetFailurePoint();
  EXPECT_EQ(w.Exec->FailurePoint(), nullptr);
  w.Exec->NoteFailurePoint(b.get());
  EXPECT_EQ(w.Exec->FailurePoint(), b.get());
}

}  // namespace
