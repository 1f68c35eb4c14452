// The loops: counting for with and without step, for-in over a string,
// while, repeat and the endless loop.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "zym/exec/flow_exprs.h"
#include "flow_test_nodes.h"

using namespace zym;
using namespace zym::testing;
using namespace zym::testing::flow;

namespace {

constexpr int64_t kMax = INT64_MAX;
constexpr int64_t kMin = INT64_MIN;

// The control variable lives either in a stack cell (addressed directly by
// the loop) or in a heap cell (reached through the node); both must behave
// the same.
struct TCounterKind {
  const char* name;
  bool onStack;
};
constexpr TCounterKind kCounterKinds[] = {{"stack", true}, {"heap", false}};

// The stack kind takes cell 0, so a test that needs further stack variables must pick other
// indexes. Loop bodies use the returned node to read and write the counter without knowing its
// kind.
Ref<TDataExpr> Counter(TFlowWorld& w, const TCounterKind& k) {
  if (k.onStack) return MakeRef<TStackIntVar>(w.Integer(), 0);
  return MakeRef<THeapIntVar>(w.Integer());
}

enum TForKind { kUp, kDown, kUpStep, kDownStep };

// The step is passed on only for the two step kinds; kUp and kDown ignore it, so table-driven
// tests can hand one over in each case. A step kind called without a step passes a null node to
// the loop.
Ref<TForExpr> For(TForKind kind, Ref<TDataExpr> var, Ref<TTypedExpr> from, Ref<TTypedExpr> to,
                  Ref<TProgramExpr> body, Ref<TTypedExpr> step = nullptr, int32_t line = 1) {
  switch (kind) {
    case kUp:
      return MakeRef<TForUpwardExpr>(Line(line), var, from, to, body);
    case kDown:
      return MakeRef<TForDownwardExpr>(Line(line), var, from, to, body);
    case kUpStep:
      return MakeRef<TForUpwardStepExpr>(Line(line), var, from, to, step, body);
    default:
      return MakeRef<TForDownwardStepExpr>(Line(line), var, from, to, step, body);
  }
}

// Each case checks the values seen by the body and the value left afterwards. For 1 to 10 step 3
// the body sees 1, 4, 7 and 10, and the variable ends at 13.
TEST(Loops, CountingBoundsAndTheFinalValue) {
  struct {
    TForKind kind;
    int64_t from, to, step;
    std::vector<int64_t> visited;
    int64_t after;
  } cases[] = {
      {kUp, 1, 0, 1, {}, 1},  // never runs: the variable holds the start
      {kUp, 1, 3, 1, {1, 2, 3}, 4},
      {kUp, 5, 5, 1, {5}, 6},
      {kDown, 3, 1, 1, {3, 2, 1}, 0},
      {kDown, 1, 3, 1, {}, 1},
      {kUpStep, 1, 10, 3, {1, 4, 7, 10}, 13},
      {kUpStep, 1, 9, 3, {1, 4, 7}, 10},
      {kDownStep, 10, 1, 2, {10, 8, 6, 4, 2}, 0},
      {kDownStep, 0, 5, 2, {}, 0},
      // At the ends of the Integer range the loop ends and the variable
      // keeps the last value instead of stepping out of range.
      {kUp, kMax - 2, kMax, 1, {kMax - 2, kMax - 1, kMax}, kMax},
      {kUp, kMax, kMax, 1, {kMax}, kMax},
      {kDown, kMin + 1, kMin, 1, {kMin + 1, kMin}, kMin},
      {kUpStep, kMax - 5, kMax, 4, {kMax - 5, kMax - 1}, kMax - 1},
      {kDownStep, kMin + 5, kMin, 5, {kMin + 5, kMin}, kMin},
      {kUpStep, 0, kMax, kMax, {0, kMax}, kMax},
  };
  for (const TCounterKind& k : kCounterKinds) {
    for (auto& c : cases) {
      TFlowWorld w;
      auto var = Counter(w, k);
      std::vector<int64_t> seen;
      auto body = TFlowWorld::Stmt(2, [&](TzymExecution& e) {
        seen.push_back(var->EvaluateInteger(e));
        // The longest case visits five values, so the cap only trips when a loop fails to end, for
        // example by wrapping round at the top of the range. Without it such a fault would hang
        // the test.
        if (seen.size() > 100) throw std::runtime_error("runaway loop");
      });
      auto loop = For(c.kind, var, w.Int(c.from), w.Int(c.to), body, w.Int(c.step));
      loop->Execute(*w.Exec);
      EXPECT_EQ(seen, c.visited) << k.name << " " << c.from << ".." << c.to;
      // From kMax - 5 step 4 the value after kMax - 1 would be kMax + 3, which does not fit, so
      // the variable must still hold kMax - 1.
      EXPECT_EQ(var->EvaluateInteger(*w.Exec), c.after) << k.name << " " << c.from << ".." << c.to;
      EXPECT_EQ(w.Exec->FlowStatus, fsNone);
    }
  }
}

TEST(Loops, TheEndIsEvaluatedOnceAndTheVariableIsReadBack) {
  for (const TCounterKind& k : kCounterKinds) {
    // for i := 1 to n do n := 0;
    TFlowWorld w;
    w.Exec->Stack.Cell(5).SetInt(4);
    auto n = MakeRef<TStackIntVar>(w.Integer(), 5);
    auto var = Counter(w, k);
    int runs = 0;
    auto body = TFlowWorld::Stmt(2, [&](TzymExecution& e) {
      ++runs;
      n->AssignInteger(e, 0);
    });
    // The body sets n to 0 in its first run, so reading the end again at each step would give one
    // run instead of four.
    For(kUp, var, w.Int(1), n, body)->Execute(*w.Exec);
    EXPECT_EQ(runs, 4) << k.name;

    // for i := 1 to 10 do if i = 2 then i := 7;
    std::vector<int64_t> seen;
    auto jump = TFlowWorld::Stmt(2, [&](TzymExecution& e) {
      seen.push_back(var->EvaluateInteger(e));
      if (seen.back() == 2) var->AssignInteger(e, 7);
    });
    For(kUp, var, w.Int(1), w.Int(10), jump)->Execute(*w.Exec);
    // The second run writes 7 over the counter and the loop steps from that to 8; a private count
    // kept by the loop would have gone on with 3.
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 8, 9, 10})) << k.name;
    EXPECT_EQ(var->EvaluateInteger(*w.Exec), 11);
  }
}

