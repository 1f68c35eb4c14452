/*
 * Finds delimiters by UTF-16 unit and quotes text. IsDelimiter and FindDelimiter share one test
 * that refuses halves of surrogate pairs, while LastDelimiter matches plain units. Positions are
 * 1-based outside and 0-based inside, which leaves 0 free to mean not found.
 */
#include "zym/lib/string_delim.h"

#include "zym/lib/string_args.h"

namespace zym::lib {

namespace {

bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// `i` is 0-based and inside `str`.
bool InPair(std::u16string_view str, size_t i) noexcept {
  // A surrogate without its partner is no pair and can still match as a delimiter.
  if (IsHigh(str[i])) return i + 1 < str.size() && IsLow(str[i + 1]);
  if (IsLow(str[i])) return i > 0 && IsHigh(str[i - 1]);
  return false;
}

bool IsDelimiterAt(std::u16string_view delims, std::u16string_view str, size_t i) noexcept {
  return !InPair(str, i) && delims.find(str[i]) != std::u16string_view::npos;
}

}  // namespace

bool IsDelimiter(std::u16string_view delims, std::u16string_view str, int64_t index) noexcept {
  const int32_t i = Arg32(index);
  if (i < 1 || size_t(i) > str.size()) return false;
  return IsDelimiterAt(delims, str, size_t(i - 1));
}

int64_t LastDelimiter(std::u16string_view delims, std::u16string_view str) noexcept {
  const size_t p = str.find_last_of(delims);
  return p == std::u16string_view::npos ? 0 : int64_t(p) + 1;
}

int64_t FindDelimiter(std::u16string_view delims, std::u16string_view str, int64_t startIndex) noexcept {
  const int32_t start = Arg32(startIndex);
  // A start below 1 searches from the first unit; one past the end skips the loop and gives 0.
  for (size_t i = start < 1 ? 0 : size_t(start - 1); i < str.size(); ++i)
    if (IsDelimiterAt(delims, str, i)) return int64_t(i) + 1;
  return 0;
}

UnicodeString QuotedStr(std::u16string_view str, std::u16string_view quoteChar) {
  const char16_t q = quoteChar.empty() ? u'\'' : quoteChar[0];
  int64_t quotes = 0;
  for (char16_t c : str) quotes += c == q;
  // Checked in 64 bits before the narrowing below. For it's, 4 units plus 1 doubled quote plus 2
  // outer ones make 7.
  CheckResultLength(int64_t(str.size()) + quotes + 2);
  UnicodeString out;
  out.Reserve(int32_t(str.size() + size_t(quotes) + 2));
  out.Append(q);
  for (char16_t c : str) {
    out.Append(c);
    if (c == q) out.Append(q);
  }
  out.Append(q);
  return out;
}

}  // namespace zym::lib
