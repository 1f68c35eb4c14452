// Case conversion: UpperCase and LowerCase change only ASCII letters;
// AnsiUpperCase and AnsiLowerCase apply the Unicode simple case mapping
// (never the C library's locale), unit by unit, so the length is kept.
#pragma once

#include <string_view>

#include "util/ustring.h"

namespace zym::lib {

UnicodeString UpperCase(std::u16string_view str);
UnicodeString LowerCase(std::u16string_view str);
UnicodeString AnsiUpperCase(std::u16string_view str);
UnicodeString AnsiLowerCase(std::u16string_view str);

}  // namespace zym::lib
