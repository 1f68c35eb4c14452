// Splitting and joining: StrSplit and StrJoin.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym::lib {

// With a non-empty delimiter: the pieces between successive occurrences
// (each search starts after the previous occurrence), empty pieces
// included, then the piece after the last one, so '' gives [''] and 'a,'
// gives ['a', '']. With an empty delimiter: one element per code unit ('' gives []).
std::vector<UnicodeString> StrSplit(const UnicodeString& str, std::u16string_view delimiter);

// The elements with `delimiter` between them; '' for no elements.
UnicodeString StrJoin(std::span<const UnicodeString> strs, std::u16string_view delimiter);
// The same over the cells of an array of string (each cell converted with
// the Variant's string conversion).
UnicodeString StrJoin(std::span<const Variant> strs, std::u16string_view delimiter);

}  // namespace zym::lib
