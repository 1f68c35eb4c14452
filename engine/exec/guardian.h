// The run time-out guardian: one thread for the whole process that stops
// executions whose RunBody outlived its time-out.
//
// The queue is sorted by deadline, latest first, so the earliest deadline is
// the last record. The thread sleeps until that deadline (or until a new
// record arrives), then stops every watched run whose deadline has passed.
// It calls Stop while holding the queue lock, so once UnwatchRun has
// returned the guardian never stops that run for that record.
//
// Lifetime: the engine starts the thread when it starts up (StartGuardian)
// and ends it at shutdown (ShutdownGuardian: told to terminate, woken,
// joined). A WatchRun while no thread runs starts one, so a host that
// never starts the engine formally still gets its time-outs; a thread
// still running at process exit is ended and joined then.
//
// Deadlines are points of the monotonic clock rather than local date-times:
// a clock change (daylight saving, a time server) can neither cut a run
// short nor let it run on.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "zym/exec/execution.h"

namespace zym {

using TGuardClock = std::chrono::steady_clock;

// One guarded run. A cleared execution marks a record whose run ended
// before its deadline; the thread discards it when it reaches it.
struct TzymGuardedExecution {
  Ref<IzymProgramExecution> Exec;
  TGuardClock::time_point Deadline;
};

// The guardian's queue: sorted by deadline in descending order, so the
// earliest deadline is the last record. Not locked itself; the guardian
// guards it with its queue lock.
class TzymGuardedExecutionList {
 public:
  // Inserts before the records of an equal deadline, so that of several
  // runs due at once the one watched first is served first.
  void Insert(TzymGuardedExecution record);
  // Clears the execution of the first record that holds `exec`; answers
  // the reference it held (null when none), for the caller to release
  // outside its lock.
  Ref<IzymProgramExecution> Clear(const IzymProgramExecution* exec);

  int32_t Count() const noexcept { return int32_t(items_.size()); }
  bool Empty() const noexcept { return items_.empty(); }
  TzymGuardedExecution& Last() { return items_.back(); }
  void RemoveLast() { items_.pop_back(); }
  const TzymGuardedExecution& Items(int32_t i) const { return items_.at(size_t(i)); }
  // Records that still guard a run.
  int32_t WatchedCount() const noexcept;
  bool Holds(const IzymProgramExecution* exec) const noexcept;
  void ClearAll() noexcept { items_.clear(); }

 private:
  std::vector<TzymGuardedExecution> items_;
};

// Starts the guardian thread unless it runs. Called at engine start-up.
void StartGuardian();
// Ends the guardian thread: terminate, wake, join. Records still queued are
// dropped without stopping their runs. Called at engine shutdown.
void ShutdownGuardian();
// Whether the guardian thread runs now.
bool GuardianRunning();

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
