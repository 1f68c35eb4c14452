// The run protocol of program executions: states and their refusals, how
// failures become run-time messages, the time-out and the stop, the call
// stack in messages, many executions of one program, and what releasing an
// execution does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "zym/exec/contracts.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/guardian.h"
#include "support/test_world.h"

using namespace zym;
using namespace zym::testing;

namespace {

using Ms = std::chrono::milliseconds;

UnicodeString Text(const TzymMessageList& msgs, int32_t i) { return msgs.GetMsg(i)->Text(); }

// The cast is unchecked, so the entry at i must be a run-time message. It is used on executions'
// lists, after the test has asserted the count.
TRuntimeErrorMessage& RuntimeMsg(const TzymMessageList& msgs, int32_t i) {
  return static_cast<TRuntimeErrorMessage&>(*msgs.GetMsg(i));
}

// ---------------------------------------------------------------- states and refusals

TEST(ExecutionLifecycle, NewExecutionRefusesAProgramWithErrors) {
  TRunWorld w;
  // One error in the program's own message list is enough for NewExecution to raise. The refusal
  // reaches the caller as an exception, because there is no execution yet whose Msgs could hold
  // it.
  w.Prog->Msgs().AddError(w.At(1, 1), u"bad");
  try {
    w.Prog->NewExecution();
    FAIL() << "no refusal";
  } catch (const EScriptException& e) {
    EXPECT_EQ(e.Message(), u"Script compiled with errors. Can't execute!");
  }
  // The refused execution does not stay in the program's count, which would otherwise keep Close
  // from succeeding.
  EXPECT_EQ(w.Prog->ExecutionCount(), 0);
}

TEST(ExecutionLifecycle, ANewExecutionIsReadyOrNotRunnable) {
  TRunWorld w;
  auto ready = w.NewExec();
  EXPECT_EQ(ready->ProgramState(), psReadyToRun);
  EXPECT_EQ(ready->ActiveCallCount(), 0);
  EXPECT_EQ(ready->OwnerProgram(), w.Prog.get());

  // The order matters: the first execution has to be created while the program is still free of
  // errors, and the error is added for the second one.
  w.Prog->Msgs().AddError(w.At(1, 1), u"bad");
  // Constructing the execution directly goes around NewExecution, which would raise here. That is
  // how an execution in psNotRunnable comes about; its BeginProgram then reports the same text as
  // a message instead of raising it.
  auto broken = Ref<TzymProgramExecution>::Adopt(new TzymProgramExecution(*w.Prog));
  EXPECT_EQ(broken->ProgramState(), psNotRunnable);
  broken->BeginProgram();
  EXPECT_EQ(broken->ProgramState(), psNotRunnable);
  ASSERT_EQ(broken->Msgs().Count(), 1);
  EXPECT_EQ(Text(broken->Msgs(), 0), u"Script compiled with errors. Can't execute!");
  EXPECT_TRUE(broken->Msgs().ErrorsFound());
}

TEST(ExecutionLifecycle, BeginProgramRefusesEveryStateButReady) {
  struct Case {
    TRunState state;
    const char16_t* text;
  } cases[] = {
      {psRunning, u"Script is already running!"},
      {psStopRequested, u"Script is already running!"},
      {psEnding, u"ProgramState \"psReadyToRun\" expected."},
  };
  for (const Case& c : cases) {
    TRunWorld w;
    int runs = 0;
    w.Add(w.At(1, 1), [&](TzymExecution&) { ++runs; });
    auto exec = w.NewExec();
    // A real BeginProgram comes before the forced state, so the second call meets an execution
    // that has been set up. The first call leaves no message, so the count of 1 below belongs to
    // the refusal alone.
    exec->BeginProgram();
    exec->SetProgramState(c.state);
    exec->BeginProgram();
    EXPECT_EQ(exec->ProgramState(), c.state);
    ASSERT_EQ(exec->Msgs().Count(), 1) << int(c.state);
    EXPECT_EQ(Text(exec->Msgs(), 0), c.text);
    EXPECT_EQ(runs, 0);
    // FinishProgram accepts psRunning and psStopRequested but raises in psEnding, so that case is
    // only put back by hand. Setting psReadyToRun afterwards lets the release at the end of the
    // iteration meet an idle execution.
    if (c.state != psEnding) exec->FinishProgram();
    exec->SetProgramState(psReadyToRun);
  }
}

// Every protocol step in every state: what it adds to Msgs, raises, and the
// state it leaves.
TEST(ExecutionLifecycle, EveryProtocolStepRefusesTheWrongStates) {
  enum Step { kBegin, kRunBody, kFinish, kStop };
  // One row is one step tried in one state. Combinations that are accepted and do work, such as
  // RunBody or FinishProgram in psRunning, are left to other tests. BeginProgram and RunBody
  // refuse with a message, FinishProgram refuses by raising, and Stop refuses nothing: it changes
  // psRunning to psStopRequested and leaves the other states as they are.
  struct Case {
    Step step;
    TRunState before;
    const char16_t* message;  // added to Msgs, or null
    const char16_t* raised;   // raised, or null
    TRunState after;
  } cases[] = {
      {kBegin, psNotRunnable, u"Script compiled with errors. Can't execute!", nullptr, psNotRunnable},
      {kBegin, psRunning, u"Script is already running!", nullptr, psRunning},
      {kBegin, psStopRequested, u"Script is already running!", nullptr, psStopRequested},
      {kBegin, psEnding, u"ProgramState \"psReadyToRun\" expected.", nullptr, psEnding},
      {kRunBody, psNotRunnable, u"Program state psRunning expected", nullptr, psNotRunnable},
      {kRunBody, psReadyToRun, u"Program state psRunning expected", nullptr, psReadyToRun},
      {kRunBody, psStopRequested, u"Program state psRunning expected", nullptr, psStopRequested},
      {kRunBody, psEnding, u"Program state psRunning expected", nullptr, psEnding},
      {kFinish, psNotRunnable, nullptr, u"Program was not started!", psNotRunnable},
      {kFinish, psReadyToRun, nullptr, u"Program was not started!", psReadyToRun},
      {kFinish, psEnding, nullptr, u"Program was not started!", psEnding},
      {kStop, psNotRunnable, nullptr, nullptr, psNotRunnable},
      {kStop, psReadyToRun, nullptr, nullptr, psReadyToRun},
      {kStop, psRunning, nullptr, nullptr, psStopRequested},
      {kStop, psStopRequested, nullptr, nullptr, psStopRequested},
      {kStop, psEnding, nullptr, nullptr, psEnding},
  };
  for (const Case& c : cases) {
    TRunWorld w;
    int runs = 0;
    // The init block and the body raise the same counter, so a refused step that ran either of
    // them would be noticed.
    w.Prog->InitBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution&) { ++runs; }));
    w.Add(w.At(1, 1), [&](TzymExecution&) { ++runs; });
    auto exec = w.NewExec();
    // Only the two states that follow a successful begin get a real BeginProgram; the others are
    // forced on a fresh execution.
    if (c.before == psRunning || c.before == psStopRequested) exec->BeginProgram();
    exec->SetProgramState(c.before);
    // The BeginProgram above has already run the init statement once, which makes runs 1. It goes
    // back to 0 here so that only the step under test is counted.
    runs = 0;
    // Stays empty when the step raises nothing, which is what a null in the raised column is
    // compared with.
    UnicodeString raised;
    try {
      switch (c.step) {
        case kBegin: exec->BeginProgram(); break;
        case kRunBody: exec->RunBody(); break;
        case kFinish: exec->FinishProgram(); break;
        case kStop: exec->Stop(); break;
      }
    } catch (const Exception& e) {
      raised = e.Message();
    }
    const std::string what = std::to_string(int(c.step)) + " in state " + std::to_string(int(c.before));
    EXPECT_EQ(runs, 0) << what;
    EXPECT_EQ(exec->ProgramState(), c.after) << what;
    EXPECT_EQ(raised, c.raised ? c.raised : u"") << what;
    if (c.message) {
      ASSERT_EQ(exec->Msgs().Count(), 1) << what;
      EXPECT_EQ(Text(exec->Msgs(), 0), c.message) << what;
      // A refusal belongs to no statement, so its message carries no position.
      EXPECT_FALSE(RuntimeMsg(exec->Msgs(), 0).Pos().IsSet()) << what;
      EXPECT_TRUE(exec->Msgs().ErrorsFound()) << what;
    } else {
      EXPECT_EQ(exec->Msgs().Count(), 0) << what;
    }
    // FinishProgram would raise in psNotRunnable, psReadyToRun and psEnding. Forcing psRunning
    // first lets the same two lines clean up after each row.
    exec->SetProgramState(psRunning);
    exec->FinishProgram();
  }
}

