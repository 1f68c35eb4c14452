#include "lib/string_case.h"

#include "util/textcompare.h"

namespace zym::lib {

UnicodeString UpperCase(std::u16string_view str) { return AsciiUpperCase(str); }
UnicodeString LowerCase(std::u16string_view str) { return AsciiLowerCase(str); }
UnicodeString AnsiUpperCase(std::u16string_view str) { return UnicodeUpperCase(str); }
UnicodeString AnsiLowerCase(std::u16string_view str) { return UnicodeLowerCase(str); }

}  // namespace zym::lib
