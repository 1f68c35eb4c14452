// The find window's search: matches counted with line breaks as two
// characters, case-insensitive and non-overlapping, and the press-by-press
// state (full search, next match with wrap-around, text changed, no
// results, empty pattern).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/search.h"

using namespace lumarc;

namespace {

// Exercises the search at two levels: one function that lists the matches of a pattern in a text,
// and a state object that carries pattern, matches and current index from press to press. Match
// positions start at 1, while selections start at 0 and text indices address the string as stored.
// A changed pattern is noticed at the press itself; an edit is announced with NoteTextChanged
// beforehand.
struct TMatchCase {
  const char* Name;
  std::u16string Text;
  std::u16string Pattern;
  // Position, Length pairs in the search's count.
  std::vector<std::pair<int64_t, int64_t>> Expected;
};

TEST(FindAllMatches, PositionsCountLineBreaksAsTwoCharacters) {
  // In "ab\ncd" the break takes positions 3 and 4, so c is at 5, the same as with CR LF or a lone
  // CR. After a match the scan resumes behind it: "aaaa" gives 1 and 3, "aaa" only 1.
  const TMatchCase cases[] = {
      {"first character", u"abc", u"a", {{1, 1}}},
      {"after lf", u"ab\ncd", u"c", {{5, 1}}},
      {"after crlf", u"ab\r\ncd", u"c", {{5, 1}}},
      {"after lone cr", u"ab\rcd", u"c", {{5, 1}}},
      {"two breaks", u"a\n\nb", u"b", {{6, 1}}},
      {"case-insensitive", u"BEGIN x; begin", u"begin", {{1, 5}, {10, 5}}},
      {"non-ASCII case", u"Ärger ärger", u"ärger", {{1, 5}, {7, 5}}},
      {"non-overlapping", u"aaaa", u"aa", {{1, 2}, {3, 2}}},
      {"odd overlap", u"aaa", u"aa", {{1, 2}}},
      {"inside words too", u"thenext then", u"then", {{1, 4}, {9, 4}}},
      {"none", u"abc", u"x", {}},
      {"longer than the text", u"ab", u"abc", {}},
      {"at the very end", u"x\r\nab", u"ab", {{4, 2}}},
  };
  for (const TMatchCase& c : cases) {
    std::vector<std::pair<int64_t, int64_t>> got;
    // Flattened to pairs so that one comparison covers count, order and lengths.
    for (const TSearchMatch& m : FindAllMatches(c.Text, c.Pattern)) got.emplace_back(m.Position, m.Length);
    EXPECT_EQ(got, c.Expected) << c.Name;
  }
}

TEST(FindAllMatches, TextIndicesAddressTheSearchedText) {
  const std::u16string text = u"one\r\ntwo\nthree two";
  const std::vector<TSearchMatch> m = FindAllMatches(text, u"TWO");
  ASSERT_EQ(m.size(), 2u);
  // TextEnd is exclusive. The second match follows a lone LF, so its index in the string is 15
  // although its selection starts at 16; mixing the two would cut out the wrong text.
  for (const TSearchMatch& match : m)
    EXPECT_EQ(text.substr(match.TextStart, match.TextEnd - match.TextStart), u"two");
  // "one" + break (2) -> "two" starts at offset 5; selection 5..8.
  EXPECT_EQ(m[0].SelectionStart(), 5);
  // The end is exclusive too: start 5 plus length 3.
  EXPECT_EQ(m[0].SelectionEnd(), 8);
  // "one"(3) + 2 + "two"(3) + 2 + "three "(6) = 16.
  EXPECT_EQ(m[1].SelectionStart(), 16);
}

TEST(SearchState, SecondPressStepsToTheNextMatchAndWraps) {
  TSearchState s;
  const std::u16string text = u"begin a; BEGIN b; Begin c";
  std::vector<int64_t> starts;
  // Three matches and four presses: the first searches and selects index 0, two more step on, and
  // the fourth wraps back to 0.
  for (int press = 0; press < 4; ++press) {
    const TSearchOutcome o = s.Press(u"begin", text);
    ASSERT_EQ(o.Kind, TSearchOutcome::skSelect);
    starts.push_back(o.Match.SelectionStart());
  }
  EXPECT_EQ(starts, (std::vector<int64_t>{0, 9, 18, 0}));
  EXPECT_EQ(s.MatchCount(), 3);
  EXPECT_EQ(s.MatchIndex(), 0);
  EXPECT_EQ(s.LastPattern(), u"begin");
}

TEST(SearchState, AChangedTextStartsAFullSearchAtTheFirstMatch) {
  TSearchState s;
  std::u16string text = u"x x x";
  s.Press(u"x", text);
  EXPECT_EQ(s.Press(u"x", text).Match.SelectionStart(), 2);
  text = u"yy x x";
  // Makes the next press a full search despite the same pattern. Stepping on through the old
  // matches at 0, 2 and 4 would have selected 4, not 3.
  s.NoteTextChanged();
  EXPECT_TRUE(s.TextChanged());
  const TSearchOutcome o = s.Press(u"x", text);
  EXPECT_FALSE(s.TextChanged());
  ASSERT_EQ(o.Kind, TSearchOutcome::skSelect);
  EXPECT_EQ(o.Match.SelectionStart(), 3);
  EXPECT_EQ(s.MatchCount(), 2);
}

TEST(SearchState, AChangedPatternStartsAFullSearch) {
  TSearchState s;
  const std::u16string text = u"ab ab cd";
  s.Press(u"ab", text);
  s.Press(u"ab", text);
  EXPECT_EQ(s.MatchIndex(), 1);
  // No edit is noted here; the different pattern alone restarts the search and takes the index
  // from 1 back to 0.
  const TSearchOutcome o = s.Press(u"cd", text);
  EXPECT_EQ(o.Match.SelectionStart(), 6);
  EXPECT_EQ(s.MatchIndex(), 0);
}

TEST(SearchState, NoResultsIsReportedAgainOnEveryPress) {
  TSearchState s;
  const std::u16string text = u"begin end";
  EXPECT_EQ(s.Press(u"while", text).Kind, TSearchOutcome::skNoResults);
  EXPECT_EQ(s.MatchCount(), 0);
  // Pattern and text are unchanged, so this is a step through an empty list, where wrapping has
  // nothing to land on.
  EXPECT_EQ(s.Press(u"while", text).Kind, TSearchOutcome::skNoResults);
}

TEST(SearchState, FirstPressWithAnEmptyFieldIsNoFullSearch) {
  TSearchState s;
  // The field equals the empty pattern a new state starts with, so the press counts as a step and
  // not as the pattern error.
  EXPECT_EQ(s.Press(u"", u"text").Kind, TSearchOutcome::skNoResults);
}

TEST(SearchState, AnEmptyPatternInAFullSearchIsAnErrorAndDropsEarlierMatches) {
  TSearchState s;
  const std::u16string text = u"a a";
  ASSERT_EQ(s.Press(u"a", text).Kind, TSearchOutcome::skSelect);
  // Differs from "a", hence a full search. The empty pattern is remembered even though it is
  // refused, which decides how the next press is taken.
  EXPECT_EQ(s.Press(u"", text).Kind, TSearchOutcome::skPatternEmpty);
  EXPECT_EQ(s.LastPattern(), u"");
  // Same (empty) pattern, unchanged text: a step, and nothing to step to.
  EXPECT_EQ(s.Press(u"", text).Kind, TSearchOutcome::skNoResults);
  // An edit makes the empty pattern a full search again.
  s.NoteTextChanged();
  EXPECT_EQ(s.Press(u"", text).Kind, TSearchOutcome::skPatternEmpty);
}

}  // namespace