TEST(ExecutionLifecycle, AWholeRunGoesThroughEveryState) {
  TRunWorld w;
  std::vector<TRunState> seen;
  // The init block runs inside BeginProgram and already sees psRunning, so the state changes
  // before the first statement and not after the block. The statement in the body records the
  // second entry.
  w.Prog->InitBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) { seen.push_back(e.ProgramState()); }));
  w.Add(w.At(1, 1), [&](TzymExecution& e) { seen.push_back(e.ProgramState()); });
  auto exec = w.NewExec();
  exec->BeginProgram();
  EXPECT_EQ(exec->ProgramState(), psRunning);
  exec->RunBody();
  EXPECT_EQ(exec->ProgramState(), psRunning);
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
  EXPECT_EQ(seen, (std::vector<TRunState>{psRunning, psRunning}));
  EXPECT_EQ(exec->Msgs().Count(), 0);
}

TEST(ExecutionLifecycle, StopBeforeRunBodyRunsNothing) {
  TRunWorld w;
  int runs = 0;
  w.Add(w.At(1, 1), [&](TzymExecution&) { ++runs; });
  auto exec = w.NewExec();

  exec->Stop();  // idle: nothing to stop
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
  exec->BeginProgram();
  // This stop falls between BeginProgram and RunBody. RunBody then refuses with a message and does
  // not raise, so the caller can go on to FinishProgram, which accepts the stopped state.
  exec->Stop();
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  exec->RunBody();
  EXPECT_EQ(runs, 0);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"Program state psRunning expected");
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);

  // The earlier stop does not stick to the execution: after FinishProgram the next whole run
  // executes the body.
  exec->RunWhole();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(exec->Msgs().Count(), 0);  // BeginProgram cleared the old message
}

TEST(ExecutionLifecycle, FinishProgramRefusesAnExecutionThatWasNotStarted) {
  TRunWorld w;
  auto exec = w.NewExec();
  try {
    exec->FinishProgram();
    FAIL() << "no refusal";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Program was not started!");
  }
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
}

TEST(ExecutionLifecycle, ALeftOverBreakOrContinueIsAnError) {
  struct Case {
    TFlowStatus status;
    const char16_t* text;  // null: no message
  } cases[] = {
      {fsBreak, u"break without for/while/repeat or case"},
      {fsContinue, u"continue without for/while/repeat or case"},
      {fsExit, nullptr},
      {fsNone, nullptr},
  };
  for (const Case& c : cases) {
    TRunWorld w;
    int after = 0;
    w.Add(w.At(2, 1), [&](TzymExecution& e) { e.FlowStatus = c.status; });
    w.Add(w.At(3, 1), [&](TzymExecution&) { ++after; });
    auto exec = w.NewExec();
    exec->RunWhole();
    EXPECT_EQ(after, c.status == fsNone ? 1 : 0);
    if (!c.text) {
      EXPECT_EQ(exec->Msgs().Count(), 0) << int(c.status);
      continue;
    }
    ASSERT_EQ(exec->Msgs().Count(), 1) << int(c.status);
    EXPECT_EQ(Text(exec->Msgs(), 0), c.text);
    // The message has no position, although the statement that set the status has one.
    EXPECT_FALSE(RuntimeMsg(exec->Msgs(), 0).Pos().IsSet());
  }
}

TEST(ExecutionLifecycle, FinishProgramRunsTheFinalBlockAndEmptiesTheStack) {
  TStackParameters limits;
  limits.StackChunkSize = 16;
  TRunWorld w(limits);
  const int32_t g = w.Prog->ReserveGlobalCells(3);
  auto shared = UnicodeString(u"kept by a global");
  // The string must own its buffer alone at the start. Otherwise the IsUnique check at the end
  // could not tell whether the global cell has released its share.
  shared.MakeUnique();
  int finals = 0;
  w.Prog->FinalBlock = MakeRef<TBlockFinalExpr>(NullPos);
  w.Prog->FinalBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) {
    ++finals;
    // The final block runs before the stack is emptied, so it can still read the globals. Emptying
    // the stack first would break this check.
    EXPECT_EQ(e.Stack.CellAsString(g + 2), shared);  // globals still stand
  }));
  w.Add(w.At(1, 1), [&](TzymExecution& e) {
    // With three global cells reserved and no call active, the top is 3. One more base is saved
    // while the program runs than after FinishProgram: 2 here, 1 at the end.
    EXPECT_EQ(e.Stack.TopIndex, 3);
    EXPECT_EQ(e.Stack.SavedBaseCount(0), 2);
    e.Stack.StoreValue(g + 2, Variant::Str(shared));
  });
  auto exec = w.NewExec();
  exec->BeginProgram();
  exec->RunBody();
  // RunBody leaves the globals in place, so a host can read results from them until FinishProgram
  // clears the stack.
  EXPECT_EQ(exec->Stack.Cell(g + 2).ToString(), shared);
  exec->FinishProgram();
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(exec->Stack.TopIndex, 0);
  EXPECT_EQ(exec->Stack.SavedBaseCount(0), 1);
  EXPECT_TRUE(exec->Stack.Cell(g + 2).IsEmpty());
  // While the cell held the string, its buffer had two owners. Being unique again proves that
  // FinishProgram released the cell's value and did not merely lower the top index.
  EXPECT_TRUE(shared.Rep()->IsUnique());  // the cell let go of it
}

// ---------------------------------------------------------------- failures become messages

TEST(ExecutionLifecycle, RunBodyTurnsEachKindOfFailureIntoAMessage) {
  struct Case {
    const char* name;
    std::function<void(TzymExecution&, const TTestStmt&)> raise;
    const char16_t* text;
    int line;  // 0: no position
  };
  Case cases[] = {
      {"script error", [](TzymExecution& e, const TTestStmt& s) { s.RaiseScriptError(e, UnicodeString(u"boom")); },
       u"boom", 4},
      {"script exception",
       [](TzymExecution&, const TTestStmt&) {
         EScriptException x(UnicodeString(u"raised"));
         throw x;
       },
       u"raised", 0},
      {"stack exhausted", [](TzymExecution& e, const TTestStmt&) { e.Stack.EnsureCells(int64_t(1) << 40); },
       u"Maximal data size exceeded (134217727 Variants)", 0},
      {"engine exception", [](TzymExecution&, const TTestStmt&) { throw EConvertError(UnicodeString(u"no number")); },
       u"no number", 0},
      {"native exception", [](TzymExecution&, const TTestStmt&) { throw std::runtime_error("native"); }, u"native", 0},
      {"noted failure point",
       [](TzymExecution& e, const TTestStmt& s) {
         // Noting the node first lends a position to an exception that has none of its own.
         e.NoteFailurePoint(&s);
         throw EConvertError(UnicodeString(u"noted"));
       },
       u"noted", 4},
  };
  for (const Case& c : cases) {
    TRunWorld w;
    // The statement is made without a body because the body needs the statement's own address,
    // which is known only once it exists.
    TTestStmt* stmt = w.Add(w.At(4, 2), nullptr);
    stmt->Body = [&](TzymExecution& e) { c.raise(e, *stmt); };
    auto exec = w.NewExec();
    exec->BeginProgram();
    exec->RunBody();
    // A failure ends RunBody but not the run: the state stays psRunning and FinishProgram is still
    // due.
    EXPECT_EQ(exec->ProgramState(), psRunning) << c.name;
    ASSERT_EQ(exec->Msgs().Count(), 1) << c.name;
    TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
    EXPECT_EQ(m.Text(), c.text) << c.name;
    EXPECT_EQ(m.Pos().Line, c.line) << c.name;
    // The noted failure point is used up by the message. If it stayed, a later failure without a
    // position would be reported at this old statement.
    EXPECT_EQ(exec->FailurePoint(), nullptr) << c.name;
    exec->FinishProgram();
  }
}

