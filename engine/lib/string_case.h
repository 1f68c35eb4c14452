// Case conversion: UpperCase and LowerCase change only ASCII letters;
// AnsiUpperCase and AnsiLowerCase apply the Unicode simple case mapping
// (never the C library's locale), character by character, so the length
// is kept.
#pragma once

#include <string_view>

#include "zym/util/ustring.h"

namespace zym::lib {

UnicodeString UpperCase(std::u16string_view str);
UnicodeString LowerCase(std::u16string_view str);
UnicodeString AnsiUpperCase(std::u16string_view str);
UnicodeString AnsiLowerCase(std::u16string_view str);

// Simple case mapping of one code point, in the BMP and beyond. A mapped
// code point lies in the same plane as the original, so its UTF-16 length
// is the same.
char32_t UnicodeUpperCodePoint(char32_t c) noexcept;
char32_t UnicodeLowerCodePoint(char32_t c) noexcept;

}  // namespace zym::lib
