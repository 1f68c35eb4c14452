#include "zym/util/random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace zym {

int32_t ProcessRandomInt() {
  static std::mutex lock;
  static std::minstd_rand engine(
      uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF) | 1u);
  std::lock_guard<std::mutex> guard(lock);
  // minstd_rand yields 1 .. 2147483646; the range asked for is
  // 0 .. 2147483646, one value more.
  std::uniform_int_distribution<int32_t> range(0, 2147483646);
  return range(engine);
}

}  // namespace zym
