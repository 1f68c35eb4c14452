#include "zym/util/object_pool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZYM_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZYM_POOL_OFF 1
#endif
#endif

namespace zym::pool {

#ifdef ZYM_POOL_OFF

void* Allocate(size_t size) { return ::operator new(size); }
void Free(void* block, size_t) noexcept { ::operator delete(block); }
bool Enabled() noexcept { return false; }

#else

namespace {

// Class k holds blocks of (k + 1) * kGranule bytes.
constexpr size_t kClasses = kMaxPooledSize / kGranule;
// Carved into blocks of one class at a time; small, so that a class used
// for a few objects only holds a few pages.
constexpr size_t kChunkBytes = 16 * 1024;

struct TFreeBlock {
  TFreeBlock* next;
};

// Where ending threads leave their blocks, and the record of every chunk
// (which keeps the blocks reachable for leak checkers). Never destroyed, so
// that objects freed by static destructors still find it.
struct TDepot {
  std::mutex lock;
  TFreeBlock* lists[kClasses] = {};
  std::vector<void*> chunks;
};

TDepot& Depot() {
  static TDepot* const depot = new TDepot;
  return *depot;
}

// The thread's own lists live in plain thread-local storage, read without
// any initialisation check; the guard object below hands them to the depot
// when the thread ends, after which the thread uses the depot directly.
enum TLocalState : uint8_t { lsFresh, lsActive, lsEnded };
thread_local TLocalState localState = lsFresh;
thread_local TFreeBlock* localLists[kClasses];

size_t ClassOf(size_t size) noexcept { return (size + kGranule - 1) / kGranule - 1; }

void PushAll(TFreeBlock*& into, TFreeBlock* head) noexcept {
  if (!head) return;
  TFreeBlock* tail = head;
  while (tail->next) tail = tail->next;
  tail->next = into;
  into = head;
}

struct TLocalGuard {
  ~TLocalGuard() {
    localState = lsEnded;
    TDepot& d = Depot();
    std::lock_guard<std::mutex> hold(d.lock);
    for (size_t k = 0; k < kClasses; ++k) {
      PushAll(d.lists[k], localLists[k]);
      localLists[k] = nullptr;
    }
  }
};

// A list of blocks of class k taken from the depot, or carved from a new
// chunk; never empty.
TFreeBlock* TakeFromDepot(size_t k) {
  TDepot& d = Depot();
  std::lock_guard<std::mutex> hold(d.lock);
  if (TFreeBlock* head = d.lists[k]) {
    d.lists[k] = nullptr;
    return head;
  }
  d.chunks.reserve(d.chunks.size() + 1);  // before the chunk exists, so a failure loses nothing
  char* chunk = static_cast<char*>(::operator new(kChunkBytes));
  d.chunks.push_back(chunk);
  const size_t block = (k + 1) * kGranule;
  const size_t count = kChunkBytes / block;
  TFreeBlock* head = nullptr;
  for (size_t i = count; i-- > 0;) {
    auto* b = reinterpret_cast<TFreeBlock*>(chunk + i * block);
    b->next = head;
    head = b;
  }
  return head;
}

}  // namespace

void* Allocate(size_t size) {
  if (size > kMaxPooledSize) return ::operator new(size);
  const size_t k = ClassOf(size ? size : 1);
  if (localState != lsActive) [[unlikely]] {
    if (localState == lsEnded) {
      // A thread past its thread-local destructors: one block at a time
      // from the depot.
      TFreeBlock* head = TakeFromDepot(k);
      if (head->next) {
        TDepot& d = Depot();
        std::lock_guard<std::mutex> hold(d.lock);
        PushAll(d.lists[k], head->next);
      }
      return head;
    }
    static thread_local TLocalGuard guard;
    (void)guard;
    localState = lsActive;
  }
  TFreeBlock* b = localLists[k];
  if (!b) [[unlikely]]
    b = TakeFromDepot(k);
  localLists[k] = b->next;
  return b;
}

void Free(void* block, size_t size) noexcept {
  if (!block) return;
  if (size > kMaxPooledSize) {
    ::operator delete(block);
    return;
  }
  const size_t k = ClassOf(size ? size : 1);
  auto* b = static_cast<TFreeBlock*>(block);
  if (localState == lsActive) [[likely]] {
    b->next = localLists[k];
    localLists[k] = b;
    return;
  }
  // A thread that never allocated here, or one that is ending: the depot.
  TDepot& d = Depot();
  std::lock_guard<std::mutex> hold(d.lock);
  b->next = d.lists[k];
  d.lists[k] = b;
}

bool Enabled() noexcept { return true; }

#endif

}  // namespace zym::pool
