// The names of a line of script text as the editor's smart commands see
// them: the name under the mouse or caret, the part of a name being typed
// for completion, what a new name given to a rename must be, and the
// completion list as the popup shows it. Columns are 1-based UTF-16 units.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/code_insight_client.h"

namespace lumarc {

bool IsNameChar(char16_t c) noexcept;

// The columns [Start, End) of the name that covers `column` (or ends just
// before it); Start == End when none does.
struct TNameSpan {
  int Start = 1;
  int End = 1;
  bool Empty() const noexcept { return Start == End; }
};
TNameSpan NameSpanAt(std::u16string_view line, int column);

// What completion at `column` works on: the name typed so far (from
// `Start` to the column) and whether a "." stands just before it.
struct TCompletionContext {
  int Start = 1;
  std::u16string Prefix;
  bool AfterDot = false;
};
TCompletionContext CompletionContextAt(std::u16string_view line, int column);

// Whether a "." just typed at `dotColumn` follows something that has
// members (a name, a call's ")" or an index's "]"), not a number ("1.")
// or a second dot ("..").
bool DotOpensMembers(std::u16string_view line, int dotColumn);

// Empty when `name` may replace a script name; else why not.
std::u16string RenameProblem(std::u16string_view name);

// The candidates that start with `prefix` (ignoring case), each name once,
// sorted as the popup lists them (ignoring case).
std::vector<TInsightCompletion> FilterCompletions(std::vector<TInsightCompletion> items, std::u16string_view prefix);

}  // namespace lumarc
