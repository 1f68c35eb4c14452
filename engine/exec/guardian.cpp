#include "exec/guardian.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "exec/execution.h"
#include "util/critical_section.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace zym {

namespace {

using TGuardClock = std::chrono::steady_clock;

// One guarded run. A cleared reference marks a record whose run ended; the
// thread discards it when it reaches it.
struct TzymGuardedExecution {
  Ref<IzymProgramExecution> Exec;
  TGuardClock::time_point Deadline;
};

class TzymGuardianThread {
 public:
  TzymGuardianThread() = default;
  TzymGuardianThread(const TzymGuardianThread&) = delete;
  TzymGuardianThread& operator=(const TzymGuardianThread&) = delete;

  // Told to terminate, woken and joined at process exit.
  ~TzymGuardianThread() {
    {
      std::lock_guard<TFixedCriticalSection> lock(lock_);
      terminated_ = true;
      signaled_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    queue_.clear();
  }

  void Watch(IzymProgramExecution* exec, int32_t milliseconds) {
    TGuardClock::time_point deadline = TGuardClock::now() + std::chrono::milliseconds(milliseconds);
    {
      std::lock_guard<TFixedCriticalSection> lock(lock_);
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      // Latest deadline first; a new record goes before those of an equal
      // deadline, so the older of them is served first.
      auto at = std::find_if(queue_.begin(), queue_.end(),
                             [&](const TzymGuardedExecution& r) { return r.Deadline <= deadline; });
      queue_.insert(at, TzymGuardedExecution{Ref<IzymProgramExecution>(exec), deadline});
      signaled_ = true;
    }
    wake_.notify_one();
  }

  void Unwatch(IzymProgramExecution* exec) {
    Ref<IzymProgramExecution> dropped;  // released outside the lock
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    for (TzymGuardedExecution& r : queue_) {
      if (r.Exec.get() == exec) {
        dropped = std::move(r.Exec);
        break;
      }
    }
  }

  int32_t QueueLength() {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return int32_t(queue_.size());
  }

  int32_t WatchedCount() {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return int32_t(std::count_if(queue_.begin(), queue_.end(), [](const TzymGuardedExecution& r) {
      return bool(r.Exec);
    }));
  }

  bool Watches(const IzymProgramExecution* exec) {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return std::any_of(queue_.begin(), queue_.end(),
                       [&](const TzymGuardedExecution& r) { return r.Exec.get() == exec; });
  }

 private:
  // Each round stops the runs whose deadline has passed and drops the
  // records of ended runs, from the earliest deadline on, up to the first
  // run still within its time-out; then sleeps until that run's deadline or
  // until a new record (or termination) wakes it.
  void Run() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "ZymScript Guard");  // 15 characters at most
#endif
    std::vector<Ref<IzymProgramExecution>> done;
    std::unique_lock<TFixedCriticalSection> lock(lock_);
    while (!terminated_) {
      TGuardClock::time_point now = TGuardClock::now();
      while (!queue_.empty()) {
        TzymGuardedExecution& last = queue_.back();
        if (last.Exec && last.Deadline > now) break;
        if (last.Exec) {
          last.Exec->Stop();
          done.push_back(std::move(last.Exec));
        }
        queue_.pop_back();
      }
      if (!done.empty()) {
        // A released reference may be the last one; its execution must
        // not be destroyed under the queue lock.
        lock.unlock();
        done.clear();
        lock.lock();
        continue;
      }
      auto woken = [this] { return signaled_ || terminated_; };
      if (queue_.empty()) {
        wake_.wait(lock, woken);
      } else {
        // A copy: the queue may grow (and move) while the lock is free.
        const TGuardClock::time_point until = queue_.back().Deadline;
        wake_.wait_until(lock, until, woken);
      }
      signaled_ = false;
    }
  }

  TFixedCriticalSection lock_;
  std::condition_variable_any wake_;
  bool signaled_ = false;  // the auto-reset event
  bool terminated_ = false;
  std::vector<TzymGuardedExecution> queue_;
  std::thread thread_;
};

TzymGuardianThread& Guardian() {
  static TzymGuardianThread guardian;
  return guardian;
}

}  // namespace

void WatchRun(IzymProgramExecution* exec, int32_t milliseconds) { Guardian().Watch(exec, milliseconds); }

void UnwatchRun(IzymProgramExecution* exec) { Guardian().Unwatch(exec); }

int32_t GuardianQueueLength() { return Guardian().QueueLength(); }

int32_t GuardianWatchedCount() { return Guardian().WatchedCount(); }

bool GuardianWatches(const IzymProgramExecution* exec) { return Guardian().Watches(exec); }

}  // namespace zym
