// Slicing and in-place editing: Copy (also MidStr), LeftStr, RightStr,
// SubStr, SubString, CharAt, Delete, Insert and SetLength.
//
// Positions count code units from 1 (a surrogate pair is two units). Index
// and count arguments are 32-bit values (see Arg32). Nothing here raises for
// an index out of range: slices are clipped to the string.
#pragma once

#include <cstdint>
#include <string_view>

#include "zym/util/ustring.h"

namespace zym::lib {

// An index <= 0 counts as 1 (the count is kept: Copy('abc', 0, 2) = 'ab');
// an index beyond the end or a negative count gives ''; the count is cut
// at the end.
UnicodeString Copy(const UnicodeString& str, int64_t index, int64_t len);
inline UnicodeString MidStr(const UnicodeString& str, int64_t start, int64_t count) {
  return Copy(str, start, count);
}
UnicodeString LeftStr(const UnicodeString& str, int64_t count);
// The last `count` units; all of `str` when count exceeds its length.
UnicodeString RightStr(const UnicodeString& str, int64_t count);
// From `start` to the end.
UnicodeString SubStr(const UnicodeString& str, int64_t start);
// From `start` (raised to 1) up to but not including `end`.
UnicodeString SubString(const UnicodeString& str, int64_t start, int64_t end);
// The unit at `x` as a one-unit string; '' outside 1..length.
UnicodeString CharAt(const UnicodeString& s, int64_t x);

// Removes `len` units from `index` in `s`; nothing happens when index is
// outside 1..length or len <= 0.
void Delete(UnicodeString& s, int64_t index, int64_t len);
// Inserts `src` into `s` before `index`; index <= 0 counts as 1 and an index
// beyond the end appends.
void Insert(std::u16string_view src, UnicodeString& s, int64_t index);
// Cuts or extends `s` to `newLength` units (a negative length empties it);
// new units are blanks (code 32).
void SetLength(UnicodeString& s, int64_t newLength);

}  // namespace zym::lib
