// raise, re-raise, try ... except with on handlers, try ... finally, the
// handled-exceptions stack with its depth limit, and the wrapping of
// engine and host failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "zym/exec/flow_exprs.h"
#include "flow_test_nodes.h"

using namespace zym;
using namespace zym::testing;
using namespace zym::testing::flow;

namespace {

// Builds small statement trees by hand, executes them and checks which parts ran, what escaped and
// what state is left behind. Failures travel as C++ exceptions, while exit, break and continue
// travel as a flow status on the execution, and the tests cover where the two meet. Handlers
// append letters to a log, so one string shows both the choice and the order of parts. The count
// of handled exceptions must rise while a handler or an exceptional finally part runs and be back
// at zero afterwards, however the node was left.
Ref<TExceptExpr> Except(Ref<TProgramExpr> body, Ref<TProgramExpr> handler) {
  return MakeRef<TExceptExpr>(NullPos, std::move(body), std::move(handler));
}

Ref<TFinallyExpr> Finally(Ref<TProgramExpr> body, Ref<TProgramExpr> finalPart) {
  return MakeRef<TFinallyExpr>(NullPos, std::move(body), std::move(finalPart));
}

// The handler variable is placed at this offset and the tests read the same stack cell, so both
// sides must use this constant.
constexpr int32_t kVarCell = 7;

// on E: cls do handler, with E in stack cell kVarCell.
Ref<TExceptDoExpr> On(TClassSymbol* cls, Ref<TProgramExpr> handler) {
  auto var = MakeRef<TDataSymbol>(UnicodeString(u"E"), cls);
  var->SetFrameOffset(kVarCell);
  return MakeRef<TExceptDoExpr>(NullPos, var, std::move(handler));
}

// Makes a statement of a function that throws, for failures other than a raised script object.
Ref<TProgramExpr> Throw(std::function<void(TzymExecution&)> f) { return TFlowWorld::Stmt(2, std::move(f)); }

TEST(ExceptionFlow, RaiseIsCaughtWithItsObject) {
  struct {
    const char16_t* message;
    // The text after the colon is the object's message; when that is empty, the colon is dropped
    // too.
    const char* text;
  } cases[] = {{u"x", "User defined exception: x"}, {u"", "User defined exception"}};
  for (auto& c : cases) {
    TFlowWorld w;
    auto obj = w.NewObj(w.EMine.get(), c.message);
    TRefCountedObject* seen = nullptr;
    auto handler = TFlowWorld::Stmt(3, [&](TzymExecution& e) {
      // The current object is available while the handler runs and gone once it ends, so it has to
      // be noted here.
      seen = CurrentExceptObject(e);
      EXPECT_EQ(w.Handled().Count(), 1);
    });
    Except(w.Raise(obj, 5), handler)->Execute(*w.Exec);
    EXPECT_EQ(seen, obj.get());
    EXPECT_EQ(w.Handled().Count(), 0);
    EXPECT_EQ(CurrentExceptObject(*w.Exec), nullptr);
    EXPECT_EQ(w.Exec->FailurePoint(), nullptr) << "a handled exception forgets its place";
    EXPECT_EQ(w.Hooks().created, 0) << "a script exception keeps its own object";

    try {
      // The same object is raised once more without a handler around it, which shows the C++
      // exception that leaves the node.
      w.Raise(obj, 5)->Execute(*w.Exec);
      FAIL();
    } catch (const EScriptException& e) {
      EXPECT_EQ(e.Message().ToUtf8(), c.text);
      EXPECT_EQ(e.ExceptObj.get(), obj.get());
      EXPECT_EQ(e.Pos.Line, 5);
    }
  }
}

TEST(ExceptionFlow, RaisingNilIsAnError) {
  TFlowWorld w;
  try {
    // No object means nothing to raise, so the failure is reported as a script error at the
    // position of the raise.
    w.Raise(nullptr, 4)->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), u"Object not instantiated");
    EXPECT_EQ(e.Pos.Line, 4);
  }
}

