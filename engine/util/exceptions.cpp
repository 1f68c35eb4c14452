#include "util/exceptions.h"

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

void AssertionFailure(const char16_t* unit) {
  UnicodeString msg(u"Assertion failure (");
  msg.Append(unit);
  msg.Append(u')');
  throw EAssertionFailed(std::move(msg));
}

void RaiseListIndexOutOfBounds() { throw ETightListOutOfBound(UnicodeString(u"List index out of bounds")); }

void RaiseConvertError(UnicodeString message) { throw EConvertError(std::move(message)); }

}  // namespace zym
