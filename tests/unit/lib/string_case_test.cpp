// Case conversion: ASCII-only UpperCase and LowerCase against the Unicode
// mapping of AnsiUpperCase and AnsiLowerCase.
#include <gtest/gtest.h>

#include <string>

#include "zym/lib/string_case.h"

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
      // Cased letters beyond the BMP map as pairs: Deseret, Adlam.
      {u"\U00010428\U00010400", u"\U00010428\U00010400", u"\U00010428\U00010400", u"\U00010400\U00010400",
       u"\U00010428\U00010428"},
      {u"\U0001E922x", u"\U0001E922X", u"\U0001E922x", u"\U0001E900X", u"\U0001E922x"},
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

namespace {

TEST(StringCase, LoneSurrogatesPassUnchanged) {
  // A high surrogate of Deseret without its low half, and a low half alone.
  const std::u16string lone = {char16_t(0xD801), u'a', char16_t(0xDC28)};
  EXPECT_EQ(AnsiUpperCase(lone).view(), std::u16string_view(u"\xD801" u"A" u"\xDC28", 3));
  EXPECT_EQ(AnsiLowerCase(lone).view(), std::u16string_view(lone));
}

TEST(StringCase, CodePointMappingCoversEveryPlane) {
  EXPECT_EQ(UnicodeUpperCodePoint(U'a'), U'A');
  EXPECT_EQ(UnicodeLowerCodePoint(U'\u0178'), U'\u00FF');
  EXPECT_EQ(UnicodeUpperCodePoint(U'\U00010428'), U'\U00010400');
  EXPECT_EQ(UnicodeLowerCodePoint(U'\U00010400'), U'\U00010428');
  EXPECT_EQ(UnicodeUpperCodePoint(U'\U000104D8'), U'\U000104B0');  // Osage
  EXPECT_EQ(UnicodeLowerCodePoint(U'\U00010C80'), U'\U00010CC0');  // Old Hungarian
  EXPECT_EQ(UnicodeUpperCodePoint(U'\U0001F600'), U'\U0001F600');
  EXPECT_EQ(UnicodeLowerCodePoint(U'\U0010FFFF'), U'\U0010FFFF');
}

}  // namespace