TEST(ExceptionFlow, OnHandlersPickTheFirstCompatibleClass) {
  // try raise <class> except on EOther do O; on EMine do M; on Exception do X [else L] end
  struct {
    // Each case runs in a fresh world, so the table names the class by member pointer and the loop
    // resolves it against the current world.
    Ref<TClassSymbol> TFlowWorld::*raised;
    bool withElse, withCatchAll;
    const char* log;
    bool goesOn;
  } cases[] = {
      {&TFlowWorld::EMine, false, true, "M", false},
      {&TFlowWorld::EMineChild, false, true, "M", false},  // an ancestor matches
      {&TFlowWorld::EOther, false, true, "O", false},
      {&TFlowWorld::EVarn, false, true, "X", false},
      {&TFlowWorld::EVarn, true, false, "L", false},
      {&TFlowWorld::EVarn, false, false, "", true},  // no match, no else
  };
  for (auto& c : cases) {
    TFlowWorld w;
    auto obj = w.NewObj((w.*c.raised).get(), u"m");
    auto node = Except(w.Raise(obj), nullptr);
    auto record = [&](const char* tag) {
      // The tag is captured by value because the statement runs after this helper has returned.
      return TFlowWorld::Stmt(3, [&w, tag, &obj](TzymExecution& e) {
        EXPECT_EQ(e.Stack.Cell(kVarCell).AsObject(), obj.get()) << "the variable holds the object";
        w.log += tag;
      });
    };
    // Handlers are tried in the order they are added. EMineChild also fits Exception, but EMine
    // comes earlier and gets it.
    node->AddDoExpr(On(w.EOther.get(), record("O")));
    node->AddDoExpr(On(w.EMine.get(), record("M")));
    // The root class takes whatever the earlier handlers leave, so it is left out in the cases
    // that test the else part or no match.
    if (c.withCatchAll) node->AddDoExpr(On(w.Exception.get(), record("X")));
    if (c.withElse) node->ElseExpr = w.Log("L");
    bool wentOn = false;
    try {
      node->Execute(*w.Exec);
    } catch (const EScriptException& e) {
      wentOn = true;
      EXPECT_EQ(e.ExceptObj.get(), obj.get());
    }
    EXPECT_EQ(w.log, c.log);
    EXPECT_EQ(wentOn, c.goesOn);
    // This has to hold in the unmatched cases as well, so no object stays behind in the stack
    // cell.
    EXPECT_EQ(w.Exec->Stack.Cell(kVarCell).AsObject(), nullptr) << "cleared after the handler";
    EXPECT_EQ(w.Handled().Count(), 0);
  }
}

TEST(ExceptionFlow, ReraiseLetsTheCaughtExceptionGoOnUnchanged) {
  // The handler, an on handler or the else part says raise; the exception
  // that leaves is the caught one, not the re-raise.
  auto inFlight = [](TFlowWorld& w, int kind) -> Ref<TProgramExpr> {
    // The three kinds are a script object, a run-time library error and a host exception. Each
    // must leave with its own C++ type, even though the handler may have seen a wrapper object.
    switch (kind) {
      case 0:
        return w.Raise(w.NewObj(w.EMine.get(), u"mine"), 6);
      case 1:
        return Throw([](TzymExecution&) { throw EConvertError(UnicodeString(u"bad number")); });
      default:
        return Throw([](TzymExecution&) { throw std::runtime_error("host"); });
    }
  };
  for (int kind = 0; kind < 3; ++kind) {
    // The re-raise sits in the plain handler for 0, in an on handler for 1 and in the else part
    // for 2.
    for (int where = 0; where < 3; ++where) {
      TFlowWorld w;
      auto node =
          Except(inFlight(w, kind),
                 where == 0 ? TFlowWorld::Block({w.Log("h"), MakeRef<TReraiseExpr>(NullPos)}) : nullptr);
      if (where == 1)
        node->AddDoExpr(
            On(w.Exception.get(), TFlowWorld::Block({w.Log("h"), MakeRef<TReraiseExpr>(NullPos)})));
      if (where == 2) {
        // EOther fits none of the three failures, so the search passes it and reaches the else
        // part.
        node->AddDoExpr(On(w.EOther.get(), w.Log("wrong")));
        node->ElseExpr = TFlowWorld::Block({w.Log("h"), MakeRef<TReraiseExpr>(NullPos)});
      }
      try {
        node->Execute(*w.Exec);
        ADD_FAILURE() << "nothing went on";
      } catch (const EScriptException& e) {
        // Each catch clause checks the kind, so an exception that leaves with the wrong type fails
        // even though it was caught.
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(e.Message(), u"User defined exception: mine");
        EXPECT_EQ(e.Pos.Line, 6);
      } catch (const EConvertError& e) {
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(e.Message(), u"bad number");
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(kind, 2);
        EXPECT_STREQ(e.what(), "host");
      } catch (const EReraise&) {
        ADD_FAILURE() << "the re-raise itself escaped";
      }
      // A single letter shows that the handler ran once and that the decoy handler did not run.
      EXPECT_EQ(w.log, "h") << kind << "/" << where;
      EXPECT_EQ(w.Handled().Count(), 0);
    }
  }
}

