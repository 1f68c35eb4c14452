// Searching: Pos, PosEx, RevPos, StrBeginsWith, StrEndsWith, StrAfter,
// StrBefore. Positions count code units from 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zym/lib/string_search.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Checks the search routines against tables, then checks the long-pattern searcher against the
// standard library. Found positions count code units from 1 and 0 means not found, while
// TTextSearcher counts from 0 and answers npos as the standard find does. An empty pattern is
// never found by the Pos family, yet any text begins and ends with it. The comparisons are exact,
// unit by unit, so case matters and a surrogate pair takes up two positions.
std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

struct PosCase {
  const char16_t* sub;
  const char16_t* str;
  int64_t expected;
};

TEST(StringSearch, PosFindsTheFirstOccurrence) {
  PosCase cases[] = {
      {u"", u"abc", 0},   {u"b", u"abc", 2},      {u"abc", u"", 0},     {u"", u"", 0},
      {u"x", u"abc", 0},  {u"bc", u"abcbc", 2},   {u"abcd", u"abc", 0}, {u"abc", u"abc", 1},
      {u"B", u"abc", 0},  // case-sensitive
      {u"x", u"\U0001F600x", 3},  // the pair counts as two units
  };
  for (const PosCase& c : cases) {
    SCOPED_TRACE(U8(c.sub) + " in " + U8(c.str));
    EXPECT_EQ(Pos(c.sub, c.str), c.expected);
  }
}

TEST(StringSearch, PosExSearchesFromTheOffset) {
  // The answer is a position in the whole string, not a distance from the offset: searching abcb
  // from 3 gives 4. An offset below 1 gives 0 instead of being raised to 1, and a match has to
  // start at or after the offset and fit before the end.
  struct Case {
    const char16_t* sub;
    const char16_t* str;
    int64_t offset, expected;
  } cases[] = {
      {u"b", u"abcb", 3, 4},  {u"b", u"abcb", 1, 2},  {u"b", u"abcb", 2, 2},  {u"b", u"abcb", 4, 4},
      {u"b", u"abcb", 0, 0},  {u"b", u"abcb", -5, 0}, {u"b", u"abcb", 5, 0},  {u"cb", u"abcb", 4, 0},
      {u"", u"abcb", 1, 0},   {u"b", u"", 1, 0},
      // Offsets beyond 32 bits saturate: far past the end, not wrapped to 2.
      {u"b", u"abcb", (int64_t(1) << 32) + 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.sub) + " in " + U8(c.str) + " from " + std::to_string(c.offset));
    EXPECT_EQ(PosEx(c.sub, c.str, c.offset), c.expected);
  }
}

// Overlapping matches count: bb occurs in abbb at 2 and 3, and the answer is 3.
TEST(StringSearch, RevPosFindsTheLastOccurrence) {
  PosCase cases[] = {
      {u"b", u"abcb", 4}, {u"", u"abc", 0},    {u"x", u"abc", 0}, {u"bb", u"abbb", 3},
      {u"abc", u"abc", 1}, {u"a", u"", 0},     {u"", u"", 0},     {u"abcd", u"abc", 0},
  };
  for (const PosCase& c : cases) {
    SCOPED_TRACE(U8(c.sub) + " in " + U8(c.str));
    EXPECT_EQ(RevPos(c.sub, c.str), c.expected);
  }
}

TEST(StringSearch, BeginsAndEndsWithCompareCodeUnits) {
  struct Case {
    const char16_t* str;
    const char16_t* part;
    bool begins, ends;
  } cases[] = {
      {u"abc", u"ab", true, false}, {u"abc", u"bc", false, true}, {u"abc", u"", true, true},
      {u"", u"", true, true},       {u"ab", u"abc", false, false}, {u"abc", u"AB", false, false},
      {u"abc", u"BC", false, false}, {u"abc", u"abc", true, true}, {u"", u"a", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.str) + " / " + U8(c.part));
    EXPECT_EQ(StrBeginsWith(c.str, c.part), c.begins);
    EXPECT_EQ(StrEndsWith(c.str, c.part), c.ends);
  }
}

