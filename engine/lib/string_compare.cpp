#include "lib/string_compare.h"

#include <algorithm>

#include "util/textcompare.h"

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

// Code-unit order differs from code-point order only where surrogates meet
// units E000..FFFF; moving the surrogates above those units restores it.
char16_t CodePointOrder(char16_t c) noexcept {
  if (c >= 0xE000) return char16_t(c - 0x800);
  if (c >= 0xD800) return char16_t(c + 0x2000);
  return c;
}

int Sign(int v) noexcept { return (v > 0) - (v < 0); }

int CompareFolded(std::u16string_view a, std::u16string_view b) noexcept {
  return Sign(CompareBy(a, b, [](char16_t c) { return CodePointOrder(CompareFoldChar(c)); }));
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
  for (size_t i = 0; i < str1.size(); ++i) {
    const char16_t a = str1[i], b = str2[i];
    if (a == b) continue;
    const bool aLower = UnicodeUpperChar(a) != a, bLower = UnicodeUpperChar(b) != b;
    if (aLower != bLower) return aLower ? -1 : 1;
    return Sign(int(CodePointOrder(a)) - int(CodePointOrder(b)));
  }
  return 0;
}

}  // namespace zym::lib