TEST(ExecutionLifecycle, AFailureAtACallNamesTheCalledRoutine) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  TRunWorld::BodyBlock(f).AddStatement(
      MakeRef<TTestStmt>(w.At(2, 3), [](TzymExecution&) { throw EConvertError(UnicodeString(u"bad text")); }));
  w.Main().AddStatement(MakeRef<TTestCall>(w.At(5, 1), f->Routine()));
  auto exec = w.NewExec();
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"bad text in F");
  EXPECT_EQ(m.Pos().Line, 5);
  EXPECT_EQ(m.Pos().Column, 1);
  ASSERT_EQ(m.CallStack().size(), 1u);  // noted while the call was active
  EXPECT_EQ(m.CallStack()[0].CalledName, u"F");
}

TEST(ExecutionLifecycle, ObjectsThatAreNoExceptionsPropagate) {
  TRunWorld w;
  // The long time-out is there only so that the guardian has something to watch during the run. It
  // lets the test see that the watch is removed even when an exception passes through RunBody.
  w.Prog->SetTimeoutMilliseconds(60000);
  // An int is not derived from any exception class, so RunBody makes no message from it and lets
  // it pass to the host. The run stays begun, and FinishProgram is still accepted below.
  w.Add(w.At(1, 1), [](TzymExecution&) { throw 42; });
  auto exec = w.NewExec();
  exec->BeginProgram();
  EXPECT_THROW(exec->RunBody(), int);
  EXPECT_FALSE(GuardianWatches(exec.get()));  // the guard was released
  EXPECT_EQ(exec->Msgs().Count(), 0);
  exec->FinishProgram();

  TRunWorld v;
  // BeginProgram lets such an object through from the init block in the same way.
  v.Prog->InitBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [](TzymExecution&) { throw 7; }));
  auto begun = v.NewExec();
  EXPECT_THROW(begun->BeginProgram(), int);
}

TEST(ExecutionLifecycle, AFailingBeginProgramStopsTheRun) {
  TRunWorld w;
  int body = 0;
  w.Prog->InitBlock->AddStatement(MakeRef<TTestStmt>(
      w.At(1, 5), [&](TzymExecution& e) { static_cast<const TTestStmt*>(w.Prog->InitBlock->Statement(0))->RaiseScriptError(e, UnicodeString(u"init failed")); }));
  w.Add(w.At(2, 1), [&](TzymExecution&) { ++body; });
  auto exec = w.NewExec();
  // BeginProgram turns the failure into a message and leaves the run stopped; RunWhole then skips
  // the body and finishes. The count of 1 also shows that RunBody was not tried, since its refusal
  // would have added a second message.
  exec->RunWhole();
  EXPECT_EQ(body, 0);
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);  // RunWhole finished the stopped run
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"init failed");
  EXPECT_EQ(RuntimeMsg(exec->Msgs(), 0).Pos().Line, 1);

  // Calling the steps one by one shows the state between them, which RunWhole hides:
  // psStopRequested, from which FinishProgram leads back to psReadyToRun.
  exec->BeginProgram();
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  exec->FinishProgram();
}

TEST(ExecutionLifecycle, GlobalsBeyondTheDataLimitFailAtBeginProgram) {
  TStackParameters limits;
  // At 16 bytes a cell, 65536 bytes hold 4096 cells. The 5000 globals need 80000 bytes. Reserving
  // them and creating the execution both succeed; the limit is checked when BeginProgram lays out
  // the globals.
  limits.MaxDataSize = 65536;  // 4096 cells
  TRunWorld w(limits);
  w.Prog->ReserveGlobalCells(5000);
  auto exec = w.NewExec();
  exec->BeginProgram();
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"Maximal data size exceeded (4096 Variants)");
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
}

TEST(ExecutionLifecycle, EndlessRecursionFailsAtTheLimit) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  // F calls itself without an end condition, so the recursion limit is the only thing that stops
  // it.
  TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestCall>(w.At(2, 3), f->Routine()));
  w.Main().AddStatement(MakeRef<TTestCall>(w.At(5, 1), f->Routine()));
  auto exec = w.NewExec();
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"Maximal recursion exceeded (1024 calls)");
  EXPECT_EQ(m.Pos().Line, 2);  // the call that would have been the 1024th
  ASSERT_EQ(m.CallStack().size(), 1023u);
  EXPECT_EQ(m.CallStack().back().Pos.Line, 5);
  EXPECT_EQ(m.CallStack().back().ProgramName, u"");
  EXPECT_EQ(m.CallStack().front().ProgramName, u"F");
  // Unwinding has removed the calls and their frames by the time RunWhole returns. The stack in
  // the message is a copy that survives this.
  EXPECT_EQ(exec->ActiveCallCount(), 0);
  EXPECT_EQ(exec->Stack.TopIndex, 0);
}

TEST(ExecutionLifecycle, AssertionTextsLoseTheirBracketedPosition) {
  // The blank before the bracket goes with it, so "failed [line: 3, column: 1] : x" becomes
  // "failed : x" without a double blank. Text without a bracket is unchanged, and text that is
  // nothing but a bracket becomes empty.
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"Assertion failed [line: 3, column: 1] : x", u"Assertion failed : x"},
      {u"Assertion failed", u"Assertion failed"},
      {u"Pre-condition failed in F [line: 2, column: 5], x > 0", u"Pre-condition failed in F, x > 0"},
      {u"Post-condition failed in TA.M [line: 9, column: 1, file: Lib], ok", u"Post-condition failed in TA.M, ok"},
      {u"[x]", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimAssertionText(UnicodeString(c.in)), c.out) << UnicodeString(c.in).ToUtf8();

  TRunWorld w;
  // FailAssertion receives the position separately from the text. The message keeps it in Pos, and
  // Describe appends it once at the end; if it were not trimmed from the text, it would be shown
  // twice.
  w.Add(w.At(3, 1), [&](TzymExecution& e) { e.FailAssertion(UnicodeString(u" : x"), w.At(3, 1)); });
  auto exec = w.NewExec();
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"Assertion failed : x");
  EXPECT_EQ(m.Pos().Line, 3);
  EXPECT_EQ(m.Describe(), u"Runtime Error: Assertion failed : x [line: 3, column: 1]");
}

TEST(ExecutionLifecycle, FailedContractsEndTheRunAtTheCondition) {
  struct Case {
    bool entry;
    const char16_t* text;
  } cases[] = {{true, u"Pre-condition failed in F, x > 0"}, {false, u"Post-condition failed in F, done"}};
  for (const Case& c : cases) {
    TRunWorld w;
    TzymProcedure* f = w.AddRoutine(u"F");
    int bodyRuns = 0;
    TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestStmt>(w.At(3, 3), [&](TzymExecution&) { ++bodyRuns; }));
    // The base type lets one test build either kind of check. It is moved into EntryChecks or
    // ExitChecks below, so the routine owns it while the program runs.
    std::unique_ptr<TSourceConditions> checks;
    if (c.entry) {
      checks = std::make_unique<TSourcePreConditions>(*f);
    } else {
      checks = std::make_unique<TSourcePostConditions>(*f);
    }
    // The first condition holds and the second fails, so a message with the text and column of the
    // second shows that the conditions are really evaluated and not just the first one reported.
    checks->Add({w.At(2, 11), MakeRef<TTestBoolean>(true), MakeRef<TTestString>(UnicodeString(u"holds"))});
    checks->Add({w.At(2, 20), MakeRef<TTestBoolean>(false),
                 MakeRef<TTestString>(UnicodeString(c.entry ? u"x > 0" : u"done"))});
    (c.entry ? f->EntryChecks : f->ExitChecks) = std::move(checks);
    w.Main().AddStatement(MakeRef<TTestCall>(w.At(6, 1), f->Routine()));
    auto exec = w.NewExec();
    exec->RunWhole();
    // Entry checks run before the body, so a failed one leaves bodyRuns at 0. Exit checks run
    // after it, so the body has run once.
    EXPECT_EQ(bodyRuns, c.entry ? 0 : 1);
    ASSERT_EQ(exec->Msgs().Count(), 1);
    TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
    EXPECT_EQ(m.Text(), c.text);
    EXPECT_EQ(m.Pos().Line, 2);
    EXPECT_EQ(m.Pos().Column, 20);
  }
}

