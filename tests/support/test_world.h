// A small world for tests that build node trees by hand: the base types, a
// program that caches them, and a running execution with a data stack.
// TRunWorld adds a main program with routine bodies and a few statement
// nodes for tests that drive the run protocol.
#pragma once

#include <atomic>
#include <functional>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"

namespace zym::testing {

// An execution with its own run-time message list, already running.
class TTestExecution : public TzymExecution {
 public:
  explicit TTestExecution(const TStackParameters& params = {}) {
    Stack.Configure(params);
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

struct TTestWorld {
  TTestWorld(const TStackParameters& params = {});

  Ref<TBaseIntegerSymbol> Integer = MakeRef<TBaseIntegerSymbol>();
  Ref<TBaseFloatSymbol> Float = MakeRef<TBaseFloatSymbol>();
  Ref<TBaseStringSymbol> String = MakeRef<TBaseStringSymbol>();
  Ref<TBaseBooleanSymbol> Boolean = MakeRef<TBaseBooleanSymbol>();
  Ref<TBaseVariantSymbol> VariantType = MakeRef<TBaseVariantSymbol>();
  Ref<TNilSymbol> Nil = MakeRef<TNilSymbol>();
  Ref<TzymProgram> Prog;
  Ref<TTestExecution> Exec;
};

inline TTestWorld::TTestWorld(const TStackParameters& params)
    : Prog(MakeRef<TzymProgram>()), Exec(MakeRef<TTestExecution>(params)) {
  Prog->TypInteger = Integer.get();
  Prog->TypFloat = Float.get();
  Prog->TypString = String.get();
  Prog->TypBoolean = Boolean.get();
  Prog->TypVariant = VariantType.get();
  Prog->TypNil = Nil.get();
  Exec->ActiveProgram = Prog.get();
}

// ---------------------------------------------------------------- run-protocol world

// A statement that runs a callback: probes the execution mid-run, raises,
// sets a flow status.
class TTestStmt final : public TNoResultPosExpr {
  ZYM_CLASS(TTestStmt, TNoResultPosExpr)
 public:
  TTestStmt(const TScriptPos& pos, std::function<void(TzymExecution&)> body)
      : TNoResultPosExpr(pos), Body(std::move(body)) {}
  void Execute(TzymExecution& exec) const override { Body(exec); }
  std::function<void(TzymExecution&)> Body;
};

// A stepping block: the step hook before each statement, and a stop at the
// first statement that leaves a flow status.
class TTestBlock final : public TBlockExprBase {
  ZYM_CLASS(TTestBlock, TBlockExprBase)
 public:
  using TBlockExprBase::TBlockExprBase;
  void Execute(TzymExecution& exec) const override {
    for (int32_t i = 0; i < count_; ++i) {
      exec.StepHook(statements_[i]);
      statements_[i]->Execute(exec);
      if (exec.FlowStatus != fsNone) return;
    }
  }
};

// "while True do ;": steps forever.
class TTestEndlessLoop final : public TNoResultPosExpr {
  ZYM_CLASS(TTestEndlessLoop, TNoResultPosExpr)
 public:
  using TNoResultPosExpr::TNoResultPosExpr;
  void Execute(TzymExecution& exec) const override {
    for (;;) exec.StepHook(this);
  }
};

// A call of a routine: call stack, frame, the routine's executable. An
// exception passing the call marks it as the failure point.
class TTestCall final : public TNoResultPosExpr {
  ZYM_CLASS(TTestCall, TNoResultPosExpr)
 public:
  TTestCall(const TScriptPos& pos, TFuncSymbol* routine) : TNoResultPosExpr(pos), Routine(routine) {}
  void Execute(TzymExecution& exec) const override {
    const int16_t level = exec.ActiveProgram->NestingLevel();
    exec.EnterCall(this);
    const int32_t oldBase = exec.Stack.EnterFrame(level);
    try {
      Routine->Executable()->Invoke(exec, Routine);
    } catch (...) {
      exec.NoteFailurePoint(this);
      exec.Stack.LeaveFrame(level, oldBase);
      exec.LeaveCall();
      throw;
    }
    exec.Stack.LeaveFrame(level, oldBase);
    exec.LeaveCall();
  }
  TFuncSymbol* Routine;  // owned by the program's table
};

// The routine a TTestCall calls (the hook call nodes install).
inline TSymbol* TestCalledRoutine(const TExprBase* expr) {
  return IsExactly<TTestCall>(*expr) ? static_cast<const TTestCall*>(expr)->Routine : nullptr;
}

// Typed leaves for conditions and messages.
class TTestBoolean final : public TTypedExpr {
  ZYM_CLASS(TTestBoolean, TTypedExpr)
 public:
  explicit TTestBoolean(bool value) : Value(value) {}
  Variant Evaluate(TzymExecution&) const override { return Variant::Bool(Value); }
  bool EvaluateBoolean(TzymExecution&) const override { return Value; }
  bool Value;
};

class TTestString final : public TTypedExpr {
  ZYM_CLASS(TTestString, TTypedExpr)
 public:
  explicit TTestString(UnicodeString value) : Value(std::move(value)) {}
  Variant Evaluate(TzymExecution&) const override { return Variant::Str(Value); }
  void EvaluateString(TzymExecution&, UnicodeString& out) const override { out = Value; }
  UnicodeString Value;
};

// A result object collecting text, and its result type.
class TTestResult final : public TzymResult {
 public:
  using TzymResult::TzymResult;
  void AddString(const UnicodeString& text) override { Text += text; }
  UnicodeString ToString() const override { return Text; }
  UnicodeString Text;
};

class TTestResultType final : public TzymResultType {
 public:
  Ref<TzymResult> NewOutput() override {
    ++Made;
    return MakeRef<TTestResult>(this);
  }
  std::atomic<int> Made{0};  // executions on several threads make results
};

// Appends `text` to the running program's result object.
inline void Print(TzymExecution& exec, const UnicodeString& text) {
  static_cast<TzymProgramExecution&>(exec).Output()->AddString(text);
}

// A main program over hand-made base types, whose main block is a stepping
// block, with a source file for positions.
struct TRunWorld {
  explicit TRunWorld(const TStackParameters& limits = {});
  ~TRunWorld() { RuntimeHooks().CalledRoutine = savedCalledRoutine; }

  TScriptPos At(int32_t line, int32_t column) const { return TScriptPos(File, line, column); }
  TTestBlock& Main() const { return static_cast<TTestBlock&>(*Prog->MainBlock); }
  // Appends a statement to the main block.
  TTestStmt* Add(const TScriptPos& pos, std::function<void(TzymExecution&)> body) {
    auto stmt = MakeRef<TTestStmt>(pos, std::move(body));
    Main().AddStatement(stmt);
    return stmt.get();
  }
  // A routine of the main program's table with its body, at level 1.
  TzymProcedure* AddRoutine(const char16_t* name, TRoutineKind kind = rkProcedure) {
    auto routine = MakeRef<TSourceFuncSymbol>(UnicodeString(name), kind, int16_t(1));
    Prog->BaseTable->AddSymbol(routine.get());
    auto body = MakeRef<TzymProcedure>(*Prog);
    body->MainBlock = MakeRef<TTestBlock>(NullPos);
    body->AttachTo(routine.get());
    return body.get();
  }
  static TTestBlock& BodyBlock(TzymProcedure* body) { return static_cast<TTestBlock&>(*body->MainBlock); }
  Ref<TzymProgramExecution> NewExec() {
    Ref<IzymProgramExecution> e = Prog->NewExecution();
    return Ref<TzymProgramExecution>(static_cast<TzymProgramExecution*>(e.get()));
  }

  TSymbol* (*savedCalledRoutine)(const TExprBase*) = RuntimeHooks().CalledRoutine;
  Ref<TBaseIntegerSymbol> Integer = MakeRef<TBaseIntegerSymbol>();
  Ref<TBaseFloatSymbol> Float = MakeRef<TBaseFloatSymbol>();
  Ref<TBaseStringSymbol> String = MakeRef<TBaseStringSymbol>();
  Ref<TBaseBooleanSymbol> Boolean = MakeRef<TBaseBooleanSymbol>();
  Ref<TBaseVariantSymbol> VariantType = MakeRef<TBaseVariantSymbol>();
  TTestResultType Results;
  Ref<TzymMainProgram> Prog;
  TSourceFile* File = nullptr;
};

inline TRunWorld::TRunWorld(const TStackParameters& limits)
    : Prog(MakeRef<TzymMainProgram>(nullptr, &Results, limits)) {
  RuntimeHooks().CalledRoutine = TestCalledRoutine;
  Prog->TypInteger = Integer.get();
  Prog->TypFloat = Float.get();
  Prog->TypString = String.get();
  Prog->TypBoolean = Boolean.get();
  Prog->TypVariant = VariantType.get();
  Prog->MainBlock = MakeRef<TTestBlock>(NullPos);
  File = Prog->SourceFiles().Add(UnicodeString(kMainModuleName), UnicodeString(u""));
}

}  // namespace zym::testing
