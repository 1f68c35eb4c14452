// The state of one run. TzymExecution is what the nodes see: the data
// stack, the flow status, the call stack, the run state with its stop
// request, the failure point and the random generator.
// TzymProgramExecution adds the run protocol a host drives (BeginProgram,
// RunBody, FinishProgram, Stop) and turns every run-time failure into a
// message; TzymCompilerExecution is the compiler's execution for folding.
//
// Class tree: IzymExecution (the general interface) <- TzymExecution <-
// IzymProgramExecution (the host interface) <- TzymProgramExecution, and
// TzymExecution <- TzymCompilerExecution.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zym/exec/expr_base.h"
#include "zym/exec/flow_state.h"
#include "zym/exec/script_errors.h"
#include "zym/exec/stack.h"
#include "zym/lexer/messages.h"
#include "zym/util/containers.h"
#include "zym/util/random.h"

namespace zym {

class TzymExecution;
class TzymProgramExecution;
class TzymMainProgram;
class IzymProgram;
class TzymResult;
class TSymbol;
class TSymbolTable;
class TFuncSymbol;
class TResourceStringSymbol;
class TzymCompiler;
struct TScriptObjList;

enum TRunState : uint8_t { psNotRunnable = 0, psReadyToRun, psRunning, psStopRequested, psEnding };

// ---------------------------------------------------------------- what hosts and later layers plug in

// A debugger a host attaches to an execution.
class IDebugger : public TRefCountedObject {
  ZYM_CLASS(IDebugger, TRefCountedObject)
 public:
  virtual void DebugBegin(TzymExecution& exec) = 0;
  virtual void DebugStep(TzymExecution& exec, const TExprBase* expr) = 0;
  virtual void DebugEnd(TzymExecution& exec) = 0;
  virtual void DebugEnterCall(TzymExecution& exec, const TExprBase* callExpr) = 0;
  virtual void DebugLeaveCall(TzymExecution& exec, const TzymExprLocation& entry) = 0;
  // The last statement stepped, or null.
  virtual const TExprBase* DebugLastStep() = 0;
};

// Language-extension state of a run. Nothing in the engine provides one.
class IzymEnvironment : public TRefCountedObject {
  ZYM_CLASS(IzymEnvironment, TRefCountedObject)
};

// Translates resource strings and texts at run time.
class IzymLocalizer : public TRefCountedObject {
  ZYM_CLASS(IzymLocalizer, TRefCountedObject)
 public:
  virtual UnicodeString LocalizeSymbol(const TResourceStringSymbol& rs) = 0;
  virtual UnicodeString LocalizeString(const UnicodeString& text) = 0;
};

// The execution's side of a program-info object (the name-based accessor
// host and internal routines get). The info layer derives from it.
class TzymProgramInfoBase {
 public:
  virtual ~TzymProgramInfoBase() = default;
  // Binds the info to a call of `routine`, or to the main program's table
  // when `routine` is null.
  virtual void Bind(TFuncSymbol* routine) = 0;
};

// The script objects alive in one execution, kept by the object runtime.
class TzymLiveObjectList {
 public:
  virtual ~TzymLiveObjectList() = default;
  virtual int32_t Count() const = 0;
  // Every listed object loses its link to the execution and its field
  // data; the list is emptied.
  virtual void ReleaseAll() = 0;
};

// Services that later layers install before anything runs. Each is null
// until its layer sets it; the run protocol skips what is missing.
struct TzymRuntimeHooks {
  // The routine a call node calls, or null when `expr` is no call node.
  TSymbol* (*CalledRoutine)(const TExprBase* expr) = nullptr;
  // A program info bound to `exec`.
  std::unique_ptr<TzymProgramInfoBase> (*NewProgramInfo)(TzymExecution& exec) = nullptr;
  // The live-object list of a new program execution.
  std::unique_ptr<TzymLiveObjectList> (*NewLiveObjectList)(TzymProgramExecution& exec) = nullptr;
  // The script object of class "EAssertionFailed" made with `text`, its
  // exception context already without the constructor's own entry.
  Ref<TRefCountedObject> (*NewAssertionObject)(TzymExecution& exec, const UnicodeString& text) = nullptr;
  // The operating-system file system of a run whose program names none.
  Ref<TRefCountedObject> (*NewOSFileSystem)() = nullptr;
  // What exception handling needs from the object runtime; each program
  // execution hands it to its flow state (TzymFlowState::Hooks).
  const TExceptionHooks* ExceptionHooks = nullptr;
  // The script-object list of `exec`, where constructors list new objects;
  // null when the execution lists none.
  TScriptObjList* (*ObjectList)(TzymExecution& exec) = nullptr;
};
TzymRuntimeHooks& RuntimeHooks() noexcept;

// The call stack of one script exception object.
struct TzymExceptionContext {
  TzymExprLocationArray CallStack;
  void DropFirst(int32_t n);
  void ReplaceFirstExpr(const TExprBase* expr);
};

// ---------------------------------------------------------------- executions

// The general execution interface, offered by program executions and by the
// compiler's execution.
class IzymExecution : public TRefCountedObject {
  ZYM_CLASS(IzymExecution, TRefCountedObject)
 public:
  virtual TRefCountedObject* SelfObject() = 0;
  virtual TzymMessageList& Msgs() = 0;
  virtual IDebugger* Debugger() const = 0;
  // Also sets Debugging to whether a debugger was given.
  virtual void SetDebugger(IDebugger* debugger) = 0;
  virtual TzymExecution* ExecutionInstance() = 0;
  virtual void* HostTag() const = 0;
  virtual void SetHostTag(void* tag) = 0;
  virtual TStackMixIn& GetStack() = 0;
  virtual TRunState ProgramState() const = 0;
  // Active calls, most recent first (the initial entry is not included).
  virtual TzymExprLocationArray CaptureCallStack() const = 0;
};

class TzymExecution : public IzymExecution {
  ZYM_CLASS(TzymExecution, IzymExecution)
 public:
  static constexpr const char16_t* kScriptWasStopped = u"Script was stopped.";
  static constexpr const char16_t* kMaxRecursionExceeded = u"Maximal recursion exceeded (%d calls)";
  static constexpr const char16_t* kNativeStackExhausted =
      u"Maximal recursion exceeded (%d calls exhausted the native stack)";
  static constexpr const char16_t* kAssertionFailed = u"Assertion failed%s%s";

