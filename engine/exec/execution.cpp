#include "zym/exec/execution.h"

#include <exception>

#include "zym/exec/guardian.h"
#include "zym/exec/program.h"
#include "zym/symbols/func_symbols.h"
#include "zym/util/format.h"
#include "zym/util/formatsettings.h"
#include "zym/util/xplatform.h"

namespace zym {

TzymRuntimeHooks& RuntimeHooks() noexcept {
  static TzymRuntimeHooks hooks;
  return hooks;
}

void TzymExceptionContext::DropFirst(int32_t n) {
  if (n <= 0) return;
  size_t drop = std::min(size_t(n), CallStack.size());
  CallStack.erase(CallStack.begin(), CallStack.begin() + ptrdiff_t(drop));
}

void TzymExceptionContext::ReplaceFirstExpr(const TExprBase* expr) {
  if (!CallStack.empty()) CallStack.front().Expr = expr;
}

// ---------------------------------------------------------------- TzymExecution

TzymExecution::TzymExecution() : RandomState(NewRandomState()) {
  // The initial pair stands for the main program, which nothing called.
  callStack_.Push(TzymExprLocation{});
}

TzymExecution::~TzymExecution() = default;

void TzymExecution::SetDebugger(IDebugger* debugger) {
  debugger_ = Ref<IDebugger>(debugger);
  SetDebugging(debugger != nullptr);
}

TzymExprLocationArray TzymExecution::CaptureCallStack() const {
  TzymExprLocationArray result;
  int32_t calls = callStack_.Count() - 1;
  result.reserve(size_t(calls > 0 ? calls : 0));
  for (int32_t i = 0; i < calls; ++i) result.push_back(callStack_.FromTop(i));
  return result;
}

int32_t TzymExecution::ActiveCallCount() const { return callStack_.Count() - 1; }

UnicodeString TzymExecution::TranslateSymbol(const TResourceStringSymbol& rs) { return TranslateText(rs.Value()); }

UnicodeString TzymExecution::TranslateText(const UnicodeString& text) { return text; }

void TzymExecution::SetDebugging(bool on) noexcept {
  Debugging = on;
  if (on) {
    state_.fetch_or(kDebugBit, std::memory_order_acq_rel);
  } else {
    state_.fetch_and(uint8_t(~kDebugBit), std::memory_order_acq_rel);
  }
}

// The debugger bit is kept; a stop request that arrives meanwhile is
// either overwritten by the new state (the run is ending or was not
// running) or sees the new state.
void TzymExecution::SetProgramState(TRunState s) noexcept {
  uint8_t old = state_.load(std::memory_order_relaxed);
  while (!state_.compare_exchange_weak(old, uint8_t((old & kDebugBit) | s), std::memory_order_acq_rel)) {
  }
}

// Only a running execution can be asked to stop; the compare-and-swap
// keeps a concurrent state change (ending, restarting) from being
// overwritten and keeps the debugger bit.
void TzymExecution::Stop() noexcept {
  uint8_t old = state_.load(std::memory_order_relaxed);
  while ((old & kStateMask) == psRunning) {
    if (state_.compare_exchange_weak(old, uint8_t((old & kDebugBit) | psStopRequested), std::memory_order_acq_rel))
      return;
  }
}

void TzymExecution::RaiseStopped(const TExprBase* expr) {
  EScriptStopped e{UnicodeString(kScriptWasStopped)};
  e.Pos = expr ? expr->Position() : NullPos;
  e.ScriptCallStack = CaptureCallStack();
  throw e;
}

// A debugger may stop the run while it holds the step, so the stop is
// tested again after it returns.
void TzymExecution::StepHookSlow(const TExprBase* expr) {
  if (ProgramState() == psStopRequested) RaiseStopped(expr);
  if (Debugging && debugger_) {
    debugger_->DebugStep(*this, expr);
    if (ProgramState() == psStopRequested) RaiseStopped(expr);
  }
}

void TzymExecution::EnterCallSlow(const TExprBase* callExpr, uintptr_t here) {
  // The pair count includes the initial pair, so the call that would make
  // MaxRecursionDepth calls active at once fails.
  if (callStack_.Count() + 1 > Stack.Params.MaxRecursionDepth) {
    NoteFailurePoint(callExpr);
    throw EScriptStackOverflow(Format(kMaxRecursionExceeded, {int64_t(Stack.Params.MaxRecursionDepth)}));
  }
  // Within MaxRecursionDepth calls, a body with deeply nested expressions
  // takes far more native stack per call than an ordinary one; the stack
  // the calls may take is measured once per run, at the first call, from
  // the thread's real stack (or the configured budget).
  if (nativeStackLimit_ == UINTPTR_MAX)
    nativeStackLimit_ = xplatform::NativeStackLimit(here, size_t(Stack.Params.NativeStackBudget));
  if (here < nativeStackLimit_) [[unlikely]] {
    NoteFailurePoint(callExpr);
    throw EScriptStackOverflow(Format(kNativeStackExhausted, {int64_t(callStack_.Count() - 1)}));
  }
  callStack_.Push(TzymExprLocation{callExpr, ActiveProgram});
  if (Debugging && debugger_) debugger_->DebugEnterCall(*this, callExpr);
}

void TzymExecution::LeaveCallSlow() {
  if (debugger_) debugger_->DebugLeaveCall(*this, callStack_.Peek());
  ActiveProgram = callStack_.Pop().Prog;
}

void TzymExecution::ResetCallStack(const TzymProgram* mainProgram) {
  while (callStack_.Count() > 0) callStack_.Pop();
  callStack_.Push(TzymExprLocation{nullptr, mainProgram});
}

void TzymExecution::NoteFailurePoint(const TExprBase* expr) {
  if (failurePoint_) return;
  failurePoint_ = expr;
  failureCallStack_ = CaptureCallStack();
}

void TzymExecution::ForgetFailurePoint() noexcept {
  failurePoint_ = nullptr;
  failureCallStack_.clear();
}

std::unique_ptr<TzymProgramInfoBase> TzymExecution::BorrowCallInfo(TFuncSymbol* routine) {
  std::unique_ptr<TzymProgramInfoBase> info = std::move(spareInfo_);
  if (!info) {
    auto make = RuntimeHooks().NewProgramInfo;
    if (!make) return nullptr;
    info = make(*this);
  }
  info->Bind(routine);
  return info;
}

void TzymExecution::ReturnCallInfo(std::unique_ptr<TzymProgramInfoBase> info) noexcept {
  if (!spareInfo_) spareInfo_ = std::move(info);
}

void TzymExecution::FailAssertion(const UnicodeString& message, const TScriptPos& pos) {
  UnicodeString where = pos.LocationText();
  FormatArg args[] = {FormatArg(where), FormatArg(message)};
  FailAssertionFormat(kAssertionFailed, args, pos);
}

void TzymExecution::FailAssertionFormat(std::u16string_view format, std::span<const FormatArg> args,
                                        const TScriptPos& pos) {
  UnicodeString text = Format(format, args);
  EScriptAssertionFailed e(text);
  if (auto make = RuntimeHooks().NewAssertionObject) e.ExceptObj = make(*this, text);
  e.Pos = pos;
  e.ScriptCallStack = CaptureCallStack();
  throw e;
}

// Characters 1 to a - 2 and b + 1 to the end, with a the 1-based position
// of the last "[" and b that of the first "]" (0 for none of them).
UnicodeString TrimAssertionText(const UnicodeString& text) {
  std::u16string_view s = text.view();
  size_t lastOpen = s.rfind(u'[');
  size_t firstClose = s.find(u']');
  size_t a = lastOpen == std::u16string_view::npos ? 0 : lastOpen + 1;
  size_t b = firstClose == std::u16string_view::npos ? 0 : firstClose + 1;
  UnicodeString result(s.substr(0, a >= 2 ? a - 2 : 0));
  result += s.substr(std::min(b, s.size()));
  return result;
}

// ---------------------------------------------------------------- TzymProgramExecution

namespace {

// Holds an execution for the length of a protocol step: a host handler
// that drops the last reference meanwhile defers the destruction until the
// step has unwound.
class TKeepAlive {
 public:
  explicit TKeepAlive(TRefCountedObject* o) noexcept : o_(o) { o_->Retain(); }
  TKeepAlive(const TKeepAlive&) = delete;
  TKeepAlive& operator=(const TKeepAlive&) = delete;
  ~TKeepAlive() { o_->Release(); }

