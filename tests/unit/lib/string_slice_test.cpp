// Slicing and in-place editing. Positions count code units from 1; slices
// are clipped, never an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "zym/lib/string_slice.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Checks the routines that cut pieces out of a string and those that edit a string variable in
// place. Positions are 64-bit and count code units from 1; the extreme values here show that huge
// arguments are clipped and do not wrap to small ones. The slicing calls return a new string. The
// editing calls change their variable, and the tests copy it beforehand to prove that another
// holder of the same text is not affected.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The meaning of a and b depends on the test: index and count for Copy and Delete, start and end
// for SubString. SetLength reads a as the new length and ignores b.
struct Slice {
  const char16_t* str;
  int64_t a, b;
  const char16_t* expected;
};

// Raising the index to 1 does not shorten the count: index -5 with count 2 still gives two units,
// ab. A count reaching past the end is cut, so 4 and 10 on hello give lo.
TEST(StringSlice, CopyClipsIndexAndCount) {
  Slice cases[] = {
      {u"hello", 2, 3, u"ell"}, {u"hello", 4, 10, u"lo"}, {u"hello", 9, 1, u""}, {u"hello", 2, -1, u""},
      {u"abc", 0, 2, u"ab"},    // an index below 1 counts as 1, the count is kept
      {u"abc", -5, 2, u"ab"},   {u"abc", 1, 0, u""},      {u"abc", 3, 1, u"c"},  {u"abc", 4, 1, u""},
      {u"", 1, 1, u""},         {u"abc", 1, 3, u"abc"},
      {u"abc", 1, kMax, u"abc"},  // beyond 32 bits: saturated, still "to the end"
      {u"abc", kMin, 2, u"ab"},   {u"abc", kMax, 1, u""},
      {u"abc", 2, (int64_t(1) << 32) + 1, u"bc"},  // not wrapped to a count of 1
  };
  for (const Slice& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_EQ(Copy(UnicodeString(c.str), c.a, c.b), c.expected);
    EXPECT_EQ(MidStr(UnicodeString(c.str), c.a, c.b), c.expected);
  }
}

// A negative count acts as zero, and one above the length gives the whole string from either side.
TEST(StringSlice, LeftAndRightStr) {
  struct Case {
    int64_t count;
    const char16_t* left;
    const char16_t* right;
  } cases[] = {
      {0, u"", u""},          {2, u"ab", u"bc"},  {3, u"abc", u"abc"}, {5, u"abc", u"abc"},
      {-1, u"", u""},         {kMax, u"abc", u"abc"}, {kMin, u"", u""},
  };
  const UnicodeString abc(u"abc");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(LeftStr(abc, c.count), c.left);
    EXPECT_EQ(RightStr(abc, c.count), c.right);
  }
}

TEST(StringSlice, SubStrAndSubString) {
  const UnicodeString hello(u"hello");
  EXPECT_EQ(SubStr(hello, 3), u"llo");
  EXPECT_EQ(SubStr(hello, 0), u"hello");
  EXPECT_EQ(SubStr(hello, -4), u"hello");
  EXPECT_EQ(SubStr(hello, 5), u"o");
  EXPECT_EQ(SubStr(hello, 6), u"");

  // The end is exclusive, so 2 to 4 takes units 2 and 3. The order of steps shows in 0 to 3: the
  // start becomes 1 first and the count is 3 - 1 = 2, giving he; a count of 3 - 0 would give hel.
  Slice cases[] = {
      {u"hello", 2, 4, u"el"},     // up to, not including, end
      {u"hello", 0, 3, u"he"},     // start raised to 1 before the count is taken
      {u"hello", -10, 3, u"he"},   {u"hello", 3, 3, u""},  {u"hello", 4, 2, u""},
      {u"hello", 2, 100, u"ello"}, {u"hello", 1, 6, u"hello"}, {u"", 1, 5, u""},
      {u"hello", 2, kMax, u"ello"},
  };
  for (const Slice& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_EQ(SubString(UnicodeString(c.str), c.a, c.b), c.expected);
  }
}