// ---------------------------------------------------------------- the call stack in messages

TEST(ExecutionLifecycle, MessagesShowTheCallStackAndOutliveTheirProgram) {
  // Declared outside the inner block so that the message is still held after the program and the
  // execution have gone out of scope.
  Ref<TzymMessage> kept;
  {
    TRunWorld w;
    TzymProcedure* f = w.AddRoutine(u"F");
    TzymProcedure* g = w.AddRoutine(u"G");
    auto fail = MakeRef<TTestStmt>(w.At(1, 7), nullptr);
    // The body captures a plain pointer. A counted reference to the statement inside its own body
    // would form a cycle and keep the node alive for ever.
    fail->Body = [s = fail.get()](TzymExecution& e) { s->RaiseScriptError(e, UnicodeString(u"boom")); };
    TRunWorld::BodyBlock(g).AddStatement(fail);
    TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestCall>(w.At(3, 5), g->Routine()));
    w.Main().AddStatement(MakeRef<TTestCall>(w.At(9, 1), f->Routine()));
    auto exec = w.NewExec();
    exec->RunWhole();
    ASSERT_EQ(exec->Msgs().Count(), 1);
    kept = Ref<TzymMessage>(exec->Msgs().GetMsg(0));
    EXPECT_EQ(static_cast<TRuntimeErrorMessage&>(*kept).KeepAlive().get(), w.Prog.get());
  }
  // Program, execution and nodes are gone; the message keeps what it shows.
  EXPECT_EQ(kept->Describe(),
            u"Runtime Error: boom in F [line: 1, column: 7]\r\n"
            u"F [line: 3, column: 5]\r\n"
            u" [line: 9, column: 1]");
}

TEST(ExecutionLifecycle, StoppingShowsTheStatementAndTheCalls) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestStmt>(w.At(2, 3), [](TzymExecution& e) { e.Stop(); }));
  TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestStmt>(w.At(3, 3), [](TzymExecution&) { FAIL(); }));
  w.Main().AddStatement(MakeRef<TTestCall>(w.At(7, 1), f->Routine()));
  auto exec = w.NewExec();
  exec->BeginProgram();
  exec->RunBody();
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(exec->Msgs().GetMsg(0)->Describe(),
            u"Runtime Error: Script was stopped. in F [line: 3, column: 3]\r\n [line: 7, column: 1]");
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
}

// ---------------------------------------------------------------- stop and time-out

// RunBody(50) over "while True do ;" ends by itself: the guardian stops it
// at its deadline (never before: the deadline is on the monotonic clock),
// the stop is the single message, at the statement about to run, and the
// run is left in psStopRequested for FinishProgram. The upper bound only
// catches a run that never ends.
TEST(ExecutionLifecycle, ATimeOutEndsAnEndlessLoop) {
  TRunWorld w;
  w.Main().AddStatement(MakeRef<TTestEndlessLoop>(w.At(4, 1)));
  auto exec = w.NewExec();
  exec->BeginProgram();
  // The clock is read before RunBody sets its deadline, so the measured time cannot be shorter
  // than the 50 ms wait, and the lower bound is exact.
  auto start = std::chrono::steady_clock::now();
  exec->RunBody(50);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, Ms(50));
  EXPECT_LT(took, Ms(60000));
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"Script was stopped.");
  EXPECT_EQ(m.Pos().Line, 4);
  EXPECT_EQ(m.Pos().Column, 1);
  EXPECT_TRUE(m.CallStack().empty());
  EXPECT_TRUE(exec->Msgs().ErrorsFound());
  EXPECT_FALSE(GuardianWatches(exec.get()));
  // The count covers the whole process, so 0 also requires that earlier tests have left no
  // execution under watch.
  EXPECT_EQ(GuardianWatchedCount(), 0);
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
  // The execution runs again, normally, once the loop is gone.
  w.Main().RemoveStatement(0);
  exec->RunWhole();
  EXPECT_EQ(exec->Msgs().Count(), 0);
}

// A time-out inside a routine: the message names the routine and shows the
// call; the frames and the call stack are unwound.
TEST(ExecutionLifecycle, ATimeOutInsideARoutineShowsTheCall) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"Spin");
  // The frame cells give the unwinding something to remove. The program has no globals, so a
  // TopIndex of 0 after RunBody, still before FinishProgram, means that the three cells are gone.
  f->ReserveFrameCells(3);
  TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestEndlessLoop>(w.At(2, 5)));
  w.Main().AddStatement(MakeRef<TTestCall>(w.At(7, 1), f->Routine()));
  auto exec = w.NewExec();
  exec->BeginProgram();
  exec->RunBody(50);
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(exec->Msgs().GetMsg(0)->Describe(),
            u"Runtime Error: Script was stopped. in Spin [line: 2, column: 5]\r\n [line: 7, column: 1]");
  EXPECT_EQ(exec->ActiveCallCount(), 0);
  EXPECT_EQ(exec->Stack.TopIndex, 0);
  exec->FinishProgram();
}

// RunBody(0) of a program whose time-out is 0 puts nothing in the
// guardian's queue.
TEST(ExecutionLifecycle, NoTimeOutQueuesNothing) {
  TRunWorld w;
  // The start value is no possible queue length, so the test cannot pass if the statement does not
  // run. The length is compared with the one taken before the run and not with 0, which leaves
  // room for entries that other runs have queued.
  int32_t queued = -1;
  w.Add(w.At(1, 1), [&](TzymExecution&) { queued = GuardianQueueLength(); });
  auto exec = w.NewExec();
  const int32_t before = GuardianQueueLength();
  exec->BeginProgram();
  exec->RunBody(0);
  EXPECT_EQ(queued, before);
  EXPECT_EQ(GuardianQueueLength(), before);
  exec->FinishProgram();
}

TEST(ExecutionLifecycle, TheProgramsTimeOutAppliesWhenRunBodyGivesNone) {
  // An argument of 0 means the program's own time-out applies: 60000 and 0 is watched, 0 and 0 is
  // not. A positive argument works without a program time-out. A negative one starts no watch when
  // the program has none.
  struct Case {
    int32_t programMs, argumentMs;
    bool watched;
  } cases[] = {{0, 0, false}, {60000, 0, true}, {0, 60000, true}, {0, -1, false}};
  for (const Case& c : cases) {
    TRunWorld w;
    w.Prog->SetTimeoutMilliseconds(c.programMs);
    // Starting from the opposite of the expected value makes the test fail if the statement never
    // runs.
    bool watched = !c.watched;
    // The statement is built before the execution exists, so it reaches it through this pointer,
    // which is filled in before the run starts.
    TzymProgramExecution* self = nullptr;
    w.Add(w.At(1, 1), [&](TzymExecution&) { watched = GuardianWatches(self); });
    auto exec = w.NewExec();
    self = exec.get();
    int32_t before = GuardianWatchedCount();
    exec->BeginProgram();
    exec->RunBody(c.argumentMs);
    EXPECT_EQ(watched, c.watched) << c.programMs << " " << c.argumentMs;
    // The watch ends with RunBody and not with FinishProgram, so the count is back to its old
    // value here.
    EXPECT_EQ(GuardianWatchedCount(), before);
    EXPECT_FALSE(GuardianWatches(exec.get()));
    exec->FinishProgram();
  }
}