TEST(ExceptionFlow, ReraiseInsideATryOfTheHandlerRaisesTheCaughtException) {
  // except
  //   try raise; except on E: EMine do <catch the first object> end;
  //   try raise; finally <log> end;
  // end;
  // The inner parts see the handled exception itself, never a re-raise
  // wrapped as a failure of its own.
  TFlowWorld w;
  auto first = w.NewObj(w.EMine.get(), u"first");
  TRefCountedObject* seenInInner = nullptr;
  // The protected part of this inner try is itself a re-raise, so what its on handler meets must
  // be the outer exception.
  auto inner = Except(MakeRef<TReraiseExpr>(NullPos), nullptr);
  inner->AddDoExpr(On(w.EMine.get(), TFlowWorld::Stmt(3, [&](TzymExecution& e) {
                        seenInInner = CurrentExceptObject(e);
                        w.log += "inner;";
                      })));
  // After the inner try has dealt with the exception, the outer one is still being handled, so the
  // second re-raise in the block finds it again.
  auto node = Except(w.Raise(first, 4),
                     TFlowWorld::Block({inner, Finally(MakeRef<TReraiseExpr>(NullPos), w.Log("finally;"))}));
  try {
    node->Execute(*w.Exec);
    ADD_FAILURE() << "the re-raise in the finally part should leave";
  } catch (const EScriptException& e) {
    EXPECT_EQ(e.ExceptObj.get(), first.get());
    EXPECT_EQ(e.Pos.Line, 4) << "the caught exception goes on unchanged";
  } catch (const EReraise&) {
    ADD_FAILURE() << "the re-raise itself escaped";
  }
  EXPECT_EQ(seenInInner, first.get());
  EXPECT_EQ(w.log, "inner;finally;");
  EXPECT_EQ(w.Handled().Count(), 0);
}

TEST(ExceptionFlow, FailurePointOfAnExceptionRaisedInAHandlerIsTheHandlers) {
  // The statement that failed in the protected part is no longer the
  // failure point once a handler raises an exception of its own; when the
  // caught exception goes on unchanged, its failure point does too.
  struct Case {
    bool reraise;
    // The line expected at the failure point: 9 is the handler's own raise, 4 the statement in the
    // protected part.
    int32_t failureLine;
  };
  // Blocks with tables record the statement that failed.
  auto tableBlock = [](std::initializer_list<Ref<TProgramExpr>> stmts) {
    auto b = MakeRef<TBlockExpr>(NullPos, nullptr);
    for (auto& s : stmts) b->AddStatement(s);
    return b;
  };
  for (const Case c : {Case{false, 9}, Case{true, 4}}) {
    TFlowWorld w;
    auto failing = tableBlock({w.Raise(w.NewObj(w.EMine.get(), u"first"), 4)});
    Ref<TProgramExpr> handler = c.reraise ? tableBlock({w.Log("h", 9), MakeRef<TReraiseExpr>(Line(9))})
                                          : tableBlock({w.Raise(w.NewObj(w.EOther.get(), u"second"), 9)});
    // The outer block also sees the exception pass through, and it must not record its own
    // statement over the deeper failure point.
    auto outer = tableBlock({Except(failing, handler)});
    EXPECT_THROW(outer->Execute(*w.Exec), EScriptException);
    ASSERT_NE(w.Exec->FailurePoint(), nullptr);
    EXPECT_EQ(w.Exec->FailurePoint()->Position().Line, c.failureLine) << c.reraise;
  }
}

