// Conversions between strings and numbers or Booleans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "zym/lib/string_conv.h"
#include "zym/util/exceptions.h"

using namespace zym;
using namespace zym::lib;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Runs `f` and answers the message of the exception of class E it raises;
// fails the test when it raises nothing.
template <class E, class F>
UnicodeString RaisedMessage(F f) {
  // Catching by reference to E also accepts classes derived from it, which lets one raise be
  // checked against both EChrConvertError and EConvertError. An unrelated exception escapes and
  // fails the calling test.
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  ADD_FAILURE() << "nothing raised";
  return {};
}

TEST(StringConv, ChrGivesOneUnitInTheBmpAndAPairAbove) {
  // Values from 0x10000 up split into surrogates. For 128512 = 0x1F600, subtracting 0x10000 leaves
  // 0xF600; its upper bits give 0xD800 + 0x3D = 0xD83D and its low ten bits 0xDC00 + 0x200 =
  // 0xDE00.
  struct Case {
    int64_t i;
    // An owning string with an explicit length, because the expected NUL unit would read as an
    // empty string through a plain pointer.
    std::u16string expected;
  } cases[] = {
      {65, u"A"},
      {0, std::u16string(1, u'\0')},
      {0xE9, u"\u00E9"},
      {0xD800, std::u16string(1, char16_t(0xD800))},  // a surrogate value is one unit
      {0xFFFF, std::u16string(1, char16_t(0xFFFF))},
      {0x10000, u"\U00010000"},
      {128512, u"\U0001F600"},
      {0x10FFFF, u"\U0010FFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    UnicodeString s = Chr(c.i);
    EXPECT_EQ(s.view(), std::u16string_view(c.expected));
  }
  EXPECT_EQ(Chr(128512).Length(), 2);
}

TEST(StringConv, ChrRefusesValuesOutsideTheCodePointRange) {
  // The first two cases sit just outside the limits: 1114112 is 0x10FFFF + 1. The message shows
  // the value in decimal, whatever its size.
  struct Case {
    int64_t i;
    const char16_t* msg;
  } cases[] = {
      {-1, u"Invalid codepoint: -1"},
      {0x110000, u"Invalid codepoint: 1114112"},
      {kMin, u"Invalid codepoint: -9223372036854775808"},
      {kMax, u"Invalid codepoint: 9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(RaisedMessage<EChrConvertError>([&] { Chr(c.i); }), c.msg);
  }
  // Scripts catching conversion errors catch this one too.
  EXPECT_EQ(RaisedMessage<EConvertError>([] { Chr(-5); }), u"Invalid codepoint: -5");
}

TEST(StringConv, IntToStrIsDecimalWithASign) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-42), u"-42");
  EXPECT_EQ(IntToStr(kMax), u"9223372036854775807");
  // The magnitude of kMin does not fit an int64_t, so a conversion that negated first would
  // overflow.
  EXPECT_EQ(IntToStr(kMin), u"-9223372036854775808");
}

