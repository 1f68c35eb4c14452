// TFixedCriticalSection: the engine's lock, padded to 128 bytes.
#pragma once

#include <mutex>

namespace zym {

/* A mutex alone in its 128 bytes: no other data shares its cache lines (nor
   the adjacent-line prefetch pair), so contention on the lock does not slow
   down unrelated neighbours and vice versa. */
class alignas(128) TFixedCriticalSection {
 public:
  TFixedCriticalSection() = default;
  TFixedCriticalSection(const TFixedCriticalSection&) = delete;
  TFixedCriticalSection& operator=(const TFixedCriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() noexcept { mutex_.unlock(); }
  bool TryEnter() noexcept { return mutex_.try_lock(); }

  // Lockable names, for std::lock_guard and std::unique_lock.
  void lock() { Enter(); }
  void unlock() noexcept { Leave(); }
  bool try_lock() noexcept { return TryEnter(); }

 private:
  std::mutex mutex_;
};

static_assert(sizeof(TFixedCriticalSection) == 128);

}  // namespace zym
