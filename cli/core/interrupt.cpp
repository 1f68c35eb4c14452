#include "cli/core/interrupt.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace zym::cli {

namespace {

struct TTarget {
  TStopRequest request;
  void* context;
};

// The target is swapped as one pointer so the handler never sees a request
// paired with another run's context.
std::atomic<const TTarget*> target{nullptr};
std::atomic<int> interrupts{0};
TTarget slots[2];
int nextSlot = 0;

extern "C" void OnInterrupt(int) {
  const int n = interrupts.fetch_add(1, std::memory_order_relaxed) + 1;
  const TTarget* t = target.load(std::memory_order_acquire);
  if (n == 1 && t) {
    t->request(t->context);
    return;
  }
  _exit(130);
}

}  // namespace

void InstallInterruptHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
  });
}

void SetInterruptTarget(TStopRequest request, void* context) noexcept {
  if (!request) {
    target.store(nullptr, std::memory_order_release);
    return;
  }
  // Two slots: the one being written is never the one the handler may read.
  TTarget& slot = slots[nextSlot];
  nextSlot ^= 1;
  slot = {request, context};
  target.store(&slot, std::memory_order_release);
}

int InterruptCount() noexcept { return interrupts.load(std::memory_order_relaxed); }

}  // namespace zym::cli
