/*
 * Finds text by code units and turns 0-based indices into the 1-based positions that scripts see.
 * Pos, PosEx, StrAfter and StrBefore go through Find, RevPos through FindLastIn, and both rest on
 * TTextSearcher, which picks the standard search or a border-table scan by pattern length. The
 * prefix and suffix tests compare directly.
 */
#include "zym/lib/string_search.h"

#include "zym/lib/string_args.h"

namespace zym::lib {

namespace {

constexpr size_t npos = std::u16string_view::npos;

// The Knuth-Morris-Pratt table of `at(0) .. at(m - 1)`: for each prefix,
// the length of its longest proper border.
template <class At>
void BuildBorders(size_t m, At at, std::vector<int32_t>& borders) {
  borders.assign(m, 0);
  int32_t k = 0;
  // Starts at 1 because a single unit has no proper border. For 'aabaaa' the table is 0 1 0 1 2 2:
  // at i = 5, k = 2 fails against 'b', falls back to borders[1] = 1, matches 'a' and becomes 2.
  for (size_t i = 1; i < m; ++i) {
    while (k > 0 && at(i) != at(size_t(k))) k = borders[size_t(k) - 1];
    if (at(i) == at(size_t(k))) ++k;
    borders[i] = k;
  }
}

// First i >= from with text(i .. i + m - 1) = pattern(0 .. m - 1), in
// n + m steps.
template <class TextAt, class PatternAt>
size_t ScanWithBorders(size_t n, TextAt text, size_t m, PatternAt pattern, const std::vector<int32_t>& borders,
                       size_t from) {
  // k is the number of pattern units matched just before text(i). A mismatch shortens k through
  // the table, while i never moves back.
  size_t k = 0;
  for (size_t i = from; i < n; ++i) {
    while (k > 0 && text(i) != pattern(k)) k = size_t(borders[k - 1]);
    if (text(i) == pattern(k) && ++k == m) return i + 1 - m;
  }
  return npos;
}

// Index (0-based) of the first occurrence of a non-empty `sub` in `str`.
size_t Find(std::u16string_view sub, std::u16string_view str, size_t from = 0) {
  return TTextSearcher(sub).FindIn(str, from);
}

}  // namespace

size_t TTextSearcher::FindIn(std::u16string_view text, size_t from) {
  const size_t m = pattern_.size();
  // The order of the tests matters: sizes are unsigned, so the subtraction would wrap if from were
  // past the end.
  if (m == 0 || from > text.size() || text.size() - from < m) return npos;
  if (m <= kShortPattern) return text.find(pattern_, from);
  auto p = [this](size_t i) { return pattern_[i]; };
  // An empty table means not built yet; m is above kShortPattern here, so a built one is never
  // empty.
  if (forward_.empty()) BuildBorders(m, p, forward_);
  return ScanWithBorders(text.size(), [&](size_t i) { return text[i]; }, m, p, forward_, from);
}

size_t TTextSearcher::FindLastIn(std::u16string_view text) {
  const size_t m = pattern_.size();
  const size_t n = text.size();
  if (m == 0 || n < m) return npos;
  if (m <= kShortPattern) return text.rfind(pattern_);
  // The first occurrence of the reversed pattern in the reversed text.
  auto p = [this, m](size_t i) { return pattern_[m - 1 - i]; };
  if (backward_.empty()) BuildBorders(m, p, backward_);
  const size_t r = ScanWithBorders(n, [&](size_t i) { return text[n - 1 - i]; }, m, p, backward_, 0);
  // Maps the hit back to forward order: with n = 100, m = 40 and r = 10 the match starts at 50.
  return r == npos ? npos : n - r - m;
}

int64_t Pos(std::u16string_view subStr, std::u16string_view str) {
  const size_t p = Find(subStr, str);
  return p == npos ? 0 : int64_t(p) + 1;
}

int64_t PosEx(std::u16string_view subStr, std::u16string_view str, int64_t offset) {
  const int32_t from = Arg32(offset);
  // Keeps from - 1 a valid 0-based index into str.
  if (from <= 0 || size_t(from) > str.size()) return 0;
  const size_t p = Find(subStr, str, size_t(from - 1));
  return p == npos ? 0 : int64_t(p) + 1;
}

int64_t RevPos(std::u16string_view subStr, std::u16string_view str) {
  const size_t p = TTextSearcher(subStr).FindLastIn(str);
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
  // For 'a=b=c' and '=', p is 1 and the result 'b=c'. A delimiter at the very end gives an empty
  // string.
  return UnicodeString(str.view().substr(p + delimiter.size()));
}

UnicodeString StrBefore(const UnicodeString& str, std::u16string_view delimiter) {
  const size_t p = Find(delimiter, str);
  if (p == npos) return str;
  return UnicodeString(str.view().substr(0, p));
}

}  // namespace zym::lib
