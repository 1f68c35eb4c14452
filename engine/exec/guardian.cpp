#include "zym/exec/guardian.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "zym/util/critical_section.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zym {

// ---------------------------------------------------------------- the queue

void TzymGuardedExecutionList::Insert(TzymGuardedExecution record) {
  auto at = std::find_if(items_.begin(), items_.end(),
                         [&](const TzymGuardedExecution& r) { return r.Deadline <= record.Deadline; });
  items_.insert(at, std::move(record));
}

Ref<IzymProgramExecution> TzymGuardedExecutionList::Clear(const IzymProgramExecution* exec) {
  for (TzymGuardedExecution& r : items_)
    if (r.Exec.get() == exec) return std::move(r.Exec);
  return nullptr;
}

int32_t TzymGuardedExecutionList::WatchedCount() const noexcept {
  return int32_t(std::count_if(items_.begin(), items_.end(), [](const TzymGuardedExecution& r) { return bool(r.Exec); }));
}

bool TzymGuardedExecutionList::Holds(const IzymProgramExecution* exec) const noexcept {
  return std::any_of(items_.begin(), items_.end(), [&](const TzymGuardedExecution& r) { return r.Exec.get() == exec; });
}

// ---------------------------------------------------------------- the thread

namespace {

// The nearest facilities of the platform: a thread name of at most 15
// characters, and the highest priority a thread gets without a real-time
// policy (a failure to raise it only costs promptness).
void MarkGuardianThread() {
#if defined(__linux__)
  pthread_setname_np(pthread_self(), "ZymScript Guard");
  setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -20);
#endif
}

class TzymGuardianThread {
 public:
  TzymGuardianThread() = default;
  TzymGuardianThread(const TzymGuardianThread&) = delete;
  TzymGuardianThread& operator=(const TzymGuardianThread&) = delete;
  // A thread still running at process exit is ended like at shutdown.
  ~TzymGuardianThread() { Shutdown(); }

  void Start() {
    std::lock_guard<std::mutex> life(lifeLock_);
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    StartLocked();
  }

  void Shutdown() {
    std::lock_guard<std::mutex> life(lifeLock_);
    {
      std::lock_guard<TFixedCriticalSection> lock(lock_);
      if (!thread_.joinable()) return;
      terminated_ = true;
      signaled_ = true;
    }
    wake_.notify_one();
    thread_.join();
    TzymGuardedExecutionList dropped;  // released outside the lock
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    std::swap(dropped, queue_);
    terminated_ = false;
    signaled_ = false;
  }

  bool Running() {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return thread_.joinable();
  }

  void Watch(IzymProgramExecution* exec, int32_t milliseconds) {
    const TGuardClock::time_point deadline = TGuardClock::now() + std::chrono::milliseconds(milliseconds);
    {
      std::lock_guard<TFixedCriticalSection> lock(lock_);
      if (!thread_.joinable()) StartLocked();
      queue_.Insert(TzymGuardedExecution{Ref<IzymProgramExecution>(exec), deadline});
      signaled_ = true;
    }
    wake_.notify_one();
  }

  void Unwatch(IzymProgramExecution* exec) {
    Ref<IzymProgramExecution> dropped;  // released outside the lock
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    dropped = queue_.Clear(exec);
  }

  int32_t QueueLength() {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return queue_.Count();
  }

  int32_t WatchedCount() {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return queue_.WatchedCount();
  }

  bool Watches(const IzymProgramExecution* exec) {
    std::lock_guard<TFixedCriticalSection> lock(lock_);
    return queue_.Holds(exec);
  }

 private:
  // Under lock_. A thread that ends (Shutdown) is joined before another
  // starts, so there is at most one.
  void StartLocked() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }

  // Each round stops the runs whose deadline has passed and drops the
  // records of ended runs, from the earliest deadline on, up to the first
  // run still within its time-out; then sleeps until that run's deadline or
  // until a new record (or termination) wakes it.
  void Run() {
    MarkGuardianThread();
    std::vector<Ref<IzymProgramExecution>> done;
    std::unique_lock<TFixedCriticalSection> lock(lock_);
    while (!terminated_) {
      const TGuardClock::time_point now = TGuardClock::now();
      while (!queue_.Empty()) {
        TzymGuardedExecution& last = queue_.Last();
        if (last.Exec && last.Deadline > now) break;
        if (last.Exec) {
          last.Exec->Stop();
          done.push_back(std::move(last.Exec));
        }
        queue_.RemoveLast();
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
      if (queue_.Empty()) {
        wake_.wait(lock, woken);
      } else {
        // A copy: the queue may grow (and move) while the lock is free.
        const TGuardClock::time_point until = queue_.Last().Deadline;
        wake_.wait_until(lock, until, woken);
      }
      signaled_ = false;  // the auto-reset event
    }
  }

  std::mutex lifeLock_;  // orders Start and Shutdown
  TFixedCriticalSection lock_;
  std::condition_variable_any wake_;
  bool signaled_ = false;
  bool terminated_ = false;
  TzymGuardedExecutionList queue_;
  std::thread thread_;
};

TzymGuardianThread& Guardian() {
  static TzymGuardianThread guardian;
  return guardian;
}

}  // namespace

void StartGuardian() { Guardian().Start(); }

void ShutdownGuardian() { Guardian().Shutdown(); }

bool GuardianRunning() { return Guardian().Running(); }

void WatchRun(IzymProgramExecution* exec, int32_t milliseconds) { Guardian().Watch(exec, milliseconds); }

void UnwatchRun(IzymProgramExecution* exec) { Guardian().Unwatch(exec); }

int32_t GuardianQueueLength() { return Guardian().QueueLength(); }

int32_t GuardianWatchedCount() { return Guardian().WatchedCount(); }

bool GuardianWatches(const IzymProgramExecution* exec) { return Guardian().Watches(exec); }

}  // namespace zym
