// The run of a script routine's body, in line for the call nodes.
#pragma once

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/reg_code.h"

namespace zym {

// The body on a frame whose local cells are already reserved.
//
// A call is only ever made while the flow status is fsNone: statements run
// only then, and a finally part, a destructor or a routine's exit
// conditions set it to fsNone before they run (and restore it after). So
// the body starts with fsNone as it stands, and an exit of the body, which
// leaves fsExit, ends here: the caller gets fsNone back without the status
// being saved and restored around each call. An exception leaves it as the
// handler that catches it finds it: fsNone, since none is raised while a
// jump is under way.
[[gnu::always_inline]] inline void TzymProcedure::RunBodyInFrame(TzymExecution& exec) const {
  if (RegCode && !exec.Debugging) [[likely]] {
    RunRegisterBody(exec, *this);
    return;
  }
  exec.ActiveProgram = this;
  exec.StepHook(InitBlock.get());
  if (InitBlock->Count()) InitBlock->Execute(exec);
  exec.StepHook(MainBlock.get());
  MainBlock->Execute(exec);
  exec.FlowStatus = fsNone;
}

// The body's cells go on top of the frame for the run of the body. Host
// code may call in at any moment, so this path keeps the caller's status.
[[gnu::always_inline]] inline void TzymProcedure::RunBody(TzymExecution& exec) const {
  if (EntryChecks || ExitChecks) [[unlikely]] {
    RunChecked(exec);
    return;
  }
  exec.ActiveProgram = this;
  const int32_t cells = CellCount();
  exec.Stack.Reserve(cells);
  const TFlowStatus saved = exec.FlowStatus;
  exec.FlowStatus = fsNone;
  try {
    RunBodyInFrame(exec);
  } catch (...) {
    exec.FlowStatus = saved;
    exec.Stack.Drop(cells);
    throw;
  }
  exec.FlowStatus = saved;
  if (FrameStaysUnmanaged())
    exec.Stack.DropUnmanaged(cells);
  else
    exec.Stack.Drop(cells);
}

}  // namespace zym