TEST(Loops, HeapCounterGoesThroughTheNodeEveryStep) {
  TFlowWorld w;
  auto var = MakeRef<THeapIntVar>(w.Integer());
  For(kUp, var, w.Int(1), w.Int(3), MakeRef<TNullExpr>(NullPos))->Execute(*w.Exec);
  EXPECT_EQ(var->writes, 4) << "the start and three steps";
}

// Break and exit leave the counter at 3 since no step follows, while continue still steps and ends
// at 6. The loop turns fsBreak and fsContinue back into fsNone, but leaves fsExit set for whatever
// encloses it.
TEST(Loops, JumpsInsideCountingLoops) {
  // for i := 1 to 5 do begin log(i); if i = 3 then <jump>; log('.') end
  struct {
    TFlowStatus jump;
    const char* log;
    int64_t after;
    TFlowStatus left;
  } cases[] = {
      {fsBreak, "1.2.3", 3, fsNone},
      {fsContinue, "1.2.34.5.", 6, fsNone},
      {fsExit, "1.2.3", 3, fsExit},
  };
  for (const TCounterKind& k : kCounterKinds) {
    for (TForKind kind : {kUp, kUpStep}) {
      for (auto& c : cases) {
        TFlowWorld w;
        auto var = Counter(w, k);
        auto body = TFlowWorld::Block({
            TFlowWorld::Stmt(2,
                             [&](TzymExecution& e) {
                               int64_t i = var->EvaluateInteger(e);
                               w.log += char('0' + i);
                               // The dot after 3 is missing in all three logs because the block
                               // runs no further statement once a jump is set.
                               if (i == 3) e.FlowStatus = c.jump;
                             }),
            w.Log("."),
        });
        For(kind, var, w.Int(1), w.Int(5), body, w.Int(1))->Execute(*w.Exec);
        EXPECT_EQ(w.log, c.log) << k.name;
        EXPECT_EQ(var->EvaluateInteger(*w.Exec), c.after) << k.name;
        EXPECT_EQ(w.Exec->FlowStatus, c.left) << k.name;
      }
    }
  }
}

