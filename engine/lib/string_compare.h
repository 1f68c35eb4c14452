// Text comparison: CompareText, SameText and CompareStr by code units, and
// the locale collations AnsiCompareText and AnsiCompareStr.
#pragma once

#include <string_view>

namespace zym::lib {

// ASCII a-z fold to A-Z; the result is the difference of the first
// differing (folded) units, else the difference of the lengths.
int CompareText(std::u16string_view str1, std::u16string_view str2) noexcept;
bool SameText(std::u16string_view str1, std::u16string_view str2) noexcept;
// As CompareText without folding.
int CompareStr(std::u16string_view str1, std::u16string_view str2) noexcept;

// The engine's locale is the same on every machine, so its collation is
// fixed: characters (a surrogate pair as the code point it encodes) order by
// the code point of their case-folding key, the engine's folding in the BMP
// and the simple lower case beyond it. AnsiCompareStr breaks a tie of the
// folded texts at the first differing character, the lower-case form first
// ("a" < "A" < "b"). Both answer -1, 0 or 1.
int AnsiCompareText(std::u16string_view str1, std::u16string_view str2) noexcept;
int AnsiCompareStr(std::u16string_view str1, std::u16string_view str2) noexcept;

}  // namespace zym::lib
