#include "zym/lib/string_compare.h"

#include <algorithm>

#include "zym/lib/string_case.h"
#include "zym/util/textcompare.h"

namespace zym::lib {

namespace {

char16_t AsciiUpper(char16_t c) noexcept { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

template <class Key>
int CompareBy(std::u16string_view a, std::u16string_view b, Key key) noexcept {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = int(key(a[i])) - int(key(b[i]));
    if (d != 0) return d;
  }
  return int(int64_t(a.size()) - int64_t(b.size()));
}

bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at `i` (a surrogate pair as one; a lone surrogate as its
// own value), advancing `i` past it.
char32_t NextCodePoint(std::u16string_view s, size_t& i) noexcept {
  const char16_t c = s[i++];
  if (IsHigh(c) && i < s.size() && IsLow(s[i])) return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

// The engine's folding in the BMP; beyond it the simple lower case, which
// is the folding of every cased script there.
char32_t FoldKey(char32_t c) noexcept {
  return c < 0x10000 ? char32_t(CompareFoldChar(char16_t(c))) : UnicodeLowerCodePoint(c);
}

int CompareFolded(std::u16string_view a, std::u16string_view b) noexcept {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ka = FoldKey(NextCodePoint(a, i)), kb = FoldKey(NextCodePoint(b, j));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  return (i < a.size()) - (j < b.size());
}

}  // namespace

int CompareText(std::u16string_view str1, std::u16string_view str2) noexcept {
  if (str1.data() == str2.data() && str1.size() == str2.size()) return 0;
  return CompareBy(str1, str2, AsciiUpper);
}

bool SameText(std::u16string_view str1, std::u16string_view str2) noexcept {
  return str1.size() == str2.size() && CompareText(str1, str2) == 0;
}

int CompareStr(std::u16string_view str1, std::u16string_view str2) noexcept {
  return CompareBy(str1, str2, [](char16_t c) { return c; });
}

int AnsiCompareText(std::u16string_view str1, std::u16string_view str2) noexcept {
  return CompareFolded(str1, str2);
}

int AnsiCompareStr(std::u16string_view str1, std::u16string_view str2) noexcept {
  if (int d = CompareFolded(str1, str2)) return d;
  // Equal folded texts: the first code points that differ decide.
  size_t i = 0, j = 0;
  while (i < str1.size() && j < str2.size()) {
    const char32_t a = NextCodePoint(str1, i), b = NextCodePoint(str2, j);
    if (a == b) continue;
    const bool aLower = UnicodeUpperCodePoint(a) != a, bLower = UnicodeUpperCodePoint(b) != b;
    if (aLower != bLower) return aLower ? -1 : 1;
    return a < b ? -1 : 1;
  }
  return 0;
}

}  // namespace zym::lib