TEST(Loops, StepMustBeStrictlyPositive) {
  for (TForKind kind : {kUpStep, kDownStep}) {
    for (int64_t step : {int64_t(0), int64_t(-2), kMin}) {
      TFlowWorld w;
      auto var = MakeRef<TStackIntVar>(w.Integer(), 0);
      int runs = 0;
      auto body = TFlowWorld::Stmt(2, [&](TzymExecution&) { ++runs; });
      auto stepExpr = MakeRef<TValueExpr>(w.Integer(), Variant::Int(step), false);
      try {
        For(kind, var, w.Int(1), w.Int(10), body, stepExpr, 6)->Execute(*w.Exec);
        ADD_FAILURE() << "no error for step " << step;
      } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message().ToUtf8(), "FOR loop STEP should be strictly positive: " + std::to_string(step));
        EXPECT_EQ(e.Pos.Line, 6) << "at the loop";
      }
      EXPECT_EQ(runs, 0);
      EXPECT_EQ(var->EvaluateInteger(*w.Exec), 1) << "the start was stored before the step was read";
      EXPECT_EQ(stepExpr->evaluations, 1);
    }
  }
}

TEST(Loops, StepHookRunsBeforeEachBody) {
  // A stop requested in the third run surfaces before the fourth.
  TFlowWorld w;
  auto var = MakeRef<TStackIntVar>(w.Integer(), 0);
  int runs = 0;
  auto body = TFlowWorld::Stmt(9, [&](TzymExecution& e) {
    // The stop is only a request: the third run completes, the loop steps the counter to 4, and
    // the exception comes at the step hook ahead of the fourth run.
    if (++runs == 3) e.Stop();
  });
  try {
    For(kUp, var, w.Int(1), w.Int(kMax), body)->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptStopped& e) {
    EXPECT_EQ(e.Pos.Line, 9);
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(var->EvaluateInteger(*w.Exec), 4);
}

// ---------------------------------------------------------------- for-in over a string

TEST(Loops, StringLoopsVisitCodePoints) {
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0xDC00, u'b', 0xD800, u'c', 0xDBFF};
  // The length is given because the array has no terminating zero. It counts 8 code units, of
  // which the pair forms one code point and the lone low surrogate is dropped, leaving six visits.
  UnicodeString s(text, 8);
  // 'a', the pair U+1F600, a lone low surrogate (skipped), 'b', a high
  // surrogate without its low half, 'c', and a high surrogate at the end.
  const std::vector<int64_t> codes = {97, 0x1F600, 98, 0xD800, 99, 0xDBFF};
  const std::vector<std::u16string> chars = {u"a", {0xD83D, 0xDE00}, u"b", {0xD800}, u"c", {0xDBFF}};

  TFlowWorld w;
  auto str = MakeRef<TValueExpr>(w.String(), Variant::Str(s), false);
  auto code = MakeRef<TStackIntVar>(w.Integer(), 1);
  std::vector<int64_t> seenCodes;
  auto codeBody =
      TFlowWorld::Stmt(1, [&](TzymExecution& e) { seenCodes.push_back(code->EvaluateInteger(e)); });
  MakeRef<TForCharCodeInStrExpr>(NullPos, code, str, codeBody)->Execute(*w.Exec);
  EXPECT_EQ(seenCodes, codes);

  auto ch = MakeRef<TStackStrVar>(w.String(), 2);
  std::vector<std::u16string> seenChars;
  // The body reads cell 2 directly, so this index must match the one given to the loop variable.
  auto charBody =
      TFlowWorld::Stmt(1, [&](TzymExecution& e) { seenChars.emplace_back(e.Stack.Cell(2).StringView()); });
  MakeRef<TForCharInStrExpr>(NullPos, ch, str, charBody)->Execute(*w.Exec);
  EXPECT_EQ(seenChars, chars);
  EXPECT_EQ(str->evaluations, 2) << "once per loop";
}

