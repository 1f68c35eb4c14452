/*
 * Finds names in a single line by scanning outward from a column, judges new names, and prepares
 * completion lists. The functions keep no state; they take 1-based columns, work on 0-based
 * indexes and convert back on return. IsNameChar decides where a name ends for all the scans, and
 * Lower defines what "ignoring case" means for keywords, filtering and sorting alike.
 */
#include "core/code_words.h"

#include <algorithm>
#include <sstream>

#include "core/editor_keywords.h"

namespace lumarc {

namespace {

// Folds A to Z only; accented and other letters must match exactly.
char16_t Lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool SameText(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Lower(x) == Lower(y);
         });
}

bool IsKeyword(std::u16string_view name) {
  std::istringstream words(EditorKeywords());
  for (std::string word; words >> word;)
    if (SameText(name, std::u16string(word.begin(), word.end()))) return true;
  return false;
}

}  // namespace

// Units above 127 all count, including both halves of a surrogate pair, so a scan never stops
// inside one.
bool IsNameChar(char16_t c) noexcept {
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127;
}

// In "ab := 12", column 3, just after the name, gives {1, 3}; column 7, in the number, gives the
// empty {7, 7}.
TNameSpan NameSpanAt(std::u16string_view line, int column) {
  const int size = int(line.size());
  if (column < 1 || column > size + 1) return {column, column};
  int at = column - 1;
  // The caret just after a name still means that name.
  if ((at == size || !IsNameChar(line[size_t(at)])) && at > 0 && IsNameChar(line[size_t(at - 1)])) --at;
  if (at == size || !IsNameChar(line[size_t(at)])) return {column, column};
  int start = at, end = at;
  while (start > 0 && IsNameChar(line[size_t(start - 1)])) --start;
  while (end < size && IsNameChar(line[size_t(end)])) ++end;
  // A number is no name.
  if (line[size_t(start)] >= u'0' && line[size_t(start)] <= u'9') return {column, column};
  return {start + 1, end + 1};
}

// Looks only to the left, so text after the caret does not matter, and a column outside the line
// is clamped. For "foo.ba" at column 7 the result is Start 5, Prefix "ba" and AfterDot true.
TCompletionContext CompletionContextAt(std::u16string_view line, int column) {
  const int at = std::clamp(column - 1, 0, int(line.size()));
  int start = at;
  while (start > 0 && IsNameChar(line[size_t(start - 1)])) --start;
  TCompletionContext c;
  c.Start = start + 1;
  c.Prefix = std::u16string(line.substr(size_t(start), size_t(at - start)));
  c.AfterDot = start > 0 && line[size_t(start - 1)] == u'.';
  return c;
}

bool DotOpensMembers(std::u16string_view line, int dotColumn) {
  const int at = dotColumn - 1;
  if (at < 1 || at >= int(line.size()) || line[size_t(at)] != u'.') return false;
  const char16_t before = line[size_t(at - 1)];
  if (before == u')' || before == u']') return true;
  // The second dot of ".." ends here, as a dot is not a name character.
  if (!IsNameChar(before)) return false;
  int start = at;
  while (start > 0 && IsNameChar(line[size_t(start - 1)])) --start;
  // The first character of the run decides: "x1." opens members, "10." does not.
  return !(line[size_t(start)] >= u'0' && line[size_t(start)] <= u'9');
}

std::u16string RenameProblem(std::u16string_view name) {
  if (name.empty()) return u"The new name is empty.";
  // The empty case is already gone, which name[0] depends on.
  if (!std::all_of(name.begin(), name.end(), IsNameChar) || (name[0] >= u'0' && name[0] <= u'9'))
    return u"\"" + std::u16string(name) + u"\" is not a valid name.";
  if (IsKeyword(name)) return u"\"" + std::u16string(name) + u"\" is a reserved word.";
  return {};
}

std::vector<TInsightCompletion> FilterCompletions(std::vector<TInsightCompletion> items, std::u16string_view prefix) {
  // An empty prefix keeps every candidate.
  std::erase_if(items, [&](const TInsightCompletion& c) {
    return c.Name.size() < prefix.size() || !SameText(std::u16string_view(c.Name).substr(0, prefix.size()), prefix);
  });
  // Stable, so that of two equal names the first one given (the nearest
  // declaration) stays.
  std::stable_sort(items.begin(), items.end(), [](const TInsightCompletion& a, const TInsightCompletion& b) {
    return std::lexicographical_compare(a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(),
                                        [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
  });
  // std::unique drops only neighbours, so it depends on the sort above having put names that
  // differ only in case side by side.
  items.erase(std::unique(items.begin(), items.end(),
                          [](const TInsightCompletion& a, const TInsightCompletion& b) { return SameText(a.Name, b.Name); }),
              items.end());
  return items;
}

}  // namespace lumarc