// The stopper waits until the loop is running, so the stop always lands in
// the loop and never before RunBody.
TEST(ExecutionLifecycle, AStopFromAnotherThreadEndsTheRun) {
  TRunWorld w;
  std::atomic<bool> started{false};
  // This statement runs just before the loop and releases the stopper. The flag is atomic because
  // one thread writes it while the other spins on it.
  w.Add(w.At(1, 1), [&](TzymExecution&) { started = true; });
  w.Main().AddStatement(MakeRef<TTestEndlessLoop>(w.At(2, 1)));
  auto exec = w.NewExec();
  exec->BeginProgram();
  std::thread stopper([&] {
    while (!started) std::this_thread::yield();
    exec->Stop();
  });
  exec->RunBody();
  // The thread uses locals of this test by reference and must be joined before they go out of
  // scope.
  stopper.join();
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"Script was stopped.");
  EXPECT_EQ(RuntimeMsg(exec->Msgs(), 0).Pos().Line, 2);
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
}

// Many runs of one execution, each stopped from another thread at a
// different moment (before BeginProgram, before RunBody, in the loop, after
// it): each run ends normally, with the stop message, or with RunBody's
// refusal, and always returns to psReadyToRun.
TEST(ExecutionLifecycle, StopsFromAnotherThreadNeverCorruptTheProtocol) {
  TRunWorld w;
  const int32_t counter = w.Prog->ReserveGlobalCells(1);
  w.Prog->InitBlock->AddStatement(
      MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) { e.Stack.StoreValue(counter, Variant::Int(0)); }));
  w.Add(w.At(1, 1), [&](TzymExecution& e) {
    for (int i = 0; i < 200; ++i) {
      // The body is one native statement, so without these calls a stop could not take effect
      // inside it. They give each run 200 points at which a request is noticed.
      e.StepHook(nullptr);
      e.Stack.IntCellRef(counter) += 1;
    }
  });
  auto exec = w.NewExec();
  for (int round = 0; round < 200; ++round) {
    std::thread stopper([&, round] {
      // Between 0 and 49 yields spread the stop over the different phases of the run.
      for (int spin = 0; spin < round % 50; ++spin) std::this_thread::yield();
      exec->Stop();
    });
    exec->RunWhole();
    // The join comes before the checks so that no stop is still on its way. One that arrives after
    // the run has ended finds psReadyToRun and changes nothing, so it cannot spoil the next round.
    stopper.join();
    const int32_t count = exec->Msgs().Count();
    ASSERT_LE(count, 1);
    if (count == 1) {
      UnicodeString text = Text(exec->Msgs(), 0);
      EXPECT_TRUE(text == u"Script was stopped." || text == u"Program state psRunning expected") << text.ToUtf8();
    }
    ASSERT_EQ(exec->ProgramState(), psReadyToRun);
  }
}

// The stop request and the debugger flag share the state byte. Whatever
// the order in which another thread attaches and detaches a debugger, a
// stop requested meanwhile is seen by the next StepHook.
TEST(ExecutionLifecycle, AStopIsNeverLostToAConcurrentDebuggerChange) {
  class TQuietDebugger final : public IDebugger {
   public:
    void DebugBegin(TzymExecution&) override {}
    void DebugStep(TzymExecution&, const TExprBase*) override {}
    void DebugEnd(TzymExecution&) override {}
    void DebugEnterCall(TzymExecution&, const TExprBase*) override {}
    void DebugLeaveCall(TzymExecution&, const TzymExprLocation&) override {}
    const TExprBase* DebugLastStep() override { return nullptr; }
  };
  TRunWorld w;
  auto dbg = MakeRef<TQuietDebugger>();
  auto stmt = MakeRef<TNullExpr>(w.At(3, 1));
  for (int round = 0; round < 300; ++round) {
    auto exec = w.NewExec();
    exec->BeginProgram();
    std::thread toggler([&] {
      for (int i = 0; i < 50; ++i) {
        // Each pair ends with no debugger, so Debugging must be false after the join whatever the
        // interleaving was.
        exec->SetDebugger(dbg.get());
        exec->SetDebugger(nullptr);
      }
    });
    // One stop races with 100 changes of the debugger flag. If a change wrote back a copy of the
    // byte it had read earlier, it could erase the request, and the next two assertions would
    // fail.
    exec->Stop();
    toggler.join();
    ASSERT_EQ(exec->ProgramState(), psStopRequested);
    EXPECT_FALSE(exec->Debugging);
    ASSERT_THROW(exec->StepHook(stmt.get()), EScriptStopped) << round;
    exec->FinishProgram();
  }
}

// What StepHook does in each state, with and without a debugger.
TEST(ExecutionLifecycle, StepHookRaisesOnlyForAStopRequest) {
  class TCountingDebugger final : public IDebugger {
   public:
    void DebugBegin(TzymExecution&) override {}
    void DebugStep(TzymExecution& e, const TExprBase*) override {
      ++Steps;
      if (StopInStep) e.Stop();
    }
    void DebugEnd(TzymExecution&) override {}
    void DebugEnterCall(TzymExecution&, const TExprBase*) override {}
    void DebugLeaveCall(TzymExecution&, const TzymExprLocation&) override {}
    const TExprBase* DebugLastStep() override { return nullptr; }
    int Steps = 0;
    bool StopInStep = false;
  };
  // With a stop already requested, the hook raises before it calls the debugger, hence 0 steps. In
  // psRunning the debugger is called first and the state is looked at again afterwards, so a stop
  // made inside DebugStep raises from the same hook call: 1 step and an exception. A debugger is
  // also called in psReadyToRun.
  struct Case {
    TRunState state;
    bool debugger, stopInStep;
    bool raises;
    int steps;
  } cases[] = {
      {psRunning, false, false, false, 0},      {psRunning, true, false, false, 1},
      {psRunning, true, true, true, 1},         {psStopRequested, false, false, true, 0},
      {psStopRequested, true, false, true, 0},  {psReadyToRun, false, false, false, 0},
      {psReadyToRun, true, false, false, 1},    {psEnding, false, false, false, 0},
      {psNotRunnable, false, false, false, 0},
  };
  for (const Case& c : cases) {
    TRunWorld w;
    auto stmt = MakeRef<TNullExpr>(w.At(5, 2));
    auto dbg = MakeRef<TCountingDebugger>();
    dbg->StopInStep = c.stopInStep;
    auto exec = w.NewExec();
    if (c.debugger) exec->SetDebugger(dbg.get());
    // The state is forced without BeginProgram, so StepHook is tested alone. The debugger is
    // attached first, and the check of Debugging below shows that changing the state leaves the
    // flag in the shared byte alone.
    exec->SetProgramState(c.state);
    EXPECT_EQ(exec->ProgramState(), c.state);
    bool raised = false;
    try {
      exec->StepHook(stmt.get());
    } catch (const EScriptStopped& e) {
      raised = true;
      EXPECT_EQ(e.Message(), u"Script was stopped.");
      EXPECT_EQ(e.Pos.Line, 5);
      EXPECT_EQ(e.Pos.Column, 2);
    }
    EXPECT_EQ(raised, c.raises) << int(c.state) << c.debugger << c.stopInStep;
    EXPECT_EQ(dbg->Steps, c.steps) << int(c.state) << c.debugger << c.stopInStep;
    EXPECT_EQ(exec->Debugging, c.debugger);
    // The execution is detached and made idle before it is released, so its release has no begun
    // run to finish.
    exec->SetDebugger(nullptr);
    exec->SetProgramState(psReadyToRun);
  }
}

// ---------------------------------------------------------------- exception handling in a run