  TzymExecution();

  // IzymExecution
  TRefCountedObject* SelfObject() override { return this; }
  IDebugger* Debugger() const override { return debugger_.get(); }
  void SetDebugger(IDebugger* debugger) override;
  TzymExecution* ExecutionInstance() override { return this; }
  void* HostTag() const override { return hostTag_; }
  void SetHostTag(void* tag) override { hostTag_ = tag; }
  TStackMixIn& GetStack() override { return Stack; }
  TRunState ProgramState() const noexcept final {
    return TRunState(state_.load(std::memory_order_acquire) & kStateMask);
  }
  TzymExprLocationArray CaptureCallStack() const override;

  virtual int32_t ActiveCallCount() const;
  virtual UnicodeString TranslateSymbol(const TResourceStringSymbol& rs);
  virtual UnicodeString TranslateText(const UnicodeString& text);

  // Called before every statement: the only place a stop takes effect. The
  // inline part is one relaxed byte load and test: the state byte reads
  // exactly psRunning only while the run goes on undisturbed (no stop
  // request, no debugger attached).
  [[gnu::always_inline]] void StepHook(const TExprBase* expr) {
    if (state_.load(std::memory_order_relaxed) != psRunning) [[unlikely]] StepHookSlow(expr);
  }
  // Marks a stop request (psRunning -> psStopRequested; any other state is
  // left alone); the run ends at the next StepHook. Safe from any thread
  // (a time-out guardian, a host's stop button, a signal-driven runner).
  void Stop() noexcept;
  void SetProgramState(TRunState s) noexcept;

