// Repetition and reversal.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "zym/lib/string_repeat.h"
#include "zym/util/exceptions.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Checks the routines that build a string by repeating or reversing another, in UTF-16 code units
// rather than characters. A count of zero or less gives an empty string, and a result too long for
// a string raises EOutOfMemory. StringOfChar uses just the first unit of its text, so a surrogate
// pair yields copies of its high half, and an empty text yields blanks.
TEST(StringRepeat, StringOfCharRepeatsTheFirstUnit) {
  EXPECT_EQ(StringOfChar(u"ab", 3), u"aaa");
  EXPECT_EQ(StringOfChar(u"", 2), u"  ");
  EXPECT_EQ(StringOfChar(u"x", 0), u"");
  EXPECT_EQ(StringOfChar(u"x", -1), u"");
  EXPECT_EQ(StringOfChar(u"x", std::numeric_limits<int64_t>::min()), u"");
  EXPECT_EQ(StringOfChar(u"\U0001F600", 2).view(), std::u16string_view(u"\xD83D\xD83D", 2));
}

TEST(StringRepeat, StringOfStringAndDupeString) {
  // Both routines must agree on each case. Whole strings are repeated here, so a surrogate pair
  // stays intact in each copy.
  struct Case {
    const char16_t* str;
    int64_t count;
    const char16_t* expected;
  } cases[] = {
      {u"ab", 3, u"ababab"}, {u"", 3, u""}, {u"ab", 0, u""}, {u"ab", -2, u""}, {u"ab", 1, u"ab"},
      {u"\U0001F600", 2, u"\U0001F600\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(StringOfString(UnicodeString(c.str), c.count), c.expected);
    EXPECT_EQ(DupeString(UnicodeString(c.str), c.count), c.expected);
  }
}

TEST(StringRepeat, ResultsTooLongForAStringRaiseOutOfMemory) {
  // Takes a callable so that each oversized request runs inside its own try, and a call that
  // returns normally counts as a failure.
  auto expectOutOfMemory = [](auto f) {
    try {
      f();
      ADD_FAILURE() << "nothing raised";
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message(), u"Out of memory");
    }
  };
  // 2^30 copies of two units: the product overflows 32 bits.
  expectOutOfMemory([] { StringOfString(UnicodeString(u"ab"), int64_t(1) << 30); });
  // Three units times the largest 64-bit count overflows even 64 bits, so a length check made on
  // the plain product would not hold.
  expectOutOfMemory([] { StringOfString(UnicodeString(u"abc"), std::numeric_limits<int64_t>::max()); });
  expectOutOfMemory([] { StringOfChar(u"x", std::numeric_limits<int64_t>::max()); });
}

TEST(StringRepeat, ReverseStringReversesCodeUnits) {
  EXPECT_EQ(ReverseString(UnicodeString(u"abc")), u"cba");
  EXPECT_EQ(ReverseString(UnicodeString()), u"");
  EXPECT_EQ(ReverseString(UnicodeString(u"a")), u"a");
  // Units, not characters: the pair comes out low half first.
  EXPECT_EQ(ReverseString(UnicodeString(u"a\U0001F600")).view(), std::u16string_view(u"\xDE00\xD83D" u"a", 3));
  // The reversal must build a new string and leave its argument as it was.
  const UnicodeString shared(u"xy");
  EXPECT_EQ(ReverseString(shared), u"yx");
  EXPECT_EQ(shared, u"xy");
}

}  // namespace
