#include "lib/string_search.h"

#include "lib/string_args.h"

namespace zym::lib {

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Index (0-based) of the first occurrence of a non-empty `sub` in `str`.
size_t Find(std::u16string_view sub, std::u16string_view str, size_t from = 0) noexcept {
  if (sub.empty()) return npos;
  return str.find(sub, from);
}

}  // namespace

int64_t Pos(std::u16string_view subStr, std::u16string_view str) noexcept {
  const size_t p = Find(subStr, str);
  return p == npos ? 0 : int64_t(p) + 1;
}

int64_t PosEx(std::u16string_view subStr, std::u16string_view str, int64_t offset) noexcept {
  const int32_t from = Arg32(offset);
  if (from <= 0 || size_t(from) > str.size()) return 0;
  const size_t p = Find(subStr, str, size_t(from - 1));
  return p == npos ? 0 : int64_t(p) + 1;
}

int64_t RevPos(std::u16string_view subStr, std::u16string_view str) noexcept {
  if (subStr.empty()) return 0;
  const size_t p = str.rfind(subStr);
  return p == npos ? 0 : int64_t(p) + 1;
}

bool StrBeginsWith(std::u16string_view str, std::u16string_view beginStr) noexcept {
  return str.starts_with(beginStr);
}

bool StrEndsWith(std::u16string_view str, std::u16string_view endStr) noexcept {
  return str.ends_with(endStr);
}

UnicodeString StrAfter(const UnicodeString& str, std::u16string_view delimiter) {
  const size_t p = Find(delimiter, str);
  if (p == npos) return {};
  return UnicodeString(str.view().substr(p + delimiter.size()));
}

UnicodeString StrBefore(const UnicodeString& str, std::u16string_view delimiter) {
  const size_t p = Find(delimiter, str);
  if (p == npos) return str;
  return UnicodeString(str.view().substr(0, p));
}

}  // namespace zym::lib
