#include "zym/util/refcount.h"

#include <cstdio>
#include <exception>

namespace zym {

// A count of 1 is the creation reference of an object whose constructor
// threw: that unwinding is legitimate. Anything above means someone still
// holds a reference to an object being destroyed.
TRefCountedObject::~TRefCountedObject() {
  if (refs_.load(std::memory_order_relaxed) > 1) [[unlikely]] {
    std::fputs("Assertion failure (zymUtils): object destroyed while referenced\n", stderr);
    std::terminate();
  }
}

void TRefCountedObject::LastReleased() const noexcept { delete this; }

}  // namespace zym
