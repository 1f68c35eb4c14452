// Delimiters and quoting.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zym/lib/string_delim.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Runs the delimiter searches and the quoting routine over tables of inputs and expected results.
// Positions count UTF-16 code units from 1, and 0 stands for "nothing found". The three constants
// here feed the cases that split a surrogate pair: the face is two units, the other two hold one
// half each. A half inside a whole pair must not match as a delimiter, while a lone half must.
const std::u16string kFace = u"\U0001F600";  // D83D DE00
const std::u16string kHigh(1, char16_t(0xD83D));
const std::u16string kLow(1, char16_t(0xDE00));

TEST(StringDelim, IsDelimiterChecksOneUnitThatIsNoHalfOfAPair) {
  struct Case {
    std::u16string delims, str;
    int64_t index;
    bool expected;
  } cases[] = {
      {u",;", u"a,b", 2, true},   {u",;", u"a;b", 2, true},   {u",;", u"a,b", 1, false},
      {u",;", u"a,b", 0, false},  {u",;", u"a,b", 4, false},  {u",;", u"a,b", -1, false},
      {u",", u"", 1, false},      {u"", u"a,b", 2, false},
      {kHigh, kFace, 1, false},   {kLow, kFace, 2, false},    // halves of a pair
      {kHigh, kHigh + u"x", 1, true},                          // a lone surrogate is a unit like any other
      {kLow, u"x" + kLow, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(IsDelimiter(c.delims, c.str, c.index), c.expected);
  }
}

// In c:\dir\file.txt the last backslash is unit 7 and the dot unit 12, so the answer depends on
// which of the listed units comes last, not on their order in the list.
TEST(StringDelim, LastAndFindDelimiter) {
  EXPECT_EQ(LastDelimiter(u".\\", u"c:\\dir\\file.txt"), 12);
  EXPECT_EQ(LastDelimiter(u"\\", u"c:\\dir\\file.txt"), 7);
  EXPECT_EQ(LastDelimiter(u",", u"abc"), 0);
  EXPECT_EQ(LastDelimiter(u"", u"abc"), 0);
  EXPECT_EQ(LastDelimiter(u"a", u""), 0);

  // The start unit itself is searched: from 4 in a,b,c the comma at 4 is found. A start below 1
  // counts as 1, and one past the last comma gives 0.
  struct Case {
    std::u16string delims, str;
    int64_t start, expected;
  } cases[] = {
      {u",", u"a,b,c", 1, 2},  {u",", u"a,b,c", 3, 4},  {u",", u"a,b,c", 4, 4},  {u",", u"a,b,c", 5, 0},
      {u",", u"a,b,c", 0, 2},  {u",", u"a,b,c", -3, 2}, {u",", u"a,b,c", 99, 0}, {u"", u"a,b,c", 1, 0},
      {u";,", u"a;b", 1, 2},
      {kLow + u",", kFace + u",", 1, 3},  // the low half of the pair is skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(FindDelimiter(c.delims, c.str, c.start), c.expected);
  }
  EXPECT_EQ(FindDelimiter(u",", u"a,b"), 2);  // the default start is 1
}

// An empty quote means the apostrophe. Two apostrophes become six: each is doubled, and one is
// added at either end.
TEST(StringDelim, QuotedStrDoublesTheQuoteInside) {
  struct Case {
    const char16_t* str;
    const char16_t* quote;
    const char16_t* expected;
  } cases[] = {
      {u"abc", u"", u"'abc'"},
      {u"it's", u"", u"'it''s'"},
      {u"", u"", u"''"},
      {u"''", u"", u"''''''"},
      {u"say \"hi\"", u"\"", u"\"say \"\"hi\"\"\""},
      {u"x", u"\"#", u"\"x\""},  // only the first unit of quoteChar
      {u"a'b", u"\"", u"\"a'b\""},
      {u"a#b", u"#", u"#a##b#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.str));
    EXPECT_EQ(QuotedStr(c.str, c.quote), c.expected);
  }
  EXPECT_EQ(QuotedStr(u"o'k"), u"'o''k'");
}

}  // namespace