TEST(Loops, StringLoopJumpsAndChangesToTheSource) {
  // for c in s do begin s := ''; if c = 'c' then break; if c = 'a' then continue; log(c) end
  TFlowWorld w;
  w.Exec->Stack.Cell(3).SetString(UnicodeString(u"abcd"));
  auto src = MakeRef<TLambdaExpr>(w.String(), [](TzymExecution& e) { return e.Stack.Cell(3); });
  auto code = MakeRef<TStackIntVar>(w.Integer(), 1);
  auto body = TFlowWorld::Stmt(1, [&](TzymExecution& e) {
    // From the first run on the source is empty, so a loop that read it again would end after 'a'.
    e.Stack.Cell(3).SetString(UnicodeString());
    int64_t c = code->EvaluateInteger(e);
    if (c == 'c')
      e.FlowStatus = fsBreak;
    else if (c == 'a')
      e.FlowStatus = fsContinue;
    else
      w.log += char(c);
  });
  MakeRef<TForCharCodeInStrExpr>(NullPos, code, src, body)->Execute(*w.Exec);
  EXPECT_EQ(w.log, "b") << "the string was evaluated once, before the body emptied it";
  EXPECT_EQ(code->EvaluateInteger(*w.Exec), 'c');
  EXPECT_EQ(w.Exec->FlowStatus, fsNone);
}

// ---------------------------------------------------------------- while, repeat, endless

// "c < limit" (or "c >= limit") over stack cell 0, counting its tests.
Ref<TTypedExpr> Less(TFlowWorld& w, int64_t limit, int* tests, bool orEqual = false) {
  return MakeRef<TLambdaExpr>(w.Boolean(), [=](TzymExecution& e) {
    ++*tests;
    int64_t v = e.Stack.Cell(0).ToInt64();
    return Variant::Bool(orEqual ? v >= limit : v < limit);
  });
}

// Adds one to cell 0 and logs the new value as a single digit, so the count has to stay below 10.
// The world is captured by reference and must outlive the statement.
Ref<TProgramExpr> Increment(TFlowWorld& w, int32_t line = 1) {
  return TFlowWorld::Stmt(line, [&w](TzymExecution& e) {
    Variant& c = e.Stack.Cell(0);
    c.SetInt(c.ToInt64() + 1);
    w.log += char('0' + c.AsInt());
  });
}

TEST(Loops, WhileTestsBeforeAndRepeatAfterTheBody) {
  for (int64_t start : {0, 5}) {
    TFlowWorld w;
    int tests = 0;
    w.Exec->Stack.Cell(0).SetInt(start);
    MakeRef<TWhileExpr>(NullPos, Less(w, 3, &tests), Increment(w))->Execute(*w.Exec);
    EXPECT_EQ(w.log, start == 0 ? "123" : "");
    // From 0 the condition is tested at 0, 1, 2 and 3, the last test failing; from 5 the first
    // test already fails.
    EXPECT_EQ(tests, start == 0 ? 4 : 1);

    // repeat inc until c >= 3: the body runs at least once.
    w.log.clear();
    // Both loops share the log, the test counter and cell 0, so each is reset before the second
    // loop.
    tests = 0;
    w.Exec->Stack.Cell(0).SetInt(start);
    MakeRef<TRepeatExpr>(NullPos, Less(w, 3, &tests, true), Increment(w))->Execute(*w.Exec);
    EXPECT_EQ(w.log, start == 0 ? "123" : "6");
    EXPECT_EQ(tests, start == 0 ? 3 : 1);
  }
}

