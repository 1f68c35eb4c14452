// Trimming: every unit below 33 (blanks and control characters) goes from
// both ends, the start or the end.
#pragma once

#include "zym/util/ustring.h"

namespace zym::lib {

UnicodeString Trim(const UnicodeString& str);
UnicodeString TrimLeft(const UnicodeString& str);
UnicodeString TrimRight(const UnicodeString& str);

}  // namespace zym::lib
