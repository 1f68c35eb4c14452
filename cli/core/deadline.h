// The runner's --timeout: a deadline for the whole run of a script (its
// units' initialization, the body and the finalization), where the
// engine's own time-out guards a single RunBody.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <zym/zym.h>

namespace zym::cli {

// Stops `exec` when `milliseconds` have passed, from a thread of its own;
// 0 or less sets no deadline. The destructor ends the watch (and waits
// for the thread), so the execution is never stopped after it.
class TRunDeadline {
 public:
  TRunDeadline(IzymProgramExecution* exec, int32_t milliseconds);
  ~TRunDeadline();
  TRunDeadline(const TRunDeadline&) = delete;
  TRunDeadline& operator=(const TRunDeadline&) = delete;

  // Whether the deadline has passed (whether or not the stop took effect).
  bool Passed() const noexcept;

 private:
  using TClock = std::chrono::steady_clock;

  IzymProgramExecution* exec_;
  TClock::time_point deadline_;
  bool armed_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool ended_ = false;
  std::thread watcher_;
};

}  // namespace zym::cli