TEST(Loops, BreakContinueAndExitInConditionLoops) {
  // body: inc; if c = 2 then <jump>; log('.')  -- condition c < 4 (while),
  // c >= 4 (repeat), none (endless, which also breaks at c = 5).
  struct {
    TFlowStatus jump;
    const char* whileLog;
    const char* endlessLog;
    TFlowStatus left;
  } cases[] = {
      {fsBreak, "1.2", "1.2", fsNone},
      {fsContinue, "1.23.4.", "1.23.4.5", fsNone},
      {fsExit, "1.2", "1.2", fsExit},
  };
  for (auto& c : cases) {
    for (int form = 0; form < 3; ++form) {
      TFlowWorld w;
      int tests = 0;
      w.Exec->Stack.Cell(0).SetInt(0);
      auto body = TFlowWorld::Block({
          Increment(w),
          TFlowWorld::Stmt(1,
                           [&](TzymExecution& e) {
                             int64_t v = e.Stack.Cell(0).AsInt();
                             if (v == 2) e.FlowStatus = c.jump;
                             // The endless form has no condition, so with continue it would not
                             // end without this break. Its log then closes with a 5 that has no
                             // dot.
                             if (form == 2 && v == 5) e.FlowStatus = fsBreak;
                           }),
          w.Log("."),
      });
      Ref<TLoopExpr> loop;
      if (form == 0) loop = MakeRef<TWhileExpr>(NullPos, Less(w, 4, &tests), body);
      // Continue in a repeat goes on to the condition: after the jump at 2 the test 2 >= 4 fails
      // and the body runs again. That gives the same log as the while form.
      if (form == 1) loop = MakeRef<TRepeatExpr>(NullPos, Less(w, 4, &tests, true), body);
      if (form == 2) loop = MakeRef<TLoopExpr>(NullPos, nullptr, body);
      loop->Execute(*w.Exec);
      EXPECT_EQ(w.log, form == 2 ? c.endlessLog : c.whileLog) << "form " << form;
      EXPECT_EQ(w.Exec->FlowStatus, c.left) << "form " << form;
    }
  }
}

TEST(Loops, RepeatStepsBeforeItsCondition) {
  TFlowWorld w;
  int tests = 0;
  auto body = TFlowWorld::Stmt(3, [](TzymExecution& e) { e.Stop(); });
  auto loop = MakeRef<TRepeatExpr>(Line(8), Less(w, 0, &tests, true), body);
  try {
    loop->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptStopped& e) {
    EXPECT_EQ(e.Pos.Line, 8) << "the repeat node itself";
  }
  EXPECT_EQ(tests, 0);
}

// A while with a true condition and a repeat with a false one both become the endless loop, and a
// while with a false condition becomes an empty statement. A repeat with a true condition stays as
// it is, since its body still has to run once.
TEST(Loops, ConstantConditionsFold) {
  TFlowWorld w;
  auto body = w.Log("x");
  struct {
    bool repeat, cond;
    const char16_t* cls;  // null: the node itself
  } cases[] = {
      {false, true, u"TLoopExpr"},
      {false, false, u"TNullExpr"},
      {true, true, nullptr},
      {true, false, u"TLoopExpr"},
  };
  for (auto& c : cases) {
    Ref<TLoopExpr> loop = c.repeat ? Ref<TLoopExpr>(MakeRef<TRepeatExpr>(Line(4), w.Bool(c.cond), body))
                                   : Ref<TLoopExpr>(MakeRef<TWhileExpr>(Line(4), w.Bool(c.cond), body));
    Ref<TProgramExpr> kept = loop->Simplify(w.Prog(), *w.Exec);
    if (!c.cls) {
      EXPECT_EQ(kept.get(), loop.get());
      continue;
    }
    EXPECT_EQ(UnicodeString(kept->ClassName()), UnicodeString(c.cls));
    EXPECT_EQ(kept->Position().Line, 4);
    if (IsExactly<TLoopExpr>(*kept)) {
      EXPECT_EQ(static_cast<TLoopExpr*>(kept.get())->LoopExpr.get(), body.get());
    }
  }
  // The condition is false here too, but it is created with false as the second argument and the
  // loop is kept; the value alone does not decide the folding.
  auto varying = MakeRef<TWhileExpr>(NullPos, w.Bool(false, false), body);
  EXPECT_EQ(varying->Simplify(w.Prog(), *w.Exec).get(), varying.get());
}

}  // namespace
