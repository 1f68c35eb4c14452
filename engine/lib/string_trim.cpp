/*
 * Moves an index inward from each requested end, then returns the string itself or a copy of the
 * range between the two.
 */
#include "zym/lib/string_trim.h"

namespace zym::lib {

namespace {

bool IsTrimmed(char16_t c) noexcept { return c < 33; }

// The string itself when nothing is cut, so no copy is made.
UnicodeString Cut(const UnicodeString& str, bool left, bool right) {
  const int32_t n = str.Length();
  int32_t first = 0, last = n;
  if (left)
    while (first < last && IsTrimmed(str[first])) ++first;
  // The bound is first rather than 0, so text made up entirely of blanks ends with last == first.
  if (right)
    while (last > first && IsTrimmed(str[last - 1])) --last;
  if (first == 0 && last == n) return str;
  return UnicodeString(str.data() + first, last - first);
}

}  // namespace

UnicodeString Trim(const UnicodeString& str) { return Cut(str, true, true); }
UnicodeString TrimLeft(const UnicodeString& str) { return Cut(str, true, false); }
UnicodeString TrimRight(const UnicodeString& str) { return Cut(str, false, true); }

}  // namespace zym::lib
