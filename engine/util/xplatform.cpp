#include "zym/util/xplatform.h"

#include <algorithm>
#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace zym::xplatform {

size_t PageSize() noexcept {
#if defined(_WIN32)
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  return si.dwPageSize;
#else
  static const size_t size = size_t(sysconf(_SC_PAGESIZE));
  return size;
#endif
}

void* ReserveAddressSpace(size_t bytes) noexcept {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
#else
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

bool CommitPages(void* p, size_t bytes) noexcept {
#if defined(_WIN32)
  return VirtualAlloc(p, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
  return mprotect(p, bytes, PROT_READ | PROT_WRITE) == 0;
#endif
}

void DecommitPages(void* p, size_t bytes) noexcept {
#if defined(_WIN32)
  VirtualFree(p, bytes, MEM_DECOMMIT);
#else
  madvise(p, bytes, MADV_DONTNEED);
  mprotect(p, bytes, PROT_NONE);
#endif
}

void ReleaseAddressSpace(void* p, size_t bytes) noexcept {
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes);
#endif
}

bool ExtendAddressSpace(void* end, size_t bytes) noexcept {
#if defined(_WIN32)
  // A Windows reservation is released as a whole; extending one is not
  // possible.
  (void)end;
  (void)bytes;
  return false;
#else
  // The address is a hint: the kernel answers another one when it is taken.
  void* p = mmap(end, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  if (p != end) {
    munmap(p, bytes);
    return false;
  }
  return true;
#endif
}

size_t AddressSpaceLimit() noexcept {
#if defined(_WIN32)
  return 0;
#else
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return size_t(limit.rlim_cur);
#endif
}

uintptr_t ThreadStackLow() noexcept {
  // A thread's stack stays where it is for the thread's life.
  thread_local uintptr_t low = 0;
  if (low) return low;
#if defined(_WIN32)
  ULONG_PTR lowest = 0, highest = 0;
  GetCurrentThreadStackLimits(&lowest, &highest);
  // The guard pages at the bottom are not for use.
  low = uintptr_t(lowest) + 3 * PageSize();
#else
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* addr = nullptr;
  size_t size = 0;
  size_t guard = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
    pthread_attr_getguardsize(&attr, &guard);
    low = reinterpret_cast<uintptr_t>(addr) + guard;
  }
  pthread_attr_destroy(&attr);
#endif
  return low;
}

uintptr_t NativeStackLimit(uintptr_t here, size_t budget) noexcept {
  // Without the thread's bounds, the budget alone (or a size every
  // platform's default thread stack has).
  constexpr size_t kUnknownStackBudget = size_t(1) << 20;
  constexpr size_t kLeastMargin = size_t(256) << 10;
  constexpr size_t kMostMargin = size_t(2) << 20;
  const uintptr_t low = ThreadStackLow();
  if (low == 0 || low >= here) {
    const size_t b = budget ? budget : kUnknownStackBudget;
    return here > b ? here - b : 0;
  }
  const size_t left = here - low;
  // A quarter of what is left, at least 256 KiB unless that is more than
  // half, at most 2 MiB: what runs between two checks needs far less.
  const size_t margin = std::min(std::max(left / 4, std::min(kLeastMargin, left / 2)), kMostMargin);
  uintptr_t limit = low + margin;
  if (budget && here > budget) limit = std::max(limit, here - budget);
  return limit;
}

int64_t TickCountMs() noexcept {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace zym::xplatform
