// Repetition and reversal: StringOfChar, StringOfString (also DupeString)
// and ReverseString. Results longer than a string can be raise
// EOutOfMemory "Out of memory" before anything is allocated.
#pragma once

#include <cstdint>
#include <string_view>

#include "zym/util/ustring.h"

namespace zym::lib {

// The first unit of `ch` (a blank when `ch` is empty) `count` times; '' for
// count <= 0.
UnicodeString StringOfChar(std::u16string_view ch, int64_t count);
// `str` `count` times; '' when `str` is empty or count <= 0.
UnicodeString StringOfString(const UnicodeString& str, int64_t count);
inline UnicodeString DupeString(const UnicodeString& str, int64_t count) { return StringOfString(str, count); }
// The code units in reverse order.
UnicodeString ReverseString(const UnicodeString& str);

}  // namespace zym::lib
