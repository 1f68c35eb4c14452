// Format over script values: how the elements of an array of const reach
// the conversions, and the errors a script sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/exec/script_errors.h"
#include "zym/lib/string_format.h"
#include "zym/util/exceptions.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Checks Format from a script's side: tables pair a format string and its values with the text, or
// the error, that must come out. These short helpers wrap C++ values into script values of one
// kind, which matters because a conversion accepts only values that fit it and never turns a
// number into text or an integer into a float. Further tests cover values reached through
// references, replaced settings and the error for a wrong argument list.
Variant I(int64_t v) { return Variant::Int(v); }
Variant F(double v) { return Variant::Float(v); }
Variant S(const char16_t* v) { return Variant::Str(UnicodeString(v)); }

TEST(StringFormat, EachConversionTakesItsKindOfValue) {
  // Without a precision %f gives two decimals and %e fifteen significant digits; for %e the
  // precision counts all digits, so .3 gives 1.23. Halves round away from zero: 2.5 becomes 3 and
  // 0.25 becomes 0.3. A star takes the width or precision from the values ahead of the one it
  // formats, so 4 and 7 give 7 in a field of four. An index such as 1: counts from 0.
  struct Case {
    const char16_t* fmt;
    std::vector<Variant> args;
    const char16_t* expected;
  } cases[] = {
      {u"%d-%s", {I(5), S(u"x")}, u"5-x"},
      {u"%d", {I(-42)}, u"-42"},
      {u"%5d|%-5d|", {I(42), I(42)}, u"   42|42   |"},
      {u"%.3d", {I(7)}, u"007"},
      {u"%u", {I(-1)}, u"18446744073709551615"},
      {u"%x", {I(255)}, u"FF"},
      {u"%.4x", {I(255)}, u"00FF"},
      {u"%f", {F(3.14159)}, u"3.14"},
      {u"%5.2f|", {F(3.14159)}, u" 3.14|"},
      {u"%.0f", {F(2.5)}, u"3"},
      {u"%e", {F(1234.5)}, u"1.23450000000000E+003"},
      {u"%.3e", {F(-0.000123)}, u"-1.23E-004"},
      {u"%g", {F(0.5)}, u"0.5"},
      {u"%g", {F(1e20)}, u"1E20"},
      {u"%n", {F(1234567.891)}, u"1,234,567.89"},
      {u"%m", {F(1234.5)}, u"$1,234.50"},
      {u"%m", {F(-2)}, u"-$2.00"},
      {u"%p", {Variant()}, u"0000000000000000"},
      {u"%p", {I(0xABC)}, u"0000000000000ABC"},
      {u"%s", {S(u"abc")}, u"abc"},
      {u"%.2s|%6s|%-6s|", {S(u"abcdef"), S(u"ab"), S(u"ab")}, u"ab|    ab|ab    |"},
      {u"%*d", {I(4), I(7)}, u"   7"},
      {u"%-*d|", {I(4), I(7)}, u"7   |"},
      {u"%.*f", {I(1), F(0.25)}, u"0.3"},
      {u"%1:s %0:s", {S(u"a"), S(u"b")}, u"b a"},
      {u"100%%", {}, u"100%"},
      {u"%s", {S(u"\U0001F600")}, u"\U0001F600"},
      {u"%.1s|", {S(u"\U0001F600")}, u"\xD83D|"},  // precision counts code units
      {u"", {}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.fmt));
    // The try sits inside the loop, so a case that raises is reported with its format and the
    // later cases still run.
    try {
      EXPECT_EQ(Format(c.fmt, c.args), c.expected);
    } catch (const Exception& e) {
      ADD_FAILURE() << "raised: " << e.what();
    }
  }
}

TEST(StringFormat, ValuesReachedThroughVarReferencesFormatAsTheirTargets) {
  Variant target = I(12);
  // The reference points at the local cell, so target has to outlive args.
  std::vector<Variant> args = {Variant::StackRef(&target)};
  EXPECT_EQ(Format(u"[%d]", args), u"[12]");
}

TEST(StringFormat, TheSettingsChooseSeparatorsAndCurrency) {
  FormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  fs.CurrencyString = UnicodeString(u"EUR");
  fs.CurrencyFormat = 3;  // "1 $"
  std::vector<Variant> args = {F(1.25), F(1234.5), F(7)};
  // With a decimal comma and a thousands dot, 1234.5 reads 1.234,50, and the currency string
  // follows its amount after a blank.
  EXPECT_EQ(Format(u"%.1f %n %m", args, fs), u"1,3 1.234,50 7,00 EUR");
}

TEST(StringFormat, MismatchesAndMissingArgumentsRaiseConvertErrors) {
  // Three kinds of failure share one error: a value of the wrong kind, too few values, and a
  // format that is cut short or unknown.
  struct Case {
    const char16_t* fmt;
    std::vector<Variant> args;
  } cases[] = {
      {u"%d", {F(1.5)}},            {u"%f", {I(1)}},       {u"%s", {I(5)}},
      {u"%s", {Variant::Bool(true)}},  // a Boolean fits no conversion
      {u"%s", {Variant::Null()}},   {u"%d", {}},           {u"%d %d", {I(1)}},
      {u"%d", {S(u"5")}},           {u"%", {I(1)}},        {u"%q", {I(1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.fmt));
    try {
      Format(c.fmt, c.args);
      ADD_FAILURE() << "nothing raised";
    } catch (const EConvertError& e) {
      // The message quotes the whole format string, so %q gives: Format '%q' invalid or
      // incompatible with argument.
      UnicodeString expected(u"Format '");
      expected.Append(c.fmt);
      expected.Append(u"' invalid or incompatible with argument");
      EXPECT_EQ(e.Message(), expected);
    }
  }
}

TEST(StringFormat, ArgumentsThatAreNoArrayConstantRaiseAScriptError) {
  try {
    RaiseConstantOrOpenArrayExpected();
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), u"Constant expression or open array expected");
    return;
  }
  ADD_FAILURE() << "nothing raised";
}

}  // namespace
