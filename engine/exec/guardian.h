// The run time-out guardian: one thread for the whole process that stops
// executions whose RunBody outlived its time-out.
//
// The queue is sorted by deadline, latest first, so the earliest deadline is
// the last record. The thread sleeps until that deadline (or until a new
// record arrives), then stops every watched run whose deadline has passed.
// It calls Stop while holding the queue lock, so once UnwatchRun has
// returned the guardian never stops that run for that record. The thread
// starts with the first watched run and is joined at process exit.
#pragma once

#include <cstdint>

namespace zym {

class IzymProgramExecution;

// Guards `exec` for `milliseconds` from now.
void WatchRun(IzymProgramExecution* exec, int32_t milliseconds);
// Ends the guard of `exec` (the first record for it); its record is
// discarded by the thread later.
void UnwatchRun(IzymProgramExecution* exec);

// Diagnostics: records in the queue, and those still guarding a run.
int32_t GuardianQueueLength();
int32_t GuardianWatchedCount();
// Whether `exec` is guarded now.
bool GuardianWatches(const IzymProgramExecution* exec);

}  // namespace zym