  // Call stack of (call expression, calling program) pairs.
  [[gnu::always_inline]] void EnterCall(const TExprBase* callExpr) {
    EnterCallAt(callExpr, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  }
  // The same for a call that stands at native stack address `here` (the
  // register interpreter's calls, which take none of it, count as if they
  // did).
  [[gnu::always_inline]] void EnterCallAt(const TExprBase* callExpr, uintptr_t here) {
    // The native stack grows downward; below the limit the slow path tells
    // whether the budget is spent (and sets the limit at the outermost call).
    if (callStack_.Count() >= Stack.Params.MaxRecursionDepth || Debugging || here < nativeStackLimit_)
        [[unlikely]] {
      EnterCallSlow(callExpr, here);
      return;
    }
    callStack_.Push(TzymExprLocation{callExpr, ActiveProgram});
  }
  // The next script call measures the native stack from where it stands.
  void ResetNativeStackLimit() noexcept { nativeStackLimit_ = UINTPTR_MAX; }
  [[gnu::always_inline]] void LeaveCall() {
    if (Debugging) [[unlikely]] {
      LeaveCallSlow();
      return;
    }
    ActiveProgram = callStack_.Pop().Prog;
  }

  // The first statement an exception in flight passed, with its call stack.
  void NoteFailurePoint(const TExprBase* expr);
  void ForgetFailurePoint() noexcept;
  const TExprBase* FailurePoint() const noexcept { return failurePoint_; }
  const TzymExprLocationArray& FailureCallStack() const noexcept { return failureCallStack_; }

  double RandomFloat() noexcept { return zym::RandomFloat(RandomState); }

  // Program info for a host or internal routine call: the spare one when
  // there is one, else a new one; null until the info layer is installed.
  std::unique_ptr<TzymProgramInfoBase> BorrowCallInfo(TFuncSymbol* routine);
  // Takes the info back (kept as the spare when there is none).
  void ReturnCallInfo(std::unique_ptr<TzymProgramInfoBase> info) noexcept;

  // Raise the script's assertion failure (EScriptAssertionFailed) at `pos`.
  [[noreturn]] void FailAssertion(const UnicodeString& message, const TScriptPos& pos);
  [[noreturn]] void FailAssertionFormat(std::u16string_view format, std::span<const FormatArg> args,
                                        const TScriptPos& pos);

  TStackMixIn Stack;
  TFlowStatus FlowStatus = fsNone;
  const TzymProgram* ActiveProgram = nullptr;
  // Unused by the engine: the blocks and exception statements keep the
  // current block table and the handled exception objects in the flow
  // state (FlowStateOf, exec/flow_state.h), which every program execution
  // embeds. Kept so that code written against them still compiles.
  TSymbolTable* CurrentBlockTable = nullptr;
  std::vector<Ref<TRefCountedObject>> HandledExceptions;
  // A host object a static constructor call attaches to the object it
  // makes; set only while host code calls a script routine.
  void* PendingExternalObject = nullptr;
  uint64_t RandomState;
  bool Debugging = false;

 protected:
  ~TzymExecution() override;
  [[gnu::cold, gnu::noinline]] void StepHookSlow(const TExprBase* expr);
  // The recursion limit and the debugger's view of calls.
  [[gnu::noinline]] void EnterCallSlow(const TExprBase* callExpr, uintptr_t here);
  [[gnu::noinline]] void LeaveCallSlow();
  [[noreturn, gnu::cold]] void RaiseStopped(const TExprBase* expr);
  void SetDebugging(bool on) noexcept;
  // Back to the single initial pair, standing for `mainProgram`.
  void ResetCallStack(const TzymProgram* mainProgram);

  // The run state in the low bits and kDebugBit while a debugger is
  // attached, in one byte so that StepHook needs one test and a Stop from
  // another thread can never be lost to a concurrent state or debugger
  // change: every writer changes the byte by compare-and-swap.
  static constexpr uint8_t kStateMask = 0x7F;
  static constexpr uint8_t kDebugBit = 0x80;

  TCompactStack<TzymExprLocation> callStack_;
  // Below this the next script call raises; the largest value until the
  // first call of a run measures the thread's stack.
  uintptr_t nativeStackLimit_ = UINTPTR_MAX;
  std::atomic<uint8_t> state_{psReadyToRun};
  const TExprBase* failurePoint_ = nullptr;
  TzymExprLocationArray failureCallStack_;
  Ref<IDebugger> debugger_;
  void* hostTag_ = nullptr;
  std::unique_ptr<TzymProgramInfoBase> spareInfo_;
};

// The text of an assertion failure without the bracketed position
// FailAssertion put into it (and the blank before it).
UnicodeString TrimAssertionText(const UnicodeString& text);

// ---------------------------------------------------------------- the host's view of a run

class IzymProgramExecution : public TzymExecution {
  ZYM_CLASS(IzymProgramExecution, TzymExecution)
 public:
  // SelfObject, Msgs, Debugger, ExecutionInstance, HostTag, GetStack,
  // ProgramState, CaptureCallStack and Stop come from the bases.
  TzymRuntimeMessageList& Msgs() override = 0;
  virtual TzymProgramInfoBase* Info() = 0;
  virtual TzymResult* Output() const = 0;
  virtual int32_t LiveObjectCount() const = 0;
  virtual IzymProgram* OwnerProgram() const = 0;
  virtual IzymEnvironment* Environment() const = 0;
  virtual void SetEnvironment(IzymEnvironment* env) = 0;
  virtual IzymLocalizer* Localizer() const = 0;
  virtual void SetLocalizer(IzymLocalizer* localizer) = 0;
  virtual void RunWhole(int32_t timeoutMilliseconds = 0) = 0;
  virtual void RunWholeWith(std::span<const Variant> parameters, int32_t timeoutMilliseconds = 0) = 0;
  virtual void RunWholeWith(const Variant& parameters, int32_t timeoutMilliseconds = 0) = 0;
  virtual void BeginProgram() = 0;
  virtual void RunBody(int32_t timeoutMilliseconds = 0) = 0;
  virtual void FinishProgram() = 0;
  // Refuses with "Script is still running!" while psRunning; a stopped run
  // is finished. Releasing an execution never raises (see execution.cpp).
  virtual void Close() = 0;

