#include "lib/string_args.h"

#include "util/exceptions.h"

namespace zym::lib {

void CheckResultLength(int64_t length) {
  if (length > kMaxStringLength) [[unlikely]]
    throw EOutOfMemory(UnicodeString(u"Out of memory"));
}

}  // namespace zym::lib