TEST(ExceptionFlow, AnExceptionRaisedInAHandlerReplacesTheCaughtOne) {
  TFlowWorld w;
  auto first = w.NewObj(w.EMine.get(), u"first");
  auto second = w.NewObj(w.EOther.get(), u"second");
  // The second raise runs while the first exception is still being handled, so the handler is left
  // by an exception and not by its normal end.
  auto node = Except(w.Raise(first), w.Raise(second));
  try {
    node->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptException& e) {
    EXPECT_EQ(e.ExceptObj.get(), second.get());
  }
  EXPECT_EQ(w.Handled().Count(), 0) << "the handler state is left on the way out";
}

// ---------------------------------------------------------------- finally

TEST(ExceptionFlow, FinallyRunsHoweverTheProtectedPartEnds) {
  struct {
    const char* name;
    std::function<void(TzymExecution&)> body;
    // The flow status expected once the whole node has finished, not the one seen in the finally
    // part.
    TFlowStatus after;
    bool raises;
  } cases[] = {
      {"normal", [](TzymExecution&) {}, fsNone, false},
      {"exit", [](TzymExecution& e) { e.FlowStatus = fsExit; }, fsExit, false},
      {"break", [](TzymExecution& e) { e.FlowStatus = fsBreak; }, fsBreak, false},
      {"continue", [](TzymExecution& e) { e.FlowStatus = fsContinue; }, fsContinue, false},
      {"error", [](TzymExecution&) { throw EConvertError(UnicodeString(u"bad")); }, fsNone, true},
  };
  for (auto& c : cases) {
    TFlowWorld w;
    // Starts as a value that the checks below reject, so a finally part that never ran cannot
    // pass; the -1 on the next line does the same.
    TFlowStatus seenInFinally = fsContinue;
    int handledInFinally = -1;
    auto finalPart = TFlowWorld::Stmt(3, [&](TzymExecution& e) {
      seenInFinally = e.FlowStatus;
      handledInFinally = w.Handled().Count();
      w.log += "f";
    });
    auto node = Finally(TFlowWorld::Stmt(2, c.body), finalPart);
    bool raised = false;
    try {
      node->Execute(*w.Exec);
    } catch (const EConvertError&) {
      raised = true;
    }
    EXPECT_EQ(w.log, "f") << c.name;
    EXPECT_EQ(raised, c.raises) << c.name;
    EXPECT_EQ(seenInFinally, fsNone) << c.name << ": the finally part runs from fsNone";
    // The jump is set aside while the finally part runs and put back afterwards; without that, the
    // exit, break or continue would be lost.
    EXPECT_EQ(w.Exec->FlowStatus, c.after) << c.name << ": the jump takes effect after the finally part";
    // An exception in flight counts as handled during the finally part, whereas a jump or a normal
    // end adds nothing.
    EXPECT_EQ(handledInFinally, c.raises ? 1 : 0) << c.name;
    EXPECT_EQ(w.Handled().Count(), 0) << c.name;
  }
}

TEST(ExceptionFlow, FinallyPartThatRaisesReplacesTheExceptionInFlight) {
  TFlowWorld w;
  auto inFlight = w.NewObj(w.EMine.get(), u"a");
  auto replacing = w.NewObj(w.EOther.get(), u"b");
  TRefCountedObject* seen = nullptr;
  // The first statement notes the current object before the second raises, which shows that the
  // finally part could still see the exception it replaces.
  auto finalPart = TFlowWorld::Block({
      TFlowWorld::Stmt(1, [&](TzymExecution& e) { seen = CurrentExceptObject(e); }),
      w.Raise(replacing),
  });
  try {
    Finally(w.Raise(inFlight), finalPart)->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptException& e) {
    EXPECT_EQ(e.ExceptObj.get(), replacing.get());
  }
  EXPECT_EQ(seen, inFlight.get());
  EXPECT_EQ(w.Handled().Count(), 0);
}

