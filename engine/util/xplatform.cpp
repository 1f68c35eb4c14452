#include "util/xplatform.h"

#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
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

int64_t TickCountMs() noexcept {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace zym::xplatform
