// The find window's search, without a window: the matches of a pattern in
// the editor's text and the state that decides, at each press of the search
// button, between a full search and a step to the next match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumarc {

inline constexpr char16_t kNoResultsFound[] = u"No results found";
inline constexpr char16_t kPatternIsEmpty[] = u"Pattern is empty";

/* One match. Position and Length count characters of the whole text as the
   search reports them: 1-based, each line break ("\r\n", "\n" or a lone
   "\r") counting as two characters. TextStart and TextEnd are the same match
   as indices into the text that was searched (end exclusive), for an editor
   that keeps its line breaks as they are. */
struct TSearchMatch {
  int64_t Position = 0;
  int64_t Length = 0;
  size_t TextStart = 0;
  size_t TextEnd = 0;

  // The selection the find window makes, as 0-based character offsets in
  // the same count as Position.
  int64_t SelectionStart() const noexcept { return Position - 1; }
  int64_t SelectionEnd() const noexcept { return Position + Length - 1; }
  friend bool operator==(const TSearchMatch&, const TSearchMatch&) = default;
};

/* Every match of `pattern` in `text`, left to right and not overlapping,
   ignoring case (code units compared by their simple case folding), not
   limited to whole words. `pattern` must not be empty. */
std::vector<TSearchMatch> FindAllMatches(std::u16string_view text, std::u16string_view pattern);

// What one press of the search button asks of the window.
struct TSearchOutcome {
  enum TKind : uint8_t {
    skSelect,         // select Match in the editor
    skNoResults,      // show kNoResultsFound; the selection stays
    skPatternEmpty,   // report kPatternIsEmpty as an error
  };
  TKind Kind = skNoResults;
  TSearchMatch Match;
};

/* The find window's state. A press searches the whole text again when the
   edit text differs from the last searched pattern or the editor's text
   changed since; otherwise it steps to the next match of the last full
   search, after the last one back to the first. */
class TSearchState {
 public:
  // The editor's change event.
  void NoteTextChanged() noexcept { textChanged_ = true; }

  // One press of the search button, with the edit's text and the editor's
  // whole text.
  TSearchOutcome Press(std::u16string_view editText, std::u16string_view documentText);

  const std::u16string& LastPattern() const noexcept { return lastPattern_; }
  bool TextChanged() const noexcept { return textChanged_; }
  int64_t MatchCount() const noexcept { return int64_t(matches_.size()); }
  int64_t MatchIndex() const noexcept { return matchIndex_; }

 private:
  std::u16string lastPattern_;
  bool textChanged_ = false;
  std::vector<TSearchMatch> matches_;
  int64_t matchIndex_ = 0;
};

}  // namespace lumarc
