// Searching: Pos, PosEx, RevPos, StrBeginsWith, StrEndsWith, StrAfter and
// StrBefore. Positions are 1-based code-unit indices; 0 means not found.
// Comparisons are of code units (case-sensitive).
#pragma once

#include <cstdint>
#include <string_view>

#include "util/ustring.h"

namespace zym::lib {

// 0 when not found or when either text is empty.
int64_t Pos(std::u16string_view subStr, std::u16string_view str) noexcept;
// Searches from `offset`; 0 when offset <= 0 or fewer units than subStr
// remain from there.
int64_t PosEx(std::u16string_view subStr, std::u16string_view str, int64_t offset) noexcept;
// The last occurrence; 0 when not found or when either text is empty.
int64_t RevPos(std::u16string_view subStr, std::u16string_view str) noexcept;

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
