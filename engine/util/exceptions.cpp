#include "util/exceptions.h"

#include <new>
#include <stdexcept>

namespace zym {

Exception::~Exception() = default;

const char* Exception::what() const noexcept {
  try {
    if (utf8_.empty()) utf8_ = message_.ToUtf8();
    return utf8_.c_str();
  } catch (...) {
    return "zym::Exception";
  }
}

UnicodeString ExceptionText(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  // A length beyond what a container can hold is a request for more memory
  // than there is, like a failed allocation.
  if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
    return UnicodeString(kOutOfMemoryText);
  return UnicodeString::FromUtf8(e.what());
}

void AssertionFailure(const char16_t* unit) {
  UnicodeString msg(u"Assertion failure (");
  msg.Append(unit);
  msg.Append(u')');
  throw EAssertionFailed(std::move(msg));
}

void RaiseListIndexOutOfBounds() { throw ETightListOutOfBound(UnicodeString(u"List index out of bounds")); }

void RaiseConvertError(UnicodeString message) { throw EConvertError(std::move(message)); }

}  // namespace zym
