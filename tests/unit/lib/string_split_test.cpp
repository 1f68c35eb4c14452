// Splitting and joining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/lib/string_split.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Copies every element into an owning std::u16string, so that a whole split result compares with
// the expected list in one step: number of pieces, order and contents.
std::vector<std::u16string> Texts(const std::vector<UnicodeString>& v) {
  std::vector<std::u16string> out;
  for (const UnicodeString& s : v) out.emplace_back(s.view());
  return out;
}

// With a delimiter, n occurrences give n + 1 pieces: "a,,b" gives three, and a string without any
// occurrence comes back as one piece, even when it is empty. An empty delimiter follows another
// rule and cuts between UTF-16 units, so the empty string gives no pieces and U+1F600 falls into
// its two surrogate halves.
TEST(StringSplit, PiecesBetweenOccurrencesKeepEmptyOnes) {
  struct Case {
    const char16_t* str;
    const char16_t* delim;
    std::vector<std::u16string> expected;
  } cases[] = {
      {u"a,,b", u",", {u"a", u"", u"b"}},
      {u"", u",", {u""}},
      {u"a,", u",", {u"a", u""}},
      {u",a", u",", {u"", u"a"}},
      {u",", u",", {u"", u""}},
      {u"abc", u"x", {u"abc"}},
      {u"a::b::", u"::", {u"a", u"b", u""}},
      {u"aaa", u"aa", {u"", u"a"}},  // each search starts after the previous occurrence
      {u"abc", u"", {u"a", u"b", u"c"}},
      {u"", u"", {}},
      {u"\U0001F600", u"", {std::u16string(1, char16_t(0xD83D)), std::u16string(1, char16_t(0xDE00))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.str) + " by " + Utf16ToUtf8(c.delim));
    EXPECT_EQ(Texts(StrSplit(UnicodeString(c.str), c.delim)), c.expected);
  }
}

// Joining n elements writes n - 1 delimiters: three empty strings with "," give ",,", while none
// or one give no delimiter.
TEST(StringSplit, JoinPutsTheDelimiterBetweenElements) {
  struct Case {
    std::vector<UnicodeString> strs;
    const char16_t* delim;
    const char16_t* expected;
  } cases[] = {
      {{}, u";", u""},
      {{UnicodeString(u"a")}, u";", u"a"},
      {{UnicodeString(u"a"), UnicodeString(u"b")}, u";", u"a;b"},
      {{UnicodeString(), UnicodeString(), UnicodeString()}, u",", u",,"},
      {{UnicodeString(u"a"), UnicodeString(u"b")}, u"", u"ab"},
      {{UnicodeString(u"a"), UnicodeString(u"b"), UnicodeString(u"c"), UnicodeString(u"d"), UnicodeString(u"e"),
        UnicodeString(u"f"), UnicodeString(u"g")},
       u"--", u"a--b--c--d--e--f--g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strs.size());
    EXPECT_EQ(StrJoin(std::span<const UnicodeString>(c.strs), c.delim), c.expected);
  }
  // The span points into the temporary vector that StrSplit returns. That vector lives until the
  // end of the full expression, so the join has to be in the same statement.
  EXPECT_EQ(StrJoin(std::span<const UnicodeString>(StrSplit(UnicodeString(u"a,b"), u",")), u";"), u"a;b");
}

TEST(StringSplit, JoinOverCellsOfAnArrayOfString) {
  std::vector<Variant> cells = {Variant::Str(UnicodeString(u"x")), Variant::Str(UnicodeString()),
                                Variant::Str(UnicodeString(u"z"))};
  EXPECT_EQ(StrJoin(std::span<const Variant>(cells), u"/"), u"x//z");
  EXPECT_EQ(StrJoin(std::span<const Variant>(), u"/"), u"");
}

}  // namespace
