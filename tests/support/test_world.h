// A small world for tests that build node trees by hand: the base types, a
// program that caches them, and a running execution with a data stack.
#pragma once

#include "exec/execution.h"
#include "exec/program.h"
#include "lexer/messages.h"
#include "symbols/types.h"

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

}  // namespace zym::testing
