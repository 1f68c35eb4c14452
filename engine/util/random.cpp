#include "util/random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace zym {

int32_t ProcessRandomInt() {
  static std::mutex lock;
  static std::minstd_rand engine(
      uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF) | 1u);
  std::lock_guard<std::mutex> guard(lock);
  // minstd_rand yields 1 .. 2147483646; shift to 0 .. 2147483645 and keep it in range.
  return int32_t(engine() - 1);
}

}  // namespace zym