// When the delimiter is absent or empty the two are not symmetric: StrAfter gives nothing and
// StrBefore the whole text. Only the first delimiter is cut out, so what follows a in a=b=c is
// b=c.
TEST(StringSearch, StrAfterAndStrBeforeSplitAtTheFirstOccurrence) {
  struct Case {
    const char16_t* str;
    const char16_t* delim;
    const char16_t* after;
    const char16_t* before;
  } cases[] = {
      {u"a=b=c", u"=", u"b=c", u"a"},
      {u"abc", u"=", u"", u"abc"},  // not found
      {u"abc", u"", u"", u"abc"},   // empty delimiter
      {u"a::b", u"::", u"b", u"a"},
      {u"abc", u"c", u"", u"ab"},
      {u"=x", u"=", u"x", u""},
      {u"", u"=", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.str) + " at " + U8(c.delim));
    EXPECT_EQ(StrAfter(UnicodeString(c.str), c.delim), c.after);
    EXPECT_EQ(StrBefore(UnicodeString(c.str), c.delim), c.before);
  }
}

}  // namespace

// The long-pattern scan against the plain search, on texts made to have
// many partial matches (the worst case of a plain search) and on random
// texts over a small alphabet, from every starting offset.
TEST(StringSearch, LongPatternsFindWhatThePlainSearchFinds) {
  // With 40 a's and a b as the pattern, a plain search compares 41 units at each of the 4960
  // possible starts, about 203,000 in all, before giving up.
  std::u16string runs(5000, u'a');
  std::u16string periodic;
  for (int i = 0; i < 1500; ++i) periodic += u"abaab";
  uint32_t seed = 12345;
  // Draws a or b from a linear congruential generator. The fixed seed makes each run test the same
  // texts, and the unsigned product simply wraps. Bit 16 is used because the lowest bits of such a
  // generator repeat after very short cycles. The seed is captured by reference, so each call
  // continues the sequence.
  auto random = [&](size_t n) {
    std::u16string s;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      s += char16_t(u'a' + (seed >> 16) % 2);
    }
    return s;
  };
  const std::u16string text3 = random(4000);
  struct Case {
    std::u16string pattern;
    std::u16string text;
  };
  // The pattern cut at 3 matches the periodic text for 64 units at offsets 3, 8, 13 and so on,
  // then wants a b where the text has an a, so it is never found. The slices of text3 are certain
  // to occur at least once.
  const Case cases[] = {
      {std::u16string(40, u'a') + u"b", runs},                       // absent, the plain search's worst case
      {std::u16string(40, u'a') + u"b", runs + u"b" + runs},         // once, far in
      {u"b" + std::u16string(40, u'a'), u"b" + runs + u"b" + runs},  // twice
      {periodic.substr(0, 77), periodic},                            // many overlapping occurrences
      {periodic.substr(3, 64) + u"b", periodic},                     // a border mismatch at the end
      {text3.substr(1000, 33), text3},
      {text3.substr(2500, 200), text3},
      {random(50), text3},
      {std::u16string(33, u'a'), std::u16string(32, u'a')},  // longer than the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.pattern.substr(0, 20)) + " (" + std::to_string(c.pattern.size()) + " units)");
    // Patterns this short or shorter are of no use here. The shortest below has 33 units, so
    // raising the constant to 33 or more fails this line instead of quietly dropping the long scan
    // from the test.
    ASSERT_GT(c.pattern.size(), TTextSearcher::kShortPattern);
    TTextSearcher searcher(c.pattern);
    const std::u16string_view text(c.text);
    // The step of 97 is no multiple of 5, so on the periodic text the starts fall on each of the
    // five phases of the repeated block.
    for (size_t from = 0; from <= text.size() + 1; from += 97)
      EXPECT_EQ(searcher.FindIn(text, from), text.find(c.pattern, from)) << "from " << from;
    EXPECT_EQ(searcher.FindLastIn(text), text.rfind(c.pattern));
    EXPECT_EQ(Pos(c.pattern, text), int64_t(text.find(c.pattern) + 1));  // npos + 1 = 0
    EXPECT_EQ(RevPos(c.pattern, text), int64_t(text.rfind(c.pattern) + 1));
    // Offset 200 counted from 1 is index 199 for the standard find.
    EXPECT_EQ(PosEx(c.pattern, text, 200), text.size() < 200 ? 0 : int64_t(text.find(c.pattern, 199) + 1));
  }
}
