// Case conversion: ASCII-only UpperCase and LowerCase against the Unicode
// mapping of AnsiUpperCase and AnsiLowerCase.
#include <gtest/gtest.h>

#include <string>

#include "lib/string_case.h"

using namespace zym;
using namespace zym::lib;

namespace {

TEST(StringCase, AsciiAndUnicodeMappings) {
  struct Case {
    const char16_t* in;
    const char16_t* upper;      // UpperCase
    const char16_t* lower;      // LowerCase
    const char16_t* ansiUpper;  // AnsiUpperCase
    const char16_t* ansiLower;  // AnsiLowerCase
  } cases[] = {
      {u"\u00E4b", u"\u00E4B", u"\u00E4b", u"\u00C4B", u"\u00E4b"},
      {u"\u00C4B", u"\u00C4B", u"\u00C4b", u"\u00C4B", u"\u00E4b"},
      {u"abc123XYZ_", u"ABC123XYZ_", u"abc123xyz_", u"ABC123XYZ_", u"abc123xyz_"},
      {u"", u"", u"", u"", u""},
      // Greek and Cyrillic change only under the Unicode mapping.
      {u"\u03B1\u03B2\u03B3", u"\u03B1\u03B2\u03B3", u"\u03B1\u03B2\u03B3", u"\u0391\u0392\u0393",
       u"\u03B1\u03B2\u03B3"},
      {u"\u041F\u0440\u0418", u"\u041F\u0440\u0418", u"\u041F\u0440\u0418", u"\u041F\u0420\u0418",
       u"\u043F\u0440\u0438"},
      // The simple mapping keeps the length: sharp s has no one-unit upper case.
      {u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe"},
      // y with diaeresis maps outside Latin-1.
      {u"\u00FF", u"\u00FF", u"\u00FF", u"\u0178", u"\u00FF"},
      // A surrogate pair passes unchanged.
      {u"a\U0001F600", u"A\U0001F600", u"a\U0001F600", u"A\U0001F600", u"a\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.in));
    EXPECT_EQ(UpperCase(c.in), c.upper);
    EXPECT_EQ(LowerCase(c.in), c.lower);
    EXPECT_EQ(AnsiUpperCase(c.in), c.ansiUpper);
    EXPECT_EQ(AnsiLowerCase(c.in), c.ansiLower);
  }
}

}  // namespace
