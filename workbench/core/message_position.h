// The position a compile or run-time message points at, read back from the
// message's text, so that a click on it can put the editor's caret there.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumarc {

struct TMessagePosition {
  int32_t Line = 0;    // 1-based
  int32_t Column = 0;  // 1-based; 1 when the message names only a line
  friend bool operator==(const TMessagePosition&, const TMessagePosition&) = default;
};

/* The position of a message line ending in " [line: N, column: M]" or
   " [line: N]". A message about another source file (its bracket also
   names "file: ...") points into a text the editor does not hold, and a
   line without such a bracket points nowhere: both answer nothing. */
std::optional<TMessagePosition> FindMessagePosition(std::u16string_view message);

}  // namespace lumarc