// The object runtime's side of exception handling, as far as these runs
// need it.
class TTestExceptionHooks final : public TExceptionHooks {
 public:
  UnicodeString MessageOf(TzymExecution&, TRefCountedObject&) const override { return UnicodeString(u"msg"); }
  TClassSymbol* ClassOf(TRefCountedObject&) const override { return nullptr; }
  Ref<TRefCountedObject> NewHostException(TzymExecution&, const UnicodeString&,
                                          const UnicodeString& message) const override {
    // Counts the objects made for the engine's own errors. The hook methods are const, so the two
    // recording fields have to be mutable.
    ++Made;
    LastMessage = message;
    // The tests only look at whether there is an object and which one it is, so a bare counted
    // object is enough.
    return MakeRef<TRefCountedObject>();
  }
  UnicodeString CalledRoutineName(const TzymExprLocation&) const override { return UnicodeString(u"F"); }
  mutable int Made = 0;
  mutable UnicodeString LastMessage;
};

// Every program execution carries the flow state the block and exception
// nodes use, with the exception hooks the object runtime installed, so a
// try ... except in a script catches both the script's own exceptions and
// the engine's run-time errors.
TEST(ExecutionLifecycle, TryExceptWorksInAProgramRun) {
  TTestExceptionHooks hooks;
  // The hooks are process-wide, so the old value is kept and put back at the end. The inner block
  // destroys the program and its execution while the local hooks object they point to still
  // exists.
  auto saved = RuntimeHooks().ExceptionHooks;
  RuntimeHooks().ExceptionHooks = &hooks;
  {
    TRunWorld w;
    auto thrown = MakeRef<TRefCountedObject>();
    std::vector<TRefCountedObject*> seen;
    // The exception brings its own object, so the except part must see exactly this one and the
    // hooks need not make another. The lambda captures thrown by reference and adds no count to
    // it.
    auto raiseOwn = MakeRef<TTestStmt>(w.At(2, 3), [&](TzymExecution&) {
      EScriptException x(UnicodeString(u"own"));
      x.ExceptObj = thrown;
      throw x;
    });
    auto fail = MakeRef<TTestStmt>(w.At(5, 3), nullptr);
    fail->Body = [s = fail.get()](TzymExecution& e) { s->RaiseScriptError(e, UnicodeString(u"engine failure")); };
    // Builds the handler for an except part; it records which exception object is current while
    // the handler runs.
    auto record = [&](int line) {
      return MakeRef<TTestStmt>(w.At(line, 3), [&](TzymExecution& e) { seen.push_back(CurrentExceptObject(e)); });
    };
    w.Main().AddStatement(MakeRef<TExceptExpr>(w.At(1, 1), raiseOwn, record(3)));
    w.Main().AddStatement(MakeRef<TExceptExpr>(w.At(4, 1), fail, record(6)));
    // Stands after both try statements, to show that the current object is cleared once a handler
    // has ended.
    w.Add(w.At(7, 1), [&](TzymExecution& e) { seen.push_back(CurrentExceptObject(e)); });
    auto exec = w.NewExec();
    ASSERT_NE(FlowStateOf(*exec), nullptr);
    EXPECT_EQ(FlowStateOf(*exec)->Hooks, &hooks);
    exec->RunWhole();
    EXPECT_EQ(exec->Msgs().Count(), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], thrown.get());  // the script's own object
    EXPECT_NE(seen[1], nullptr);       // an object made for the engine's error
    EXPECT_EQ(hooks.Made, 1);
    // The host exception's message includes the position of the failure, which the message text in
    // Msgs would keep apart.
    EXPECT_EQ(hooks.LastMessage, u"engine failure [line: 5, column: 3]");
    EXPECT_EQ(seen[2], nullptr);  // nothing is being handled any more
    EXPECT_EQ(FlowStateOf(*exec)->HandledExceptions.Count(), 0);
    // The local variable is the one remaining owner. A higher count would mean that the exception,
    // or the list of handled exceptions, still holds the object.
    EXPECT_EQ(thrown->RefCount(), 1);  // the execution let go of it
  }
  RuntimeHooks().ExceptionHooks = saved;
}

// A stop is not caught by a script's except part.
TEST(ExecutionLifecycle, AStopPassesTryExcept) {
  TRunWorld w;
  int handled = 0;
  auto loop = MakeRef<TTestEndlessLoop>(w.At(2, 3));
  auto handler = MakeRef<TTestStmt>(w.At(4, 3), [&](TzymExecution&) { ++handled; });
  // The loop inside the try part is ended by the time-out. If the stop were caught like an
  // ordinary failure, the handler would run and a script could outlive its time-out.
  w.Main().AddStatement(MakeRef<TExceptExpr>(w.At(1, 1), loop, handler));
  auto exec = w.NewExec();
  exec->BeginProgram();
  exec->RunBody(30);
  EXPECT_EQ(handled, 0);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"Script was stopped.");
  exec->FinishProgram();
}

// ---------------------------------------------------------------- debugger

class TRecordingDebugger final : public IDebugger {
 public:
  void DebugBegin(TzymExecution&) override { Log += u"begin;"; }
  // The step is logged and remembered before a possible stop, so the log contains the statement at
  // which the run was stopped, and DebugLastStep returns it.
  void DebugStep(TzymExecution& e, const TExprBase* x) override {
    Log += u"step " + UnicodeString::FromInt(x->Position().Line) + u";";
    last_ = x;
    if (StopAtLine == x->Position().Line) e.Stop();
  }
  void DebugEnd(TzymExecution&) override {
    Log += u"end;";
    // The log entry is written first, so it is there even when the exception ends the callback.
    if (FailAtEnd) throw EConvertError(UnicodeString(u"debugger broke"));
  }
  void DebugEnterCall(TzymExecution&, const TExprBase* x) override {
    Log += u"enter " + UnicodeString::FromInt(x->Position().Line) + u";";
  }
  void DebugLeaveCall(TzymExecution&, const TzymExprLocation& entry) override {
    // The entry holds the calling expression, so a leave shows the same line as its enter and the
    // two can be matched in the log.
    Log += u"leave " + UnicodeString::FromInt(entry.Expr->Position().Line) + u";";
  }
  const TExprBase* DebugLastStep() override { return last_; }

  UnicodeString Log;
  int StopAtLine = -1;  // none
  bool FailAtEnd = false;

 private:
  const TExprBase* last_ = nullptr;
};

TEST(ExecutionLifecycle, ADebuggerFollowsTheRun) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestStmt>(w.At(2, 1), [](TzymExecution&) {}));
  w.Main().AddStatement(MakeRef<TTestCall>(w.At(5, 1), f->Routine()));
  w.Add(w.At(6, 1), [](TzymExecution&) {});
  auto dbg = MakeRef<TRecordingDebugger>();
  auto exec = w.NewExec();
  exec->SetDebugger(dbg.get());
  EXPECT_TRUE(exec->Debugging);
  exec->RunWhole();
  // Steps before the body's init and main blocks have no position.
  EXPECT_EQ(dbg->Log, u"begin;step 5;enter 5;step 0;step 0;step 2;leave 5;step 6;end;");
  // The debugger is attached for one run only: the flag is down again once the run has ended.
  EXPECT_FALSE(exec->Debugging);
  EXPECT_EQ(exec->Msgs().Count(), 0);
}

TEST(ExecutionLifecycle, ADebuggerCanStopAtAStep) {
  TRunWorld w;
  int after = 0;
  w.Add(w.At(1, 1), [](TzymExecution&) {});
  w.Add(w.At(2, 1), [&](TzymExecution&) { ++after; });
  auto dbg = MakeRef<TRecordingDebugger>();
  // The stop is made in the step before the second statement, so that statement does not run, yet
  // the message gives its line.
  dbg->StopAtLine = 2;
  auto exec = w.NewExec();
  exec->SetDebugger(dbg.get());
  exec->RunWhole();
  EXPECT_EQ(after, 0);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"Script was stopped.");
  EXPECT_EQ(RuntimeMsg(exec->Msgs(), 0).Pos().Line, 2);
}

