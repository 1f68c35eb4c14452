/*
 * Cuts text into pieces at a delimiter and joins pieces back together. Splitting walks forward
 * with one searcher and copies each piece out of a view of the input. Joining is shared code that
 * first measures and then fills; the Variant overload of StrJoin converts its cells to strings and
 * passes them to the string overload.
 */
#include "zym/lib/string_split.h"

#include "zym/lib/string_args.h"
#include "zym/lib/string_search.h"

namespace zym::lib {

std::vector<UnicodeString> StrSplit(const UnicodeString& str, std::u16string_view delimiter) {
  std::vector<UnicodeString> pieces;
  const std::u16string_view s = str.view();
  if (delimiter.empty()) {
    pieces.reserve(s.size());
    for (char16_t c : s) pieces.emplace_back(1, c);
    return pieces;
  }
  size_t start = 0;
  TTextSearcher searcher(delimiter);
  for (size_t p; (p = searcher.FindIn(s, start)) != TTextSearcher::npos; start = p + delimiter.size())
    pieces.emplace_back(s.substr(start, p - start));
  // A non-empty delimiter moves start to at least 1 on the first hit, so 0 here can only mean that
  // nothing was found.
  if (start == 0) pieces.push_back(str);  // no occurrence: the string itself, shared
  else pieces.emplace_back(s.substr(start));
  return pieces;
}

namespace {

// One pass to size the result, one to fill it: the text is built once,
// whatever the element count.
template <class Text>
UnicodeString Join(size_t count, Text text, std::u16string_view delimiter) {
  // This must come first: count - 1 below would wrap for a count of zero. The sum is kept in 64
  // bits so that the length check sees the true total before it is narrowed.
  if (count == 0) return {};
  int64_t total = int64_t(delimiter.size()) * int64_t(count - 1);
  for (size_t i = 0; i < count; ++i) total += int64_t(text(i).size());
  CheckResultLength(total);
  UnicodeString out;
  out.Reserve(int32_t(total));
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.Append(delimiter);
    out.Append(text(i));
  }
  return out;
}

}  // namespace

UnicodeString StrJoin(std::span<const UnicodeString> strs, std::u16string_view delimiter) {
  if (strs.size() == 1) return strs[0];
  return Join(strs.size(), [&](size_t i) { return strs[i].view(); }, delimiter);
}

UnicodeString StrJoin(std::span<const Variant> strs, std::u16string_view delimiter) {
  std::vector<UnicodeString> texts;
  texts.reserve(strs.size());
  for (const Variant& v : strs) texts.push_back(v.ToString());
  return StrJoin(std::span<const UnicodeString>(texts), delimiter);
}

}  // namespace zym::lib