// The index is not clipped into range as it is for Copy: 0 and 4 give an empty string. Cut to 32
// bits, 2^32 + 1 would turn into 1 and wrongly answer a.
TEST(StringSlice, CharAtAnswersOneUnitOrNothing) {
  const UnicodeString abc(u"abc");
  EXPECT_EQ(CharAt(abc, 1), u"a");
  EXPECT_EQ(CharAt(abc, 3), u"c");
  EXPECT_EQ(CharAt(abc, 0), u"");
  EXPECT_EQ(CharAt(abc, 4), u"");
  EXPECT_EQ(CharAt(abc, -1), u"");
  EXPECT_EQ(CharAt(abc, (int64_t(1) << 32) + 1), u"");
  EXPECT_EQ(CharAt(UnicodeString(), 1), u"");
  // Each half of a pair is a position of its own.
  const UnicodeString face(u"\U0001F600");
  EXPECT_EQ(CharAt(face, 1).view(), std::u16string_view(u"\xD83D", 1));
  EXPECT_EQ(CharAt(face, 2).view(), std::u16string_view(u"\xDE00", 1));
}

// An index below 1 removes nothing, whereas Copy would raise it to 1. A count running past the end
// removes the rest. With index 1 and the largest count, an end computed as index plus count would
// overflow 64 bits.
TEST(StringSlice, DeleteRemovesAClippedRange) {
  Slice cases[] = {
      {u"hello", 2, 3, u"ho"},   {u"hello", 0, 1, u"hello"}, {u"hello", -1, 3, u"hello"},
      {u"hello", 6, 1, u"hello"}, {u"hello", 2, 0, u"hello"}, {u"hello", 2, -1, u"hello"},
      {u"hello", 4, 10, u"hel"}, {u"hello", 1, 5, u""},      {u"hello", 5, 1, u"hell"},
      {u"", 1, 1, u""},          {u"hello", 1, kMax, u""},
  };
  for (const Slice& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    UnicodeString s(c.str);
    const UnicodeString shared = s;
    Delete(s, c.a, c.b);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(shared, c.str);  // another holder of the text keeps it
  }
}

// The index is clipped at both ends: below 1 the source goes in front, and beyond the length it is
// appended.
TEST(StringSlice, InsertPutsTheSourceBeforeTheIndex) {
  struct Case {
    const char16_t* src;
    const char16_t* s;
    int64_t index;
    const char16_t* expected;
  } cases[] = {
      {u"XY", u"abc", 2, u"aXYbc"}, {u"XY", u"abc", 1, u"XYabc"}, {u"XY", u"abc", 0, u"XYabc"},
      {u"XY", u"abc", -3, u"XYabc"}, {u"XY", u"abc", 4, u"abcXY"}, {u"XY", u"abc", 100, u"abcXY"},
      {u"", u"abc", 2, u"abc"},      {u"X", u"", 1, u"X"},         {u"X", u"", 5, u"X"},
      {u"XY", u"abc", kMax, u"abcXY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    UnicodeString s(c.s);
    const UnicodeString shared = s;
    Insert(c.src, s, c.index);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(shared, c.s);
  }
  UnicodeString self(u"ab");
  // Source and target are the same object, so its old text must be read in full before it changes:
  // a, then ab, then b gives aabb.
  Insert(self, self, 2);  // the source may be the variable itself
  EXPECT_EQ(self, u"aabb");
}

// Growing abc to 5 appends two blanks; zero or a negative length empties the string.
TEST(StringSlice, SetLengthCutsOrPadsWithBlanks) {
  Slice cases[] = {
      {u"abc", 5, 0, u"abc  "}, {u"abc", 1, 0, u"a"}, {u"abc", 3, 0, u"abc"}, {u"abc", 0, 0, u""},
      {u"abc", -1, 0, u""},     {u"", 2, 0, u"  "},   {u"abc", kMin, 0, u""},
  };
  for (const Slice& c : cases) {
    SCOPED_TRACE(c.a);
    UnicodeString s(c.str);
    const UnicodeString shared = s;
    SetLength(s, c.a);
    EXPECT_EQ(s, c.expected);
    // Checks the stored length on its own, as it must follow both the cut and the padding.
    EXPECT_EQ(s.Length(), int32_t(std::u16string_view(c.expected).size()));
    EXPECT_EQ(shared, c.str);
  }
}

}  // namespace