TEST(ExecutionLifecycle, AFailureWithoutAFailurePointTakesTheDebuggersLastStep) {
  TRunWorld w;
  // The same kind of exception has no position at all in a run without a debugger. Here the
  // debugger's last step supplies the line but not the column: the statement stands at column 4,
  // and the message has column 0.
  w.Add(w.At(8, 4), [](TzymExecution&) { throw std::runtime_error("lost"); });
  auto dbg = MakeRef<TRecordingDebugger>();
  auto exec = w.NewExec();
  exec->SetDebugger(dbg.get());
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  TRuntimeErrorMessage& m = RuntimeMsg(exec->Msgs(), 0);
  EXPECT_EQ(m.Text(), u"lost");
  EXPECT_EQ(m.Pos().Line, 8);
  EXPECT_EQ(m.Pos().Column, 0);
}

TEST(ExecutionLifecycle, AFailureWhileCleaningUpLeavesTheRunEnding) {
  TRunWorld w;
  auto dbg = MakeRef<TRecordingDebugger>();
  dbg->FailAtEnd = true;
  auto exec = w.NewExec();
  exec->SetDebugger(dbg.get());
  exec->BeginProgram();
  exec->RunBody();
  // FinishProgram does not raise the debugger's failure; it adds it to Msgs and leaves the run in
  // psEnding, from which BeginProgram refuses to start again.
  exec->FinishProgram();
  EXPECT_EQ(exec->ProgramState(), psEnding);
  ASSERT_EQ(exec->Msgs().Count(), 1);
  EXPECT_EQ(Text(exec->Msgs(), 0), u"debugger broke");
  exec->BeginProgram();
  // A refused BeginProgram does not clear the list, so its message follows the first one at index
  // 1.
  EXPECT_EQ(Text(exec->Msgs(), 1), u"ProgramState \"psReadyToRun\" expected.");
}

// ---------------------------------------------------------------- results, runs and executions

TEST(ExecutionLifecycle, ARepeatedRunGivesTheSameOutputAndKeepsTheRandomSequence) {
  TRunWorld w;
  const int32_t counter = w.Prog->ReserveGlobalCells(1);
  // The init block sets the counter to 0 in each run, which is why the second run prints 123 again
  // and not 456.
  w.Prog->InitBlock->AddStatement(
      MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) { e.Stack.StoreValue(counter, Variant::Int(0)); }));
  for (int i = 0; i < 3; ++i) {
    w.Add(w.At(i + 1, 1), [&](TzymExecution& e) {
      e.Stack.IntCellRef(counter) += 1;
      Print(e, UnicodeString::FromInt(e.Stack.IntCellRef(counter)));
    });
  }
  auto exec = w.NewExec();
  // Taken before the first run, so that the generator can be replayed from its start below.
  uint64_t seed = exec->RandomState;
  exec->RunWhole();
  TzymResult* first = exec->Output();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ToString(), u"123");
  // Holding the first result keeps its memory in use. Otherwise the second result could be placed
  // at the same address, and comparing the pointers would prove nothing.
  Ref<TzymResult> keptFirst(first);
  double r1 = exec->RandomFloat();

  exec->RunWhole();
  EXPECT_NE(exec->Output(), keptFirst.get());  // a fresh result object
  EXPECT_EQ(exec->Output()->ToString(), u"123");
  EXPECT_EQ(w.Results.Made.load(), 2);
  // A copy of the seed is advanced twice: the first value matches the draw after run one, the
  // second the draw after run two. Had a run reseeded the execution or drawn a number itself, the
  // second draw would differ.
  uint64_t s = seed;
  RandomFloat(s);
  double expectedSecond = RandomFloat(s);
  EXPECT_EQ(exec->RandomFloat(), expectedSecond);  // not reseeded by the runs
  EXPECT_NE(r1, expectedSecond);
}

// The seed is a value v of the process-wide generator in 0 .. 2147483646,
// shifted left by 15 and mixed with the constant K.
TEST(ExecutionLifecycle, EachExecutionIsSeededFromTheProcessGenerator) {
  TRunWorld w;
  for (int i = 0; i < 50; ++i) {
    auto exec = w.NewExec();
    // A second exclusive or with K undoes the mixing and leaves v shifted by 15. For v = 1 that is
    // 32768, so the low 15 bits, mask 0x7FFF, must be zero and the rest must lie in the range of
    // v.
    const uint64_t v = exec->RandomState ^ kRandomStateK;
    EXPECT_EQ(v & 0x7FFF, 0u);
    EXPECT_LE(v >> 15, 2147483646u);
    const double r = exec->RandomFloat();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

TEST(ExecutionLifecycle, RunWholeWithHandsOverTheParameters) {
  TRunWorld w;
  std::vector<Variant> seen;
  // The parameters are copied out during the run, as the script would see them, and checked after
  // it.
  w.Add(w.At(1, 1), [&](TzymExecution& e) { seen = static_cast<TzymProgramExecution&>(e).RunParameters; });
  Variant params[] = {Variant::Int(4), Variant::Str(UnicodeString(u"x"))};
  auto exec = w.Prog->RunWholeWith(std::span<const Variant>(params));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].ToInt64(), 4);
  EXPECT_EQ(seen[1].ToString(), u"x");
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);

  // A single value is handed over as a list of one element and replaces the two from the previous
  // run.
  w.Prog->RunWholeWith(Variant::Float(2.5));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].ToDouble(), 2.5);
}

// Virtual memory of the process in bytes (Linux).
int64_t VirtualSize() {
  std::ifstream statm("/proc/self/statm");
  // Stays 0 where the file cannot be read, and the caller then skips its check. The first number
  // in the file is the total size in pages, taken here as 4096 bytes each.
  int64_t pages = 0;
  statm >> pages;
  return pages * 4096;
}

TEST(ExecutionLifecycle, ManyExecutionsOneAfterAnotherLeaveNothingBehind) {
  TRunWorld w;
  w.Prog->ReserveGlobalCells(10);
  // The stored string gives each run a value that its execution has to release along with the
  // stack.
  w.Add(w.At(1, 1), [](TzymExecution& e) { e.Stack.StoreValue(3, Variant::Str(UnicodeString(u"cell"))); });
  w.Prog->RunWhole();  // warm up allocators
  int64_t before = VirtualSize();
  for (int i = 0; i < 2000; ++i) {
    auto exec = w.Prog->RunWhole();
    ASSERT_EQ(exec->Msgs().Count(), 0);
  }
  EXPECT_EQ(w.Prog->ExecutionCount(), 0);
  // Each execution reserves 2 GB of address space; a leak would be
  // terabytes.
  if (before > 0) {
    // The bound of 1 GB is half of one reservation, so even a single leaked stack would exceed it,
    // while ordinary growth of the heap stays below.
    EXPECT_LT(VirtualSize() - before, int64_t(1) << 30);
  }
}

TEST(ExecutionLifecycle, ExecutionsOfOneProgramRunAtTheSameTime) {
  TRunWorld w;
  const int32_t cell = w.Prog->ReserveGlobalCells(1);
  w.Prog->InitBlock->AddStatement(
      MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) { e.Stack.StoreValue(cell, Variant::Int(0)); }));
  w.Main().AddStatement(MakeRef<TTestStmt>(w.At(1, 1), [&](TzymExecution& e) {
    // The increments need no lock, although all executions share the program's nodes: the cell
    // lies in each execution's own stack. If they shared it, additions would get lost or mix, and
    // the printed number would not be 1000.
    for (int i = 0; i < 1000; ++i) e.Stack.IntCellRef(cell) += 1;
    Print(e, UnicodeString::FromInt(e.Stack.IntCellRef(cell)));
  }));
  std::vector<Ref<TzymProgramExecution>> alive;
  for (int i = 0; i < 8; ++i) alive.push_back(w.NewExec());
  EXPECT_EQ(w.Prog->ExecutionCount(), 8);
  std::vector<std::thread> threads;
  for (auto& e : alive) {
    // The thread gets a plain pointer, copied while the loop variable is valid. The list keeps the
    // executions alive until all threads have been joined.
    threads.emplace_back([exec = e.get()] {
      // The long time-out never expires here, but it makes up to eight executions register with
      // the guardian at the same time.
      for (int run = 0; run < 50; ++run) exec->RunWhole(60000);
    });
  }
  for (auto& t : threads) t.join();
  for (auto& e : alive) {
    EXPECT_EQ(e->Output()->ToString(), u"1000");
    EXPECT_EQ(e->Msgs().Count(), 0);
  }
  alive.clear();
  EXPECT_EQ(w.Prog->ExecutionCount(), 0);
}