TEST(StringConv, StrToIntAcceptsDecimalAndHexadecimalForms) {
  // The accepted shape is leading spaces, an optional sign, then decimal digits or a hexadecimal
  // prefix ($, x or 0x, in either case) with its digits. Hexadecimal may fill all 64 bits and is
  // read as a two's complement pattern, so sixteen F digits give -1, while decimal must stay
  // within the signed range.
  struct Case {
    const char16_t* text;
    int64_t expected;
  } cases[] = {
      {u"42", 42},
      {u"   -17", -17},
      {u"+8", 8},
      {u"007", 7},
      {u"$ff", 255},
      {u"$FF", 255},
      {u"xff", 255},
      {u"X1f", 31},
      {u"0x1A", 26},
      {u"0X1a", 26},
      {u"-$10", -16},
      {u"  0x10", 16},
      {u"9223372036854775807", kMax},
      {u"-9223372036854775808", kMin},
      {u"$FFFFFFFFFFFFFFFF", -1},  // the 64-bit pattern
      {u"$8000000000000000", kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(StrToInt(c.text), c.expected);
    // No case expects 99, so a wrongly taken default shows up.
    EXPECT_EQ(StrToIntDef(c.text, 99), c.expected);
  }
}

TEST(StringConv, StrToIntRefusesEverythingElse) {
  // Leading spaces pass but trailing ones do not, and a tab does not count as a space. A sign must
  // touch the digits and come before the prefix. Each limit is exceeded by the least amount: one
  // past either decimal end, and seventeen hexadecimal digits.
  const char16_t* bad[] = {
      u"", u" ", u"12 ", u"1a", u"$", u"0x", u"x", u"-", u"+", u"- 5", u"\t5", u"1.0", u"1e3", u"0x-1", u"$ ff",
      u"9223372036854775808", u"-9223372036854775809", u"$10000000000000000", u"\uFF11",  // a full-width digit
  };
  for (const char16_t* text : bad) {
    SCOPED_TRACE(U8(text));
    // The message quotes the text exactly as given, spaces included: "12 " yields '12 ' is not a
    // valid integer value.
    UnicodeString expected(u"'");
    expected.Append(text);
    expected.Append(u"' is not a valid integer value");
    EXPECT_EQ(RaisedMessage<EConvertError>([&] { StrToInt(text); }), expected);
    EXPECT_EQ(StrToIntDef(text, -3), -3);
  }
}

TEST(StringConv, VarToIntDefConvertsThroughTheTextOfTheVariant) {
  // The text of the value decides, not its type: 3.0 reads "3" and converts, while 2.5 is not
  // truncated and True does not become 1. Those fall back to the default, 7.
  struct Case {
    const char* what;
    Variant val;
    int64_t expected;
  } cases[] = {
      {"string", Variant::Str(UnicodeString(u" 12")), 12},
      {"hex string", Variant::Str(UnicodeString(u"$1F")), 31},
      {"integer", Variant::Int(-5), -5},
      {"float", Variant::Float(2.5), 7},   // "2.5" is no integer
      {"whole float", Variant::Float(3), 3},  // "3"
      {"boolean", Variant::Bool(true), 7},  // "True"
      {"empty", Variant(), 7},              // ""
      {"null", Variant::Null(), 7},         // no text at all
      {"bad string", Variant::Str(UnicodeString(u"x")), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VarToIntDef(c.val, 7), c.expected);
  }
}

TEST(StringConv, IntToHexPadsTheUpperCasePattern) {
  // The digit count is a minimum and never cuts: 0x1234abcd keeps its eight digits when two are
  // asked for. Zero or a negative count adds no padding, and a count above sixteen still pads with
  // zeros.
  struct Case {
    int64_t v, digits;
    const char16_t* expected;
  } cases[] = {
      {255, 4, u"00FF"},
      {-1, 1, u"FFFFFFFFFFFFFFFF"},
      {0, 0, u"0"},
      {0, 3, u"000"},
      {255, -5, u"FF"},
      {0x1234abcd, 2, u"1234ABCD"},
      {kMin, 0, u"8000000000000000"},
      {1, 20, u"00000000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(IntToHex(c.v, c.digits), c.expected);
  }
}

TEST(StringConv, HexToIntParsesTheArgumentAfterADollar) {
  EXPECT_EQ(HexToInt(u"ff"), 255);
  EXPECT_EQ(HexToInt(u"FF"), 255);
  EXPECT_EQ(HexToInt(u"7FFFFFFFFFFFFFFF"), kMax);
  EXPECT_EQ(HexToInt(u"FFFFFFFFFFFFFFFF"), -1);
  // The round trip holds for negative values because both sides use the 64-bit pattern: -12345 is
  // written as FFFFFFFFFFFFCFC7.
  EXPECT_EQ(HexToInt(IntToHex(-12345, 0)), -12345);

  // The message quotes the argument (not the "$" form) in doubled apostrophes.
  const char16_t* bad[] = {u"xyz", u"", u"$ff", u"-1", u" ff", u"0xff", u"10000000000000000", u"f f"};
  // The argument must consist of bare digits, since the "$" is put in front of it: "$ff" would
  // become "$$ff" and "0xff" would become "$0xff". StrToInt accepts both of these when called
  // directly.
  for (const char16_t* text : bad) {
    SCOPED_TRACE(U8(text));
    UnicodeString expected(u"''");
    expected.Append(text);
    expected.Append(u"'' is not a valid integer value");
    EXPECT_EQ(RaisedMessage<EConvertError>([&] { HexToInt(text); }), expected);
  }
  EXPECT_EQ(RaisedMessage<EConvertError>([] { HexToInt(u"xyz"); }), u"''xyz'' is not a valid integer value");
}

TEST(StringConv, IntToBinHasAtLeastTheAskedDigitsAndNoFurtherZeros) {
  const std::u16string ones(64, u'1');
  // Zero has no significant digits here, so 0 with no digits asked for gives an empty string,
  // where IntToHex gives "0". Negative values show their full 64-bit pattern, and 5 with eight
  // digits gets five zeros before 101.
  struct Case {
    int64_t v, digits;
    std::u16string expected;
  } cases[] = {
      {5, 8, u"00000101"},
      {0, 0, u""},
      {0, 3, u"000"},
      {5, 0, u"101"},
      {5, 2, u"101"},
      {1, -3, u"1"},
      {-1, 0, ones},
      {-1, 70, u"000000" + ones},
      {kMin, 0, u"1" + std::u16string(63, u'0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(IntToBin(c.v, c.digits).view(), std::u16string_view(c.expected));
  }
}

TEST(StringConv, BooleansAndTheirTexts) {
  EXPECT_EQ(BoolToStr(true), u"True");
  EXPECT_EQ(BoolToStr(false), u"False");
  for (const char16_t* t : {u"True", u"true", u"TRUE", u"T", u"t", u"Yes", u"yes", u"YES", u"Y", u"y", u"1"}) {
    SCOPED_TRACE(U8(t));
    EXPECT_TRUE(StrToBool(t));
  }
  // Only ASCII letters fold: the long s (U+017F) folds to "s" under Unicode
  // case folding, but "Yeſ" is not "Yes".
  for (const char16_t* t : {u"no", u"abc", u"", u"0", u"False", u"yes ", u" 1", u"Tr", u"Ye\u017F", u"11"}) {
    SCOPED_TRACE(U8(t));
    EXPECT_FALSE(StrToBool(t));
  }
}

TEST(StringConv, FloatToStrByPrecision) {
  // The precision picks the form: 99 is the general form, other values from 0 up give that many
  // decimals, and negative ones round to a power of ten. With -2, 1250 is 12.5 hundreds and the
  // tie goes to the even 12, giving 1200, while 1350 is 13.5 and gives 1400. Fixed notation treats
  // ties differently: 2.5 with 0 decimals gives 3.
  struct Case {
    double f;
    int64_t p;
    const char16_t* expected;
  } cases[] = {
      {3.14159, 2, u"3.14"},
      {0.1, 99, u"0.1"},
      {1e20, 99, u"1E20"},
      {1.0 / 3, 99, u"0.333333333333333"},
      {2.5, 0, u"3"},         // fixed notation rounds half away from zero
      {1.005, 2, u"1.00"},    // 1.005 is stored just below the tie
      {-1.5, 3, u"-1.500"},
      {1234.5, -2, u"1200"},
      {1250, -2, u"1200"},    // ties go to the even multiple
      {1350, -2, u"1400"},
      {-1250, -2, u"-1200"},
      {25, -1, u"20"},
      {-0.4, -1, u"0"},       // no negative zero
      {1e300, -400, u"0"},    // a power beyond the Float range
      {1.5, (int64_t(1) << 32) + 2, u"1.50"},    // only the low 32 bits count
      {1.5, (int64_t(1) << 32) + 99, u"1.5"},
      {std::numeric_limits<double>::quiet_NaN(), 2, u"NAN"},
      {std::numeric_limits<double>::infinity(), -2, u"INF"},
      {-std::numeric_limits<double>::infinity(), 99, u"-INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    SCOPED_TRACE(c.p);
    EXPECT_EQ(FloatToStr(c.f, c.p), c.expected);
  }
  EXPECT_EQ(FloatToStr(0.25), u"0.25");  // the default precision is the general form

  // Precisions beyond a double's exact expansion only add zeros, however large.
  EXPECT_EQ(FloatToStr(0.5, 2000), u"0." + UnicodeString(u"5") + UnicodeString(1999, u'0'));
  // The smallest subnormal, 4.94e-324, needs all 1074 decimals, ending in 5.
  UnicodeString tiny = FloatToStr(std::ldexp(1.0, -1074), 1074);
  // "0." plus 1074 decimals makes 1076 units. The first significant digit is the 324th decimal, so
  // 323 zeros stand between the point and 49406.
  ASSERT_EQ(tiny.Length(), 1076);
  EXPECT_EQ(tiny.view().substr(2 + 323, 5), std::u16string_view(u"49406"));
  EXPECT_EQ(tiny[1075], u'5');
  const int64_t huge = (int64_t(1) << 24) + 1;
  UnicodeString padded = FloatToStr(-1.5, huge);
  // The three extra units are the sign, the 1 and the separator; the other 16777217 are decimals.
  EXPECT_EQ(padded.Length(), huge + 3);
  EXPECT_EQ(padded.view().substr(0, 6), std::u16string_view(u"-1.500"));
  EXPECT_EQ(padded[padded.Length() - 1], u'0');
  // NaN has no decimals, so even this precision adds no padding.
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), huge), u"NAN");
}

TEST(StringConv, FloatTextsFollowTheDecimalSeparatorOfTheSettings) {
  FormatSettings comma;
  comma.DecimalSeparator = u',';
  EXPECT_EQ(FloatToStr(3.25, 99, comma), u"3,25");
  EXPECT_EQ(FloatToStr(3.14159, 2, comma), u"3,14");
  EXPECT_EQ(StrToFloat(u"3,5", comma), 3.5);
  // The settings replace the point instead of adding a second separator: under a comma, "3.5" is
  // no number and the default comes back.
  EXPECT_EQ(StrToFloatDef(u"3.5", -1, comma), -1);
  // A Float variant is written and read back with the same settings.
  EXPECT_EQ(VarToFloatDef(Variant::Float(2.5), 0, comma), 2.5);
}

TEST(StringConv, StrToFloatAndItsDefForms) {
  EXPECT_EQ(StrToFloat(u"3.5"), 3.5);
  // Unlike StrToInt, StrToFloat accepts trailing spaces as well as leading ones.
  EXPECT_EQ(StrToFloat(u" -2e3 "), -2000);
  EXPECT_EQ(StrToFloat(u"1E-2"), 0.01);
  EXPECT_EQ(RaisedMessage<EConvertError>([] { StrToFloat(u"3,5"); }), u"'3,5' is not a valid floating point value");
  EXPECT_EQ(RaisedMessage<EConvertError>([] { StrToFloat(u""); }), u"'' is not a valid floating point value");
  EXPECT_EQ(StrToFloatDef(u"x", 1.5), 1.5);
  EXPECT_EQ(StrToFloatDef(u"0.75", 1.5), 0.75);

  // Null and an empty Variant both take the default, 9, and do not count as zero; so does "1.2.3",
  // where a second separator spoils the number.
  struct Case {
    const char* what;
    Variant val;
    double expected;
  } cases[] = {
      {"string", Variant::Str(UnicodeString(u"1e2")), 100},
      {"integer", Variant::Int(4), 4},
      {"float", Variant::Float(-0.125), -0.125},
      {"null", Variant::Null(), 9},
      {"empty", Variant(), 9},
      {"bad", Variant::Str(UnicodeString(u"1.2.3")), 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VarToFloatDef(c.val, 9), c.expected);
  }
}

}  // namespace