TEST(ExceptionFlow, JumpsThroughNestedTryBlocks) {
  // procedure P: try try exit finally log a end; log x finally log b end; log y
  // P; log c -- the exit leaves only P, through both finally parts.
  TFlowWorld w;
  // The exit skips x and y, but both finally parts run on the way out. The call of P then absorbs
  // it, so c is logged as usual.
  auto inner = Finally(MakeRef<TExitExpr>(NullPos), w.Log("a"));
  auto outer = Finally(TFlowWorld::Block({inner, w.Log("x")}), w.Log("b"));
  auto routine = MakeRef<TCallStmt>(NullPos, UnicodeString(u"P"), TFlowWorld::Block({outer, w.Log("y")}));
  TFlowWorld::Block({routine, w.Log("c")})->Execute(*w.Exec);
  EXPECT_EQ(w.log, "abc");
  EXPECT_EQ(w.Exec->FlowStatus, fsNone);

  // for i := 1 to 5 do try try if i = 2 then break; log i except log e end finally log f end
  w.log.clear();
  auto var = MakeRef<TStackIntVar>(w.Integer(), 0);
  // With i = 1 the log gets i and f. With i = 2 the break skips the i, the finally part adds its
  // f, and the loop ends, giving "iff". A break is no exception, so e never appears.
  auto body = Finally(Except(TFlowWorld::Block({
                                 TFlowWorld::Stmt(1,
                                                  [&](TzymExecution& e) {
                                                    if (var->EvaluateInteger(e) == 2) e.FlowStatus = fsBreak;
                                                  }),
                                 w.Log("i"),
                             }),
                             w.Log("e")),
                      w.Log("f"));
  MakeRef<TForUpwardExpr>(NullPos, var, w.Int(1), w.Int(5), body)->Execute(*w.Exec);
  EXPECT_EQ(w.log, "iff");
  // The break leaves the loop variable at the value it had, without a further step.
  EXPECT_EQ(var->EvaluateInteger(*w.Exec), 2);
  EXPECT_EQ(w.Exec->FlowStatus, fsNone);

  // A break in an except handler inside a loop, and a re-raise through a
  // finally part: try try raise except log h; raise end finally log f end
  w.log.clear();
  auto loop =
      MakeRef<TLoopExpr>(NullPos, nullptr, Except(w.Raise(w.NewObj(w.EMine.get(), u"m")), w.Jump(fsBreak)));
  loop->Execute(*w.Exec);
  // The break was set inside an except handler, so the except node had to pass it on; fsNone shows
  // that the loop used it up.
  EXPECT_EQ(w.Exec->FlowStatus, fsNone);
  auto obj = w.NewObj(w.EMine.get(), u"m");
  auto reraised = Finally(
      Except(w.Raise(obj), TFlowWorld::Block({w.Log("h"), MakeRef<TReraiseExpr>(NullPos)})), w.Log("f"));
  try {
    reraised->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptException& e) {
    EXPECT_EQ(e.ExceptObj.get(), obj.get());
  }
  // The handler logs before it re-raises, and the finally part runs as the exception passes
  // through.
  EXPECT_EQ(w.log, "hf");
  EXPECT_EQ(w.Handled().Count(), 0);
}

// ---------------------------------------------------------------- what is never caught

