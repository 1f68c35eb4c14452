/*
 * Cuts and edits strings by 1-based position. The slicing functions except CharAt only work out a
 * start and a count and leave the clipping to Copy.
 */
#include "zym/lib/string_slice.h"

#include <limits>

#include "zym/lib/string_args.h"

namespace zym::lib {

UnicodeString Copy(const UnicodeString& str, int64_t index, int64_t len) {
  int64_t from = Arg32(index);
  int64_t count = Arg32(len);
  const int64_t length = str.Length();
  if (from < 1) from = 1;
  if (count <= 0 || from > length) return {};
  // Compares with the units left instead of adding from and count; all in 64 bits, so nothing
  // overflows.
  if (count > length - from + 1) count = length - from + 1;
  // Possible only when from is 1, so the whole string is returned.
  if (count == length) return str;
  return UnicodeString(str.data() + from - 1, int32_t(count));
}

UnicodeString LeftStr(const UnicodeString& str, int64_t count) { return Copy(str, 1, count); }

UnicodeString RightStr(const UnicodeString& str, int64_t count) {
  const int64_t n = Arg32(count);
  // 'abcde' with 2 starts at 4 and gives 'de'; with 7 it starts at -1, which Copy raises to 1.
  return Copy(str, int64_t(str.Length()) - n + 1, n);
}

UnicodeString SubStr(const UnicodeString& str, int64_t start) {
  return Copy(str, start, std::numeric_limits<int32_t>::max());
}

UnicodeString SubString(const UnicodeString& str, int64_t start, int64_t end) {
  int64_t from = Arg32(start);
  if (from < 1) from = 1;
  // 'abcdef' from 2 to 5 copies 3 units, 'bcd'; an end at or before from gives ''.
  return Copy(str, from, int64_t(Arg32(end)) - from);
}

UnicodeString CharAt(const UnicodeString& s, int64_t x) {
  const int32_t i = Arg32(x);
  if (i < 1 || i > s.Length()) return {};
  return UnicodeString(1, s[i - 1]);
}

void Delete(UnicodeString& s, int64_t index, int64_t len) { StrDelete(s, Arg32(index), Arg32(len)); }

void Insert(std::u16string_view src, UnicodeString& s, int64_t index) { StrInsert(src, s, Arg32(index)); }

void SetLength(UnicodeString& s, int64_t newLength) {
  const int32_t n = Arg32(newLength);
  const int32_t old = s.Length();
  if (n <= 0) {
    s.Clear();
    return;
  }
  if (n == old) return;
  CheckResultLength(n);
  s.SetLength(n);
  if (n > old) {
    // Fills only the added units, after making the buffer s's own.
    char16_t* p = s.MakeUnique();
    for (int32_t i = old; i < n; ++i) p[i] = u' ';
  }
}

}  // namespace zym::lib
