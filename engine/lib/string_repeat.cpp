/*
 * Builds repeated and reversed strings, settling empty and trivial cases before any buffer is made
 * and checking the length of a repeated result first.
 */
#include "zym/lib/string_repeat.h"

#include <algorithm>

#include "zym/lib/string_args.h"

namespace zym::lib {

UnicodeString StringOfChar(std::u16string_view ch, int64_t count) {
  const int32_t n = Arg32(count);
  if (n <= 0) return {};
  CheckResultLength(n);
  return UnicodeString(n, ch.empty() ? u' ' : ch[0]);
}

UnicodeString StringOfString(const UnicodeString& str, int64_t count) {
  const int32_t n = Arg32(count);
  if (n <= 0 || str.IsEmpty()) return {};
  if (n == 1) return str;
  // The product is taken in 64 bits: 65536 units repeated 65536 times would wrap to 0 in 32 bits
  // and pass the check.
  CheckResultLength(int64_t(str.Length()) * n);
  UnicodeString out;
  out.Reserve(str.Length() * n);
  for (int32_t i = 0; i < n; ++i) out.Append(str);
  return out;
}

UnicodeString ReverseString(const UnicodeString& str) {
  if (str.Length() < 2) return str;
  UnicodeString out(str.view());
  char16_t* p = out.MakeUnique();
  std::reverse(p, p + out.Length());
  return out;
}

}  // namespace zym::lib
