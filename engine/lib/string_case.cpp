#include "zym/lib/string_case.h"

#include "zym/util/textcompare.h"

namespace zym::lib {

namespace {

// The cased letters beyond the BMP, as ranges of one offset (Unicode 14):
// Deseret, Osage, Vithkuqi, Old Hungarian, Warang Citi, Medefaidrin, Adlam.
// The text utilities' tables cover the BMP only.
struct Range {
  char32_t first, last;
  int32_t delta;
};

constexpr Range kUpperRanges[] = {
    {0x10428, 0x1044F, -40}, {0x104D8, 0x104FB, -40}, {0x10597, 0x105A1, -39}, {0x105A3, 0x105B1, -39},
    {0x105B3, 0x105B9, -39}, {0x105BB, 0x105BC, -39}, {0x10CC0, 0x10CF2, -64}, {0x118C0, 0x118DF, -32},
    {0x16E60, 0x16E7F, -32}, {0x1E922, 0x1E943, -34},
};
constexpr Range kLowerRanges[] = {
    {0x10400, 0x10427, 40}, {0x104B0, 0x104D3, 40}, {0x10570, 0x1057A, 39}, {0x1057C, 0x1058A, 39},
    {0x1058C, 0x10592, 39}, {0x10594, 0x10595, 39}, {0x10C80, 0x10CB2, 64}, {0x118A0, 0x118BF, 32},
    {0x16E40, 0x16E5F, 32}, {0x1E900, 0x1E921, 34},
};

template <size_t N>
char32_t MapBeyondBmp(const Range (&ranges)[N], char32_t c) noexcept {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return char32_t(int32_t(c) + r.delta);
  return c;
}

bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The BMP through the shared tables, then every surrogate pair through the
// ranges above; lone surrogates stay as they are.
UnicodeString MapText(std::u16string_view str, bool upper) {
  UnicodeString out = upper ? UnicodeUpperCase(str) : UnicodeLowerCase(str);
  const int32_t n = out.Length();
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (!IsHigh(out[i]) || !IsLow(out[i + 1])) continue;
    const char32_t c = 0x10000 + ((char32_t(out[i]) - 0xD800) << 10) + (char32_t(out[i + 1]) - 0xDC00);
    const char32_t m = upper ? MapBeyondBmp(kUpperRanges, c) : MapBeyondBmp(kLowerRanges, c);
    if (m != c) {
      char16_t* p = out.MakeUnique();
      p[i] = char16_t(0xD800 + ((m - 0x10000) >> 10));
      p[i + 1] = char16_t(0xDC00 + ((m - 0x10000) & 0x3FF));
    }
    ++i;
  }
  return out;
}

}  // namespace

UnicodeString UpperCase(std::u16string_view str) { return AsciiUpperCase(str); }
UnicodeString LowerCase(std::u16string_view str) { return AsciiLowerCase(str); }
UnicodeString AnsiUpperCase(std::u16string_view str) { return MapText(str, true); }
UnicodeString AnsiLowerCase(std::u16string_view str) { return MapText(str, false); }

char32_t UnicodeUpperCodePoint(char32_t c) noexcept {
  return c < 0x10000 ? UnicodeUpperChar(char16_t(c)) : MapBeyondBmp(kUpperRanges, c);
}

char32_t UnicodeLowerCodePoint(char32_t c) noexcept {
  return c < 0x10000 ? UnicodeLowerChar(char16_t(c)) : MapBeyondBmp(kLowerRanges, c);
}

}  // namespace zym::lib
