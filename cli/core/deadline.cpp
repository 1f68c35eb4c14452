#include "cli/core/deadline.h"

namespace zym::cli {

TRunDeadline::TRunDeadline(IzymProgramExecution* exec, int32_t milliseconds)
    : exec_(exec), deadline_(TClock::now() + std::chrono::milliseconds(milliseconds)), armed_(milliseconds > 0) {
  if (!armed_) return;
  watcher_ = std::thread([this] {
    std::unique_lock<std::mutex> hold(lock_);
    // Stop is called under the lock, so once the destructor holds it the
    // run is never stopped again.
    if (!wake_.wait_until(hold, deadline_, [this] { return ended_; })) exec_->Stop();
  });
}

TRunDeadline::~TRunDeadline() {
  if (!armed_) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
  }
  wake_.notify_one();
  watcher_.join();
}

bool TRunDeadline::Passed() const noexcept { return armed_ && TClock::now() >= deadline_; }

}  // namespace zym::cli
