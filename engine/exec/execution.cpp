#include "exec/execution.h"

#include "util/format.h"

namespace zym {

TzymExecution::TzymExecution() : RandomState(NewRandomState()) {
  // The initial pair stands for the main program, which nothing called.
  callStack_.Push(TzymExprLocation{});
}

TzymExecution::~TzymExecution() = default;

TzymExprLocationArray TzymExecution::CaptureCallStack() const {
  TzymExprLocationArray result;
  int32_t calls = callStack_.Count() - 1;
  result.reserve(size_t(calls > 0 ? calls : 0));
  for (int32_t i = 0; i < calls; ++i) result.push_back(callStack_.FromTop(i));
  return result;
}

int32_t TzymExecution::ActiveCallCount() const { return callStack_.Count() - 1; }

void TzymExecution::UpdateAttention() noexcept {
  bool stop = ProgramState() == psStopRequested;
  attention_.store(uint8_t(stop || Debugging), std::memory_order_relaxed);
}

void TzymExecution::SetProgramState(TRunState s) noexcept {
  state_.store(s, std::memory_order_release);
  UpdateAttention();
}

// Only a running execution can be asked to stop; a compare-and-swap keeps a
// concurrent state change (ending, restarting) from being overwritten.
void TzymExecution::Stop() noexcept {
  uint8_t expected = psRunning;
  if (state_.compare_exchange_strong(expected, psStopRequested, std::memory_order_acq_rel))
    attention_.store(1, std::memory_order_relaxed);
}

void TzymExecution::StepHookSlow(const TExprBase* expr) {
  if (ProgramState() == psStopRequested) {
    EScriptStopped e{UnicodeString(kScriptWasStopped)};
    e.Pos = expr ? expr->Position() : NullPos;
    e.ScriptCallStack = CaptureCallStack();
    throw e;
  }
}

void TzymExecution::EnterCall(const TExprBase* callExpr) {
  // The pair count includes the initial pair, so the call that would make
  // MaxRecursionDepth calls active at once fails.
  if (callStack_.Count() + 1 > Stack.Params.MaxRecursionDepth) [[unlikely]] {
    NoteFailurePoint(callExpr);
    throw EScriptStackOverflow(Format(kMaxRecursionExceeded, {int64_t(Stack.Params.MaxRecursionDepth)}));
  }
  callStack_.Push(TzymExprLocation{callExpr, ActiveProgram});
}

void TzymExecution::LeaveCall() noexcept {
  ActiveProgram = callStack_.Peek().Prog;
  callStack_.Pop();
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

}  // namespace zym