 private:
  TRefCountedObject* o_;
};

// Watches a run for its time-out and always unwatches it.
class TRunWatch {
 public:
  TRunWatch(IzymProgramExecution* exec, int32_t ms) : exec_(ms > 0 ? exec : nullptr) {
    if (exec_) WatchRun(exec_, ms);
  }
  TRunWatch(const TRunWatch&) = delete;
  TRunWatch& operator=(const TRunWatch&) = delete;
  ~TRunWatch() {
    if (exec_) UnwatchRun(exec_);
  }

 private:
  IzymProgramExecution* exec_;
};

UnicodeString MessageOf(const std::exception& e) { return ExceptionText(e); }

}  // namespace

TzymProgramExecution::TzymProgramExecution(TzymMainProgram& program) : owner_(&program) {
  Stack.Configure(program.StackLimits);
  Stack.Restart();
  // Reserving the stack's address space now makes a host that cannot get
  // it fail here, not in the middle of a run.
  Stack.EnsureCells(0);
  ResetCallStack(&program);
  ActiveProgram = &program;
  if (auto make = RuntimeHooks().NewLiveObjectList) objects_ = make(*this);
  FlowState.Hooks = RuntimeHooks().ExceptionHooks;
  hostTag_ = program.DefaultHostTag();
  environment_ = program.InitialEnvironment;
  localizer_ = program.InitialLocalizer;
  SetProgramState(program.Msgs().ErrorsFound() ? psNotRunnable : psReadyToRun);
  program.AddExecution(this);
}

/* The last release of an execution never raises: a destructor cannot. A run
   left begun (psRunning or psStopRequested) is finished first, as Close
   would; a release from inside a running step cannot get here, because every
   protocol step holds its own reference until it has unwound. The count is
   raised again while finishing so that script code wrapping this execution
   in a handle and dropping it does not destroy it a second time. */
TzymProgramExecution::~TzymProgramExecution() {
  Retain();
  TRunState s = ProgramState();
  if (s == psRunning || s == psStopRequested) {
    try {
      FinishProgram();
    } catch (...) {
      // A failing final block has nowhere to go once its execution dies.
    }
  }
  owner_->RemoveExecution(this);
  if (objects_) {
    try {
      objects_->ReleaseAll();
    } catch (...) {
    }
  }
  // Exception objects being handled (a run left inside an except part)
  // may reference the program's class symbols: they go before the program
  // reference below, which may be the program's last.
  while (FlowState.HandledExceptions.Count() > 0) FlowState.HandledExceptions.Pop();
  HandledExceptions.clear();
  info_.reset();
  spareInfo_.reset();
  output_.reset();
  msgs_.Clear();
  environment_.reset();
  localizer_.reset();
  // Every committed cell is cleared now, while the program (and the class
  // symbols of the objects the cells may hold) still stands.
  Stack.Restart();
  Stack.Dispose();
}

TzymProgramInfoBase* TzymProgramExecution::Info() {
  // A host error reported like the engine's internal checks, with its own
  // text: "<text> (zymExprs)".
  if (ProgramState() == psReadyToRun) [[unlikely]]
    throw EAssertionFailed(UnicodeString(kInfoBeforeBegin) + u" (zymExprs)");
  if (info_) return info_.get();
  if (!spareInfo_) {
    auto make = RuntimeHooks().NewProgramInfo;
    if (!make) return nullptr;
    spareInfo_ = make(*this);
  }
  return spareInfo_.get();
}

int32_t TzymProgramExecution::LiveObjectCount() const { return objects_ ? objects_->Count() : 0; }

IzymProgram* TzymProgramExecution::OwnerProgram() const { return owner_.get(); }

UnicodeString TzymProgramExecution::TranslateSymbol(const TResourceStringSymbol& rs) {
  if (localizer_) return localizer_->LocalizeSymbol(rs);
  return rs.Value();
}

UnicodeString TzymProgramExecution::TranslateText(const UnicodeString& text) {
  if (localizer_) return localizer_->LocalizeString(text);
  return text;
}

// Entries keep their positions and names only: the nodes they came from die
// with the program, which the message holds for its source files' sake.
void TzymProgramExecution::AddRuntimeError(const TScriptPos& pos, const UnicodeString& text,
                                           const TzymExprLocationArray& callStack) {
  // An error raised by a node without a position of its own (a variable
  // read, say) is placed at the statement it failed in.
  if (!pos.IsSet() && FailurePoint()) {
    AddRuntimeError(FailurePoint()->Position(), text, callStack);
    return;
  }
  std::vector<TzymCallStackEntry> entries;
  entries.reserve(callStack.size());
  auto calledRoutine = RuntimeHooks().CalledRoutine;
  for (const TzymExprLocation& loc : callStack) {
    TzymCallStackEntry entry;
    if (loc.Expr) entry.Pos = loc.Expr->Position();
    if (loc.Prog) entry.ProgramName = loc.Prog->RoutineFullName();
    if (calledRoutine && loc.Expr) {
      if (TSymbol* called = calledRoutine(loc.Expr)) entry.CalledName = called->FullName();
    }
    entries.push_back(std::move(entry));
  }
  msgs_.AppendRuntimeError(pos, text, std::move(entries), Ref<TRefCountedObject>(owner_.get()));
}

void TzymProgramExecution::AddFailureError(const UnicodeString& text) {
  const TExprBase* fp = FailurePoint();
  if (!fp) {
    TScriptPos pos;
    if (Debugging && debugger_) {
      if (const TExprBase* last = debugger_->DebugLastStep()) {
        pos = last->Position();
        pos.Column = 0;
      }
    }
    AddRuntimeError(pos, text, FailureCallStack());
    return;
  }
  auto calledRoutine = RuntimeHooks().CalledRoutine;
  if (TSymbol* called = calledRoutine ? calledRoutine(fp) : nullptr) {
    AddRuntimeError(fp->Position(), text + u" in " + called->FullName(), FailureCallStack());
  } else {
    AddRuntimeError(fp->Position(), text, FailureCallStack());
  }
}

void TzymProgramExecution::BeginProgram() {
  TKeepAlive keep(this);
  TConversionFormats formats(owner_->Formats);  // the program's, for variant conversions
  ResetNativeStackLimit();  // this run may stand on another thread's stack
  switch (ProgramState()) {
    case psReadyToRun:
      break;
    case psNotRunnable:
      msgs_.AppendRuntimeError(UnicodeString(TzymMainProgram::kCompiledWithErrors));
      return;
    case psRunning:
    case psStopRequested:
      msgs_.AppendRuntimeError(UnicodeString(kAlreadyRunning));
      return;
    case psEnding:
      msgs_.AppendRuntimeError(UnicodeString(kReadyToRunExpected));
      return;
  }
  TzymMainProgram& prog = *owner_;
  finalBlockRan_ = false;
  SetProgramState(psRunning);
  try {
    msgs_.Clear();
    if (!FlowState.Hooks) FlowState.Hooks = RuntimeHooks().ExceptionHooks;
    ActiveProgram = &prog;
    ResetCallStack(&prog);
    ForgetFailurePoint();
    Stack.Restart();
    if (auto make = RuntimeHooks().NewProgramInfo) {
      info_ = make(*this);
      info_->Bind(nullptr);
    }
    int64_t needed = int64_t(prog.CellCount()) + prog.GlobalCellAllocator.NextOffset + Stack.TopIndex;
    if (Stack.Capacity < needed) Stack.EnsureCells(needed);
    Stack.TopIndex = int32_t(needed);
    Stack.PushSavedBase(0, 0);
    output_.reset();
    if (prog.ResultType) output_ = prog.ResultType->NewOutput();
    SetDebugging(debugger_ != nullptr);
    if (Debugging) debugger_->DebugBegin(*this);
    if (prog.RuntimeFileSystem) {
      runFileSystem_ = prog.RuntimeFileSystem->AllocateFileSystem();
    } else if (auto make = RuntimeHooks().NewOSFileSystem) {
      runFileSystem_ = make();
    }
    FlowStatus = fsNone;
    prog.InitBlock->Execute(*this);
    // Blocks step before each of their statements themselves.
    if (prog.MainBlock && !prog.MainBlock->Class().InheritsFrom(TBlockExprBase::StaticClass()))
      StepHook(prog.MainBlock.get());
  } catch (const EScriptError& e) {
    AddRuntimeError(e.Pos, e.Message(), e.ScriptCallStack);
    SetProgramState(psStopRequested);
  } catch (const Exception& e) {
    AddRuntimeError(FailurePoint() ? FailurePoint()->Position() : NullPos, e.Message(), FailureCallStack());
    SetProgramState(psStopRequested);
  } catch (const std::exception& e) {
    AddRuntimeError(FailurePoint() ? FailurePoint()->Position() : NullPos, MessageOf(e), FailureCallStack());
    SetProgramState(psStopRequested);
  }
}

void TzymProgramExecution::RunBody(int32_t timeoutMilliseconds) {
  TKeepAlive keep(this);
  TConversionFormats formats(owner_->Formats);
  ResetNativeStackLimit();  // this run may stand on another thread's stack
  if (ProgramState() != psRunning) {
    msgs_.AppendRuntimeError(UnicodeString(kRunningExpected));
    return;
  }
  TzymMainProgram& prog = *owner_;
  int32_t timeout = timeoutMilliseconds != 0 ? timeoutMilliseconds : prog.TimeoutMilliseconds();
  TRunWatch watch(this, timeout);

  // The global area grew since BeginProgram (text compiled into the
  // program meanwhile). A data stack limit met here goes to the caller.
  int64_t needed = int64_t(prog.CellCount()) + prog.GlobalCellAllocator.NextOffset;
  if (Stack.TopIndex < needed) Stack.ResizeBaseFrame(int32_t(needed));

  try {
    FlowStatus = fsNone;
    if (prog.MainBlock) prog.MainBlock->Execute(*this);
    if (FlowStatus == fsBreak) {
      msgs_.AppendRuntimeError(UnicodeString(kBreakWithoutLoop));
    } else if (FlowStatus == fsContinue) {
      msgs_.AppendRuntimeError(UnicodeString(kContinueWithoutLoop));
    }
  } catch (const EScriptAssertionFailed& e) {
    AddRuntimeError(e.Pos, TrimAssertionText(e.Message()), e.ScriptCallStack);
  } catch (const EScriptException& e) {
    AddRuntimeError(e.Pos, e.Message(), e.ScriptCallStack);
  } catch (const EScriptError& e) {
    AddRuntimeError(e.Pos, e.Message(), e.ScriptCallStack);
  } catch (const EScriptStackException& e) {
    AddRuntimeError(FailurePoint() ? FailurePoint()->Position() : NullPos, e.Message(), FailureCallStack());
  } catch (const Exception& e) {
    AddFailureError(e.Message());
  } catch (const std::exception& e) {
    AddFailureError(MessageOf(e));
  }
  ForgetFailurePoint();
}

void TzymProgramExecution::FinishProgram() {
  TKeepAlive keep(this);
  TConversionFormats formats(owner_->Formats);
  TRunState s = ProgramState();
  if (s != psRunning && s != psStopRequested) throw Exception(UnicodeString(kNotStarted));
  // A final block that raises goes to the caller with the run marked as
  // stopped, so that the host (or the release of the execution) can finish
  // it; it is not run a second time when the run is finished again.
  if (owner_->FinalBlock && !finalBlockRan_) {
    finalBlockRan_ = true;
    try {
      owner_->FinalBlock->Execute(*this);
    } catch (...) {
      SetProgramState(psStopRequested);
      throw;
    }
  }
  SetProgramState(psEnding);
  try {
    FinishCore();
    SetProgramState(psReadyToRun);
  } catch (const EScriptError& e) {
    AddRuntimeError(e.Pos, e.Message(), e.ScriptCallStack);
  } catch (const Exception& e) {
    msgs_.AppendRuntimeError(e.Message());
  } catch (const std::exception& e) {
    msgs_.AppendRuntimeError(MessageOf(e));
  }
}

// Every cell is cleared and the frame state goes back to the base frame,
// whatever a stopped run left behind.
void TzymProgramExecution::FinishCore() {
  if (Stack.SavedBaseCount(0) > 1) Stack.PopSavedBase(0);
  Stack.FrameBase = 0;
  Stack.FrameBaseRef = Stack.Cells;
  Stack.Drop(Stack.TopIndex);
  FlowStatus = fsNone;
  ResetCallStack(owner_.get());
  ActiveProgram = owner_.get();
  if (objects_) objects_->ReleaseAll();
  if (Debugging) {
    debugger_->DebugEnd(*this);
    SetDebugging(false);
  }
  runFileSystem_.reset();
  info_.reset();
}

void TzymProgramExecution::RunWhole(int32_t timeoutMilliseconds) {
  TKeepAlive keep(this);
  BeginProgram();
  if (ProgramState() == psRunning) RunBody(timeoutMilliseconds);
  TRunState s = ProgramState();
  if (s == psRunning || s == psStopRequested) FinishProgram();
}

void TzymProgramExecution::RunWholeWith(std::span<const Variant> parameters, int32_t timeoutMilliseconds) {
  RunParameters.assign(parameters.begin(), parameters.end());
  RunWhole(timeoutMilliseconds);
}

// The variant library has no variant arrays, so every variant is a single
// parameter.
void TzymProgramExecution::RunWholeWith(const Variant& parameters, int32_t timeoutMilliseconds) {
  RunWholeWith(std::span<const Variant>(&parameters, 1), timeoutMilliseconds);
}

void TzymProgramExecution::Close() {
  TRunState s = ProgramState();
  if (s == psRunning) throw Exception(UnicodeString(kStillRunning));
  if (s == psStopRequested) FinishProgram();
}

// ---------------------------------------------------------------- TzymCompilerExecution

TStackParameters TzymCompilerExecution::DefaultStackParameters() noexcept {
  TStackParameters p;
  p.DeepestLevel = 1;
  p.StackChunkSize = 512;
  p.MaxDataSize = 2147483647;
  p.MaxRecursionDepth = 1024;
  p.MaxExceptionDepth = 10;
  return p;
}

TzymCompilerExecution::TzymCompilerExecution(TzymCompiler* compiler, TzymCompileMessageList* compileMsgs,
                                             const TStackParameters& params)
    : Compiler(compiler), msgs_(compileMsgs) {
  Stack.Configure(params);
  Stack.Restart();
  Stack.PushSavedBase(0, 0);
  FlowState.Hooks = RuntimeHooks().ExceptionHooks;
  // Folding runs nodes at any time during a compilation.
  SetProgramState(psRunning);
}

}  // namespace zym
