// Trimming removes units below 33 from the ends.
#include <gtest/gtest.h>

#include <string>

#include "zym/lib/string_trim.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Each row holds the result of all three functions for one input, so a trim at the wrong end shows
// up. The row with zero units passes explicit lengths, because a string built from the bare
// literal would end at its first zero.
TEST(StringTrim, EveryUnitBelow33GoesFromTheChosenEnds) {
  struct Case {
    std::u16string in;
    std::u16string both, left, right;
  } cases[] = {
      {u"\tx \n", u"x", u"x \n", u"\tx"},
      {u"  x  ", u"x", u"x  ", u"  x"},
      {u"", u"", u"", u""},
      {u" \x01\x1F ", u"", u"", u""},
      {std::u16string(u"\0a\0", 3), u"a", std::u16string(u"a\0", 2), std::u16string(u"\0a", 2)},
      {u"x y", u"x y", u"x y", u"x y"},  // inner blanks stay
      {u"!x!", u"!x!", u"!x!", u"!x!"},  // 33 stays
      {u"\u00A0x\u00A0", u"\u00A0x\u00A0", u"\u00A0x\u00A0", u"\u00A0x\u00A0"},  // no-break space stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.in));
    // One string serves the three calls, so each must leave its argument unchanged for the next.
    const UnicodeString in(c.in);
    EXPECT_EQ(Trim(in).view(), std::u16string_view(c.both));
    EXPECT_EQ(TrimLeft(in).view(), std::u16string_view(c.left));
    EXPECT_EQ(TrimRight(in).view(), std::u16string_view(c.right));
  }
}

}  // namespace
