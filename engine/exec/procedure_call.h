// The run of a script routine's body, in line for the call nodes.
#pragma once

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/reg_code.h"

namespace zym {

// The body on a frame whose local cells are already reserved; the flow
// status of the caller is kept across the body.
[[gnu::always_inline]] inline void TzymProcedure::RunBodyInFrame(TzymExecution& exec) const {
  if (RegCode && !exec.Debugging) [[likely]] {
    RunRegisterBody(exec, *this);
    return;
  }
  exec.ActiveProgram = this;
  const TFlowStatus saved = exec.FlowStatus;
  exec.FlowStatus = fsNone;
  try {
    exec.StepHook(InitBlock.get());
    if (InitBlock->Count()) InitBlock->Execute(exec);
    exec.StepHook(MainBlock.get());
    MainBlock->Execute(exec);
  } catch (...) {
    exec.FlowStatus = saved;
    throw;
  }
  exec.FlowStatus = saved;
}

// The body's cells go on top of the frame for the run of the body.
[[gnu::always_inline]] inline void TzymProcedure::RunBody(TzymExecution& exec) const {
  if (EntryChecks || ExitChecks) [[unlikely]] {
    RunChecked(exec);
    return;
  }
  exec.ActiveProgram = this;
  const int32_t cells = CellCount();
  exec.Stack.Reserve(cells);
  try {
    RunBodyInFrame(exec);
  } catch (...) {
    exec.Stack.Drop(cells);
    throw;
  }
  exec.Stack.Drop(cells);
}

}  // namespace zym
