#include "zym/util/exceptions.h"

#include <cstring>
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

namespace {

// The part of a compiler-given file name a report shows: from the engine's
// own folder on ("engine/exec/stack.cpp"), else the bare file name. Points
// into the static string, so it lives as long as the program.
const char* ReportedFile(const char* path) noexcept {
  const char* best = nullptr;
  for (const char* at = std::strstr(path, "engine/"); at; at = std::strstr(at + 1, "engine/"))
    if (at == path || at[-1] == '/' || at[-1] == '\\') best = at;
  if (best) return best;
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  return name;
}

}  // namespace

std::string EAssertionFailed::Where() const {
  std::string out = Message().ToUtf8();
  if (*file_ == 0) return out;
  out += " at ";
  out += file_;
  out += ':';
  out += std::to_string(line_);
  if (*condition_ != 0) {
    out += ": ";
    out += condition_;
  }
  return out;
}

void AssertionFailure(const char16_t* unit, const char* condition, TCheckPlace where) {
  UnicodeString msg(u"Assertion failure (");
  msg.Append(unit);
  msg.Append(u')');
  throw EAssertionFailed(std::move(msg), ReportedFile(where.file_name()), where.line(), condition);
}

void RaiseListIndexOutOfBounds() { throw ETightListOutOfBound(UnicodeString(u"List index out of bounds")); }

void RaiseConvertError(UnicodeString message) { throw EConvertError(std::move(message)); }

}  // namespace zym
