// The state of one run, as the nodes see it: the data stack, the flow
// status, the call stack, the run state with its stop request, the failure
// point and the random generator. Program executions and the compiler's
// folding execution derive from it.
#pragma once

#include <atomic>
#include <cstdint>

#include "exec/expr_base.h"
#include "exec/script_errors.h"
#include "exec/stack.h"
#include "util/containers.h"
#include "util/random.h"

namespace zym {

class TzymMessageList;

enum TRunState : uint8_t { psNotRunnable = 0, psReadyToRun, psRunning, psStopRequested, psEnding };

class TzymExecution : public TRefCountedObject {
  ZYM_CLASS(TzymExecution, TRefCountedObject)
 public:
  static constexpr const char16_t* kScriptWasStopped = u"Script was stopped.";
  static constexpr const char16_t* kMaxRecursionExceeded = u"Maximal recursion exceeded (%d calls)";

  TzymExecution();
  ~TzymExecution() override;

  virtual TzymMessageList& Msgs() = 0;
  // Active calls, most recent first (the initial entry is not included).
  virtual TzymExprLocationArray CaptureCallStack() const;
  virtual int32_t ActiveCallCount() const;

  // Called before every statement: the only place a stop takes effect. The
  // inline part is one relaxed byte load.
  void StepHook(const TExprBase* expr) {
    if (attention_.load(std::memory_order_relaxed)) [[unlikely]] StepHookSlow(expr);
  }
  // Marks a stop request; the run ends at the next StepHook. Safe from any
  // thread (a time-out guardian, a signal-driven runner).
  void Stop() noexcept;
  TRunState ProgramState() const noexcept { return TRunState(state_.load(std::memory_order_acquire)); }
  void SetProgramState(TRunState s) noexcept;

  // Call stack of (call expression, calling program) pairs.
  void EnterCall(const TExprBase* callExpr);
  void LeaveCall() noexcept;

  // The first statement an exception in flight passed, with its call stack.
  void NoteFailurePoint(const TExprBase* expr);
  void ForgetFailurePoint() noexcept;
  const TExprBase* FailurePoint() const noexcept { return failurePoint_; }
  const TzymExprLocationArray& FailureCallStack() const noexcept { return failureCallStack_; }

  double RandomFloat() noexcept { return zym::RandomFloat(RandomState); }

  TStackMixIn Stack;
  TFlowStatus FlowStatus = fsNone;
  const TzymProgram* ActiveProgram = nullptr;
  // The current method's Self holder during a method call.
  Variant* SelfSlot = nullptr;
  uint64_t RandomState;
  bool Debugging = false;

 protected:
  [[gnu::cold, gnu::noinline]] void StepHookSlow(const TExprBase* expr);
  void UpdateAttention() noexcept;

  TCompactStack<TzymExprLocation> callStack_;
  std::atomic<uint8_t> state_{psReadyToRun};
  std::atomic<uint8_t> attention_{0};
  const TExprBase* failurePoint_ = nullptr;
  TzymExprLocationArray failureCallStack_;
};

}  // namespace zym