TEST(ExceptionFlow, StopIsNeverCaughtAndSkipsFinally) {
  TFlowWorld w;
  auto stop = TFlowWorld::Stmt(2, [](TzymExecution& e) {
    // Stop asks for the end of the run, and the step hook that follows acts on it by throwing.
    e.Stop();
    e.StepHook(nullptr);
  });
  auto node = Finally(Except(stop, w.Log("caught")), w.Log("finally"));
  auto withOn = Except(stop, nullptr);
  withOn->AddDoExpr(On(w.Exception.get(), w.Log("on")));
  withOn->ElseExpr = w.Log("else");
  for (TProgramExpr* n : {static_cast<TProgramExpr*>(node.get()), static_cast<TProgramExpr*>(withOn.get())}) {
    // The previous pass left the execution stopped, so it is set to running again before each
    // tree.
    w.Exec->SetProgramState(psRunning);
    EXPECT_THROW(n->Execute(*w.Exec), EScriptStopped);
  }
  // An empty log covers the plain handler, the on handler, the else part and the finally part
  // together.
  EXPECT_EQ(w.log, "");
  EXPECT_EQ(w.Hooks().created, 0);
}

TEST(ExceptionFlow, NonExceptionObjectsPassThroughUntouched) {
  TFlowWorld w;
  // An int is no exception class at all, so there is nothing to wrap as a script object.
  auto thrower = Throw([](TzymExecution&) { throw 42; });
  auto node = Finally(Except(thrower, w.Log("caught")), w.Log("f"));
  try {
    node->Execute(*w.Exec);
    FAIL();
  } catch (int v) {
    EXPECT_EQ(v, 42);
  }
  EXPECT_EQ(w.log, "f") << "the finally part still runs, outside the handler state";
  EXPECT_EQ(w.Hooks().created, 0);
}

// ---------------------------------------------------------------- wrapped failures

TEST(ExceptionFlow, EngineAndHostFailuresAreCaughtAsEVarnObjects) {
  // The failing statement runs inside two calls: Outer calls Inner.
  struct {
    const char* name;
    std::function<void(TzymExecution&, const TProgramExpr&)> fail;
    const char16_t* cls;
    const char16_t* message;
  } cases[] = {
      {"engine error",
       [](TzymExecution& e, const TProgramExpr& at) { at.RaiseScriptError(e, UnicodeString(u"boom")); },
       u"EScriptError", u"boom in Outer [line: 12, column: 1]"},
      {"unpositioned engine error",
       [](TzymExecution&, const TProgramExpr&) { throw EScriptOutOfBounds(UnicodeString(u"oob")); },
       u"EScriptOutOfBounds", u"oob"},
      {"runtime library error",
       [](TzymExecution&, const TProgramExpr&) { throw EDivByZero(UnicodeString(u"Division by zero")); },
       u"EDivByZero", u"Division by zero"},
      {"exception overflow",
       [](TzymExecution&, const TProgramExpr&) { throw EScriptExceptionOverflow(UnicodeString(u"deep")); },
       u"EScriptExceptionOverflow", u"deep"},
      {"host exception", [](TzymExecution&, const TProgramExpr&) { throw std::out_of_range("host index"); },
       u"std::out_of_range", u"host index"},
  };
  for (auto& c : cases) {
    TFlowWorld w;
    auto at = MakeRef<TNullExpr>(Line(12));
    auto failing = MakeRef<TLambdaStmt>(Line(12), [&c, &at](TzymExecution& e) { c.fail(e, *at); });
    // A block built this way records the statement that failed, and the FailedAt check below
    // depends on it.
    auto block = MakeRef<TBlockExpr>(NullPos, nullptr);
    block->AddStatement(failing);
    auto inner = MakeRef<TCallStmt>(Line(20), UnicodeString(u"Inner"), block);
    auto outer = MakeRef<TCallStmt>(Line(30), UnicodeString(u"Outer"), inner);
    // Holds a counted reference, so the object can still be examined after the handler has ended.
    Ref<TRefCountedObject> caught;
    auto handler = TFlowWorld::Stmt(
        3, [&](TzymExecution& e) { caught = Ref<TRefCountedObject>(CurrentExceptObject(e)); });
    Except(outer, handler)->Execute(*w.Exec);
    // Stops here when no object was caught, because the next line dereferences it.
    ASSERT_TRUE(caught) << c.name;
    auto& obj = static_cast<TTestObj&>(*caught);
    EXPECT_EQ(obj.Cls, w.EVarn.get()) << c.name;
    // All the failures share one script class, so the name of the original C++ class is kept in
    // the object for telling them apart.
    EXPECT_EQ(obj.ExceptionClass, UnicodeString(c.cls)) << c.name;
    EXPECT_EQ(obj.Message, UnicodeString(c.message)) << c.name;
    EXPECT_EQ(obj.FailedAt, failing.get()) << c.name << ": the object records the failing statement";
    EXPECT_EQ(w.Exec->FailurePoint(), nullptr) << c.name;
    // The failure left both Inner and Outer early, and neither may remain on the call stack.
    EXPECT_EQ(w.Exec->ActiveCallCount(), 0) << c.name;
  }
}