 protected:
  ~IzymProgramExecution() override = default;
};

class TzymProgramExecution final : public IzymProgramExecution, public TFlowStateHolder {
  ZYM_CLASS(TzymProgramExecution, IzymProgramExecution)
 public:
  static constexpr const char16_t* kAlreadyRunning = u"Script is already running!";
  static constexpr const char16_t* kReadyToRunExpected = u"ProgramState \"psReadyToRun\" expected.";
  static constexpr const char16_t* kRunningExpected = u"Program state psRunning expected";
  static constexpr const char16_t* kNotStarted = u"Program was not started!";
  static constexpr const char16_t* kStillRunning = u"Script is still running!";
  static constexpr const char16_t* kBreakWithoutLoop = u"break without for/while/repeat or case";
  static constexpr const char16_t* kContinueWithoutLoop = u"continue without for/while/repeat or case";
  static constexpr const char16_t* kInfoBeforeBegin = u"Must call BeginProgram before accessing Info";

  // Use TzymMainProgram::NewExecution.
  explicit TzymProgramExecution(TzymMainProgram& program);

  // IzymExecution / IzymProgramExecution
  TzymRuntimeMessageList& Msgs() override { return msgs_; }
  TzymProgramInfoBase* Info() override;
  TzymResult* Output() const override { return output_.get(); }
  int32_t LiveObjectCount() const override;
  IzymProgram* OwnerProgram() const override;
  IzymEnvironment* Environment() const override { return environment_.get(); }
  void SetEnvironment(IzymEnvironment* env) override { environment_ = Ref<IzymEnvironment>(env); }
  IzymLocalizer* Localizer() const override { return localizer_.get(); }
  void SetLocalizer(IzymLocalizer* localizer) override { localizer_ = Ref<IzymLocalizer>(localizer); }
  void RunWhole(int32_t timeoutMilliseconds = 0) override;
  void RunWholeWith(std::span<const Variant> parameters, int32_t timeoutMilliseconds = 0) override;
  void RunWholeWith(const Variant& parameters, int32_t timeoutMilliseconds = 0) override;
  void BeginProgram() override;
  void RunBody(int32_t timeoutMilliseconds = 0) override;
  void FinishProgram() override;
  void Close() override;
  UnicodeString TranslateSymbol(const TResourceStringSymbol& rs) override;
  UnicodeString TranslateText(const UnicodeString& text) override;

  TzymMainProgram& Program() const noexcept { return *owner_; }
  TzymLiveObjectList* Objects() const noexcept { return objects_.get(); }
  const Ref<TRefCountedObject>& RunFileSystem() const noexcept { return runFileSystem_; }
  // Read by the script functions Param, ParamStr and ParamCount.
  std::vector<Variant> RunParameters;

  // Records a run-time error: resolves the call stack into positions and
  // names, and keeps the program alive for as long as the message lives.
  void AddRuntimeError(const TScriptPos& pos, const UnicodeString& text, const TzymExprLocationArray& callStack);

 protected:
  ~TzymProgramExecution() override;

 private:
  // The protocol step for an exception that is no script error: positioned
  // at the failure point, naming the called routine when that is a call.
  void AddFailureError(const UnicodeString& text);
  void FinishCore();

  Ref<TzymMainProgram> owner_;
  TzymRuntimeMessageList msgs_;
  std::unique_ptr<TzymLiveObjectList> objects_;
  std::unique_ptr<TzymProgramInfoBase> info_;
  Ref<TzymResult> output_;
  Ref<TRefCountedObject> runFileSystem_;
  bool finalBlockRan_ = false;  // this run's FinalBlock was started
  Ref<IzymEnvironment> environment_;
  Ref<IzymLocalizer> localizer_;
};

// The execution on which the compiler evaluates constant expressions. Its
// messages also go to the compilation's list; it has no call stack.
class TzymCompilerExecution final : public TzymExecution, public TFlowStateHolder {
  ZYM_CLASS(TzymCompilerExecution, TzymExecution)
 public:
  // Level 1, chunks of 512 cells, no size limit, 1024 calls, 10 exceptions.
  static TStackParameters DefaultStackParameters() noexcept;

  TzymCompilerExecution(TzymCompiler* compiler, TzymCompileMessageList* compileMsgs,
                        const TStackParameters& params = DefaultStackParameters());

  TzymOptimizationMessageList& Msgs() override { return msgs_; }
  TzymExprLocationArray CaptureCallStack() const override { return {}; }
  int32_t ActiveCallCount() const override { return 0; }

  TzymCompiler* Compiler;

 private:
  TzymOptimizationMessageList msgs_;
};

}  // namespace zym
