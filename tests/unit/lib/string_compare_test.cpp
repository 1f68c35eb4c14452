// Comparison: CompareText, SameText and CompareStr by code units, and the
// fixed collation of AnsiCompareText and AnsiCompareStr.
#include <gtest/gtest.h>

#include <string>

#include "zym/lib/string_compare.h"
#include "zym/util/ustring.h"

using namespace zym;
using namespace zym::lib;

namespace {

struct Case {
  const char16_t* a;
  const char16_t* b;
  int expected;
};

std::string Trace(const Case& c) { return Utf16ToUtf8(c.a) + " vs " + Utf16ToUtf8(c.b); }

TEST(StringCompare, CompareTextFoldsAsciiAndAnswersTheDifference) {
  Case cases[] = {
      {u"abc", u"ABC", 0},
      {u"a", u"b", -1},
      {u"b", u"a", 1},
      {u"abc", u"ab", 1},     // lengths differ by one
      {u"ab", u"abcd", -2},
      {u"", u"", 0},
      {u"", u"xyz", -3},
      {u"a_", u"A^", 1},      // '_' 95 against '^' 94
      {u"[", u"a", 26},       // lower case folds up: '[' 91 against 'A' 65
      {u"\u00E4", u"\u00C4", 32},  // no folding outside ASCII
      {u"azb", u"AZA", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c));
    EXPECT_EQ(CompareText(c.a, c.b), c.expected);
    EXPECT_EQ(SameText(c.a, c.b), c.expected == 0);
  }
}

TEST(StringCompare, CompareStrIsOrdinal) {
  Case cases[] = {
      {u"a", u"A", 32}, {u"abc", u"abc", 0}, {u"ab", u"abc", -1}, {u"abc", u"abd", -1},
      {u"", u"", 0},    {u"b", u"", 1},
      {u"\U0001F600", u"\uFF01", 0xD83D - 0xFF01},  // code units, not code points
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c));
    EXPECT_EQ(CompareStr(c.a, c.b), c.expected);
  }
}

TEST(StringCompare, SameTextOfOneTextIsTrue) {
  const UnicodeString s(u"Same");
  EXPECT_TRUE(SameText(s, s));
  EXPECT_TRUE(SameText(u"", u""));
  EXPECT_FALSE(SameText(u"a", u"ab"));
}

TEST(StringCompare, AnsiCollationFoldsUnicodeAndOrdersByCodePoint) {
  Case text[] = {
      {u"\u00E4", u"\u00C4", 0},
      {u"a", u"B", -1},
      {u"B", u"a", 1},
      {u"abc", u"ABD", -1},
      {u"ab", u"abc", -1},
      {u"", u"", 0},
      {u"\u03A3", u"\u03C3", 0},       // sigma
      {u"\U0001F600", u"\uFF01", 1},   // U+1F600 comes after U+FF01
      {u"z", u"\u00E0", -1},
      {u"\U00010400", u"\U00010428", 0},  // Deseret capital and small long i
      {u"\U00010400x", u"\U00010428Y", -1},
  };
  for (const Case& c : text) {
    SCOPED_TRACE(Trace(c));
    EXPECT_EQ(AnsiCompareText(c.a, c.b), c.expected);
  }
  Case str[] = {
      {u"a", u"A", -1},  // lower case first on a tie
      {u"A", u"a", 1},
      {u"A", u"b", -1},  // but the letters decide first
      {u"a", u"a", 0},
      {u"Ab", u"aB", 1},  // the first differing unit breaks the tie
      {u"\u00E4", u"\u00C4", -1},
      {u"ab", u"ABC", -1},
      {u"\U0001F600", u"\uFF01", 1},
      {u"\U00010428", u"\U00010400", -1},  // lower case first beyond the BMP too
      {u"\U00010400", u"\U00010428", 1},
  };
  for (const Case& c : str) {
    SCOPED_TRACE(Trace(c));
    EXPECT_EQ(AnsiCompareStr(c.a, c.b), c.expected);
  }
}

}  // namespace
