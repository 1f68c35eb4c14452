// Searching: Pos, PosEx, RevPos, StrBeginsWith, StrEndsWith, StrAfter and
// StrBefore. Positions are 1-based code-unit indices; 0 means not found.
// Comparisons are of code units (case-sensitive).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "zym/util/ustring.h"

namespace zym::lib {

// Finds a pattern in texts in time linear in the text and the pattern,
// whatever they hold (a plain search takes text x pattern steps on texts
// like "aaa...ab"). Short patterns use the standard search, whose worst
// case is then small; longer ones a Knuth-Morris-Pratt scan, whose table
// is built once per searcher and direction.
class TTextSearcher {
 public:
  static constexpr size_t npos = std::u16string_view::npos;
  // Patterns up to this length take the standard search.
  static constexpr size_t kShortPattern = 32;

  explicit TTextSearcher(std::u16string_view pattern) noexcept : pattern_(pattern) {}
  // 0-based index of the first occurrence at or after `from`; npos when
  // there is none or the pattern is empty.
  size_t FindIn(std::u16string_view text, size_t from = 0);
  // 0-based index of the last occurrence; npos when there is none or the
  // pattern is empty.
  size_t FindLastIn(std::u16string_view text);

 private:
  std::u16string_view pattern_;
  std::vector<int32_t> forward_;   // border lengths of the pattern's prefixes
  std::vector<int32_t> backward_;  // the same of the reversed pattern
};

// 0 when not found or when either text is empty.
int64_t Pos(std::u16string_view subStr, std::u16string_view str);
// Searches from `offset`; 0 when offset <= 0 or fewer units than subStr
// remain from there.
int64_t PosEx(std::u16string_view subStr, std::u16string_view str, int64_t offset);
// The last occurrence; 0 when not found or when either text is empty.
int64_t RevPos(std::u16string_view subStr, std::u16string_view str);

// An empty second argument matches; a longer one never does.
bool StrBeginsWith(std::u16string_view str, std::u16string_view beginStr) noexcept;
bool StrEndsWith(std::u16string_view str, std::u16string_view endStr) noexcept;

// After the first occurrence of `delimiter`; empty when it does not occur
// or is empty.
UnicodeString StrAfter(const UnicodeString& str, std::u16string_view delimiter);
// Before the first occurrence of `delimiter`; all of `str` when it does not
// occur or is empty.
UnicodeString StrBefore(const UnicodeString& str, std::u16string_view delimiter);

}  // namespace zym::lib
