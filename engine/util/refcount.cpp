#include "util/refcount.h"

#include <cstdio>
#include <exception>

namespace zym {

TRefCountedObject::~TRefCountedObject() {
  if (refs_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
    std::fputs("Assertion failure (zymUtils): object destroyed while referenced\n", stderr);
    std::terminate();
  }
}

void TRefCountedObject::Destroy() const noexcept { delete this; }

}  // namespace zym