// ---------------------------------------------------------------- releasing and closing

TEST(ExecutionLifecycle, ReleasingABegunExecutionFinishesItFirst) {
  for (bool stopped : {false, true}) {
    TRunWorld w;
    int finals = 0;
    w.Prog->FinalBlock = MakeRef<TBlockFinalExpr>(NullPos);
    w.Prog->FinalBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) {
      ++finals;
      // Script code may wrap the dying execution in a handle again.
      Ref<TzymExecution> again(&e);
    }));
    auto dbg = MakeRef<TRecordingDebugger>();
    auto exec = w.NewExec();
    exec->SetDebugger(dbg.get());
    exec->BeginProgram();
    if (stopped) exec->Stop();
    // Drops the only reference to a run that was begun but not finished. The release has to run
    // the final block and end the debugger session itself, for a stopped run as well as for a
    // running one.
    exec = nullptr;
    EXPECT_EQ(finals, 1) << stopped;
    EXPECT_EQ(dbg->Log, u"begin;end;") << stopped;
    EXPECT_EQ(w.Prog->ExecutionCount(), 0);
  }
}

// A final block that raises goes to FinishProgram's caller and leaves the
// run stopped, never running; finishing it again (or closing or releasing
// it) ends the run without running the final block a second time. The next
// run runs it again.
TEST(ExecutionLifecycle, AFailingFinalBlockRunsOncePerRun) {
  for (bool release : {false, true}) {
    TRunWorld w;
    int finals = 0;
    w.Prog->FinalBlock = MakeRef<TBlockFinalExpr>(NullPos);
    w.Prog->FinalBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution&) {
      ++finals;
      throw Exception(UnicodeString(u"final"));
    }));
    auto exec = w.NewExec();
    exec->BeginProgram();
    // The exception passes to the caller after the final block has been marked as run. That is
    // what keeps a second FinishProgram, or the release in the other case, from running it again.
    EXPECT_THROW(exec->FinishProgram(), Exception);
    EXPECT_EQ(exec->ProgramState(), psStopRequested);
    if (release) {
      exec = nullptr;
      EXPECT_EQ(finals, 1);
      continue;
    }
    exec->FinishProgram();
    EXPECT_EQ(exec->ProgramState(), psReadyToRun);
    EXPECT_EQ(finals, 1);
    // A new BeginProgram makes the final block due again, so the count rises from 1 to 2 and then
    // stays there through Close.
    exec->BeginProgram();
    EXPECT_THROW(exec->FinishProgram(), Exception);
    EXPECT_EQ(finals, 2);
    // Closing finishes the stopped run; a running one would refuse.
    EXPECT_NO_THROW(exec->Close());
    EXPECT_EQ(exec->ProgramState(), psReadyToRun);
    EXPECT_EQ(finals, 2);
  }
}

TEST(ExecutionLifecycle, ReleasingTheLastReferenceWhileRunningWaitsForTheRunToUnwind) {
  TRunWorld w;
  int finals = 0, after = 0;
  w.Prog->FinalBlock = MakeRef<TBlockFinalExpr>(NullPos);
  w.Prog->FinalBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution&) { ++finals; }));
  Ref<TzymProgramExecution> holder = w.NewExec();
  // The run is driven through a plain pointer because holder becomes null in the middle of it.
  // Between that moment and the return of RunBody the running call itself keeps the execution
  // alive; afterwards the pointer must not be used.
  TzymProgramExecution* raw = holder.get();
  // A host handler drops the host's only reference in the middle of the run.
  w.Add(w.At(1, 1), [&](TzymExecution&) { holder = nullptr; });
  w.Add(w.At(2, 1), [&](TzymExecution& e) {
    ++after;
    EXPECT_EQ(e.ProgramState(), psRunning);
  });
  raw->BeginProgram();
  raw->RunBody();  // the execution dies when this returns
  EXPECT_EQ(after, 1);
  // The delayed release finishes the run like any other release, so the final block runs once
  // although nobody calls FinishProgram.
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(w.Prog->ExecutionCount(), 0);
}

TEST(ExecutionLifecycle, CloseRefusesARunningExecutionAndFinishesAStoppedOne) {
  TRunWorld w;
  auto exec = w.NewExec();
  exec->Close();  // idle: nothing to do
  exec->BeginProgram();
  try {
    exec->Close();
    FAIL() << "no refusal";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Script is still running!");
  }
  EXPECT_EQ(exec->ProgramState(), psRunning);
  try {
    // The program refuses as long as an execution exists, whatever its state. That is why the
    // reference is dropped below before the program is closed.
    w.Prog->Close();
    FAIL() << "no refusal";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Script has 1 live executions!");
  }
  // A stop request is what makes Close accept the execution; Close then does the work of
  // FinishProgram.
  exec->Stop();
  exec->Close();
  EXPECT_EQ(exec->ProgramState(), psReadyToRun);
  exec = nullptr;
  w.Prog->Close();
}

// ---------------------------------------------------------------- program info

class TTestInfo final : public TzymProgramInfoBase {
 public:
  explicit TTestInfo(int* alive) : alive_(alive) { ++*alive_; }
  ~TTestInfo() override { --*alive_; }
  void Bind(TFuncSymbol* routine) override { Routine = routine; }
  // The start value is a marker that is never dereferenced. It differs from null, so a null seen
  // later proves that Bind was called with null and not left out.
  TFuncSymbol* Routine = reinterpret_cast<TFuncSymbol*>(1);

 private:
  int* alive_;
};

// Lies outside the test so that the factory lambda below needs no capture.
int gInfosAlive = 0;

TEST(ExecutionLifecycle, InfoExistsFromBeginToFinishAndCallInfoIsReused) {
  TRunWorld w;
  auto saved = RuntimeHooks().NewProgramInfo;
  // Installed before the execution is created and put back at the end, because the hook is shared
  // by the whole process.
  RuntimeHooks().NewProgramInfo = [](TzymExecution&) -> std::unique_ptr<TzymProgramInfoBase> {
    return std::make_unique<TTestInfo>(&gInfosAlive);
  };
  TzymProcedure* f = w.AddRoutine(u"F");
  {
    auto exec = w.NewExec();
    try {
      exec->Info();
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), u"Must call BeginProgram before accessing Info (zymExprs)");
    }
    exec->BeginProgram();
    auto* main = static_cast<TTestInfo*>(exec->Info());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Routine, nullptr);
    EXPECT_EQ(gInfosAlive, 1);

    // Borrowing hands over ownership of an info object bound to the routine, and ReturnCallInfo
    // takes it back as a spare. The next borrow gets the same object, bound anew, so repeated
    // calls need not create one each.
    auto call = exec->BorrowCallInfo(f->Routine());
    EXPECT_EQ(static_cast<TTestInfo*>(call.get())->Routine, f->Routine());
    TzymProgramInfoBase* first = call.get();
    exec->ReturnCallInfo(std::move(call));
    auto again = exec->BorrowCallInfo(nullptr);
    EXPECT_EQ(again.get(), first);  // the spare, not a new one
    exec->ReturnCallInfo(std::move(again));
    // The two are the main program's info and the one spare. A third would mean that the second
    // borrow had created a new object.
    EXPECT_EQ(gInfosAlive, 2);

    exec->RunBody();
    exec->FinishProgram();
    EXPECT_EQ(gInfosAlive, 1);  // the main info went, the spare stays
  }
  EXPECT_EQ(gInfosAlive, 0);
  RuntimeHooks().NewProgramInfo = saved;
}

}  // namespace
