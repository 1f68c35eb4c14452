// Delimiters and quoting: IsDelimiter, LastDelimiter, FindDelimiter and
// QuotedStr.
#pragma once

#include <cstdint>
#include <string_view>

#include "zym/util/ustring.h"

namespace zym::lib {

// True when `index` lies in 1..length, the unit there is not half of a
// surrogate pair, and it is one of the units of `delims`.
bool IsDelimiter(std::u16string_view delims, std::u16string_view str, int64_t index) noexcept;
// Position of the last unit of `str` that occurs in `delims`; 0 when none.
int64_t LastDelimiter(std::u16string_view delims, std::u16string_view str) noexcept;
// The first position from `startIndex` on that passes IsDelimiter; 0 when none.
int64_t FindDelimiter(std::u16string_view delims, std::u16string_view str, int64_t startIndex = 1) noexcept;

// `str` between two quote characters, each one inside doubled. The quote is
// the first unit of `quoteChar`, the apostrophe when that is empty.
UnicodeString QuotedStr(std::u16string_view str, std::u16string_view quoteChar = {});

}  // namespace zym::lib