TEST(ExceptionFlow, StackOverflowHasNoObject) {
  TFlowWorld w;
  auto overflow = Throw([](TzymExecution&) {
    throw EScriptStackOverflow(UnicodeString(u"Maximal recursion exceeded (5 calls)"));
  });
  bool ran = false;
  auto plain = Except(overflow, TFlowWorld::Stmt(3, [&](TzymExecution& e) {
                        ran = true;
                        EXPECT_EQ(w.Handled().Count(), 1);
                        // The overflow counts as a handled exception although there is no object
                        // for it, so code in a handler must expect null here.
                        EXPECT_EQ(CurrentExceptObject(e), nullptr);
                      }));
  plain->Execute(*w.Exec);
  EXPECT_TRUE(ran);

  // No on handler matches a missing object: the else part runs, or the
  // overflow goes on.
  auto withOn = Except(overflow, nullptr);
  withOn->AddDoExpr(On(w.Exception.get(), w.Log("on")));
  EXPECT_THROW(withOn->Execute(*w.Exec), EScriptStackOverflow);
  // The same node is run again with an else part added, so the different outcome comes from that
  // part alone.
  withOn->ElseExpr = w.Log("else");
  withOn->Execute(*w.Exec);
  EXPECT_EQ(w.log, "else");
  EXPECT_EQ(w.Hooks().created, 0);
}

// ---------------------------------------------------------------- depth limit

// try raise except try raise except ... <innermost> ... end end, `handlers`
// handlers deep.
Ref<TProgramExpr> Nested(TFlowWorld& w, int handlers, Ref<TProgramExpr> innermost) {
  Ref<TProgramExpr> node = std::move(innermost);
  // Each pass wraps the tree so far as the handler of a new raise. With three handlers the
  // innermost statement runs while three exceptions are being handled; with zero it is returned as
  // it is.
  for (int k = 0; k < handlers; ++k) node = Except(w.Raise(w.NewObj(w.EMine.get(), u"n")), node);
  return node;
}

TEST(ExceptionFlow, HandlersNestOnlyUpToTheExceptionDepth) {
  TStackParameters params;
  // A limit of 2 still lets three handlers nest, and the fourth is refused with a message that
  // names three nested exceptions.
  params.MaxExceptionDepth = 2;
  TFlowWorld w(params);
  int deepest = 0;
  auto probe = TFlowWorld::Stmt(1, [&](TzymExecution&) { deepest = w.Handled().Count(); });
  Nested(w, 3, probe)->Execute(*w.Exec);
  EXPECT_EQ(deepest, 3);
  EXPECT_EQ(w.Handled().Count(), 0);

  try {
    Nested(w, 4, probe)->Execute(*w.Exec);
    FAIL();
  } catch (const EScriptExceptionOverflow& e) {
    EXPECT_EQ(e.Message(), u"Maximal exception depth exceeded (3 nested exceptions)");
  }
  // Every level that was entered must be left again when the overflow unwinds through it.
  EXPECT_EQ(w.Handled().Count(), 0);

  // finally parts entered because of an exception count as well.
  auto fin = Finally(w.Raise(w.NewObj(w.EMine.get(), u"f")), probe);
  EXPECT_THROW(Nested(w, 3, fin)->Execute(*w.Exec), EScriptExceptionOverflow);
  EXPECT_EQ(w.Handled().Count(), 0);
}

}  // namespace
