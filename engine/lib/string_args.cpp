/*
 * Rejects an oversized result before its caller allocates; exactly kMaxStringLength still passes.
 */
#include "zym/lib/string_args.h"

#include "zym/util/exceptions.h"

namespace zym::lib {

void CheckResultLength(int64_t length) {
  if (length > kMaxStringLength) [[unlikely]]
    throw EOutOfMemory(UnicodeString(u"Out of memory"));
}

}  // namespace zym::lib
