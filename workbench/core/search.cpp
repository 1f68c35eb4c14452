#include "core/search.h"

#include <zym/zym.h>

namespace lumarc {

std::vector<TSearchMatch> FindAllMatches(std::u16string_view text, std::u16string_view pattern) {
  std::vector<TSearchMatch> matches;
  if (pattern.empty() || pattern.size() > text.size()) return matches;
  std::u16string folded(pattern);
  for (char16_t& c : folded) c = zym::CompareFoldChar(c);

  // `counted` is the position of text[i] in the search's count, where each
  // line break takes two characters.
  int64_t counted = 0;
  size_t i = 0;
  const size_t last = text.size() - pattern.size();
  auto advance = [&](size_t to) {
    for (; i < to; ++i) {
      const char16_t c = text[i];
      if (c == u'\r') {
        counted += 2;
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else if (c == u'\n') {
        counted += 2;
      } else {
        ++counted;
      }
    }
  };
  while (i <= last) {
    size_t k = 0;
    while (k < folded.size() && zym::CompareFoldChar(text[i + k]) == folded[k]) ++k;
    if (k < folded.size()) {
      advance(i + 1);
      continue;
    }
    TSearchMatch m;
    m.Position = counted + 1;
    m.TextStart = i;
    advance(i + folded.size());
    // A match ending inside "\r\n" still counts the whole break.
    m.TextEnd = i;
    m.Length = counted + 1 - m.Position;
    matches.push_back(m);
  }
  return matches;
}

TSearchOutcome TSearchState::Press(std::u16string_view editText, std::u16string_view documentText) {
  TSearchOutcome out;
  if (editText != lastPattern_ || textChanged_) {
    textChanged_ = false;
    lastPattern_ = editText;
    if (editText.empty()) {
      // The earlier pattern's matches do not belong to this search: keeping
      // them would let the next press select a match of a pattern no longer
      // shown.
      matches_.clear();
      matchIndex_ = 0;
      out.Kind = TSearchOutcome::skPatternEmpty;
      return out;
    }
    matches_ = FindAllMatches(documentText, editText);
    matchIndex_ = 0;
    if (matches_.empty()) return out;
  } else {
    if (matches_.empty()) return out;
    matchIndex_ = matchIndex_ + 1 > MatchCount() - 1 ? 0 : matchIndex_ + 1;
  }
  out.Kind = TSearchOutcome::skSelect;
  out.Match = matches_[size_t(matchIndex_)];
  return out;
}

}  // namespace lumarc
