// Format (every conversion, width, precision, '-', '*', index, errors) and
// TVarRecArrayContainer's mapping of Variants to Format arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zym/util/celldata.h"
#include "zym/util/floatconv.h"
#include "zym/util/format.h"
#include "zym/util/varrec.h"

using namespace zym;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The fmt text doubles as the trace label of its row. ExpectCases compares against expected, so
// rows passed there need real text; the error table in InvalidOrIncompatible leaves it nullptr and
// builds the expected message from fmt instead.
struct Case {
  const char16_t* fmt;
  std::vector<FormatArg> args;
  const char16_t* expected;
};

std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Runs the rows one by one under the same settings. An Exception is caught inside the loop and
// recorded as a failure of that row, so the rows after it are still checked.
void ExpectCases(const std::vector<Case>& cases, const FormatSettings& fs = DefaultFormatSettings()) {
  for (const Case& c : cases) {
    // Adds the format string to any failure reported in this iteration. It goes through UTF-8
    // because the trace is written to a narrow stream.
    SCOPED_TRACE(Utf8(c.fmt));
    try {
      EXPECT_EQ(Format(c.fmt, c.args, fs), UnicodeString(c.expected));
    } catch (const Exception& e) {
      ADD_FAILURE() << "raised: " << e.what();
    }
  }
}

// Gives a literal the type int64_t, so that a FormatArg takes its integer form. A plain int
// converts equally well to int64_t, double and bool, all of which the tables pass as arguments.
int64_t I(int64_t v) { return v; }

// Precision sets the minimum digit count without the sign, and width pads the result with spaces:
// -12 under %8.5d becomes -00012, six characters, then gets two spaces. %u and %x read the 64 bits
// as unsigned, so -5 prints as 2^64 - 5, whose 20 digits overrun a width of 5 uncut. %p shows 16
// hex digits whatever the precision, and takes an empty argument as zero.
TEST(Format, IntegerConversions) {
  ExpectCases({
      {u"%d", {I(-12)}, u"-12"},
      {u"%.5d", {I(-12)}, u"-00012"},
      {u"%8.5d", {I(-12)}, u"  -00012"},
      {u"%-8.5d|", {I(-12)}, u"-00012  |"},
      {u"%.0d", {I(0)}, u"0"},
      {u"%.d", {I(5)}, u"5"},
      {u"%05d", {I(5)}, u"    5"},  // '0' is a width digit, not a flag
      {u"%d", {INT64_MAX}, u"9223372036854775807"},
      {u"%d", {INT64_MIN}, u"-9223372036854775808"},
      {u"%.20d", {I(7)}, u"00000000000000000007"},
      {u"%u", {INT64_MIN}, u"9223372036854775808"},
      {u"%u", {I(-1)}, u"18446744073709551615"},
      {u"%.5u", {I(7)}, u"00007"},
      {u"%5.3u|", {I(-5)}, u"18446744073709551611|"},
      {u"%x", {I(255)}, u"FF"},
      {u"%.4x", {I(255)}, u"00FF"},
      {u"%8x|", {I(255)}, u"      FF|"},
      {u"%x", {I(-1)}, u"FFFFFFFFFFFFFFFF"},
      {u"%.3x", {I(-5)}, u"FFFFFFFFFFFFFFFB"},
      {u"%x", {INT64_MIN}, u"8000000000000000"},
      {u"%.0x", {I(0)}, u"0"},
      {u"%D %U %X", {I(10), I(11), I(171)}, u"10 11 AB"},
      {u"%p", {I(0xABC)}, u"0000000000000ABC"},
      {u"%20p|", {I(0xABC)}, u"    0000000000000ABC|"},
      {u"%-20p|", {I(0xABC)}, u"0000000000000ABC    |"},
      {u"%.4p", {I(-1)}, u"FFFFFFFFFFFFFFFF"},
      {u"%p", {FormatArg::None()}, u"0000000000000000"},
  });
}

// For %s the precision is a maximum: it cuts the text but does not lengthen it. A bare '.' counts
// as precision 0, so %5.s cuts abc to nothing and then pads with five spaces. The emoji is a
// surrogate pair in UTF-16, so both of its units must be copied through together.
TEST(Format, StringsPercentAndLiterals) {
  ExpectCases({
      {u"", {}, u""},
      {u"plain text", {}, u"plain text"},
      {u"%s", {u"abc"}, u"abc"},
      {u"[%s]", {u""}, u"[]"},
      {u"%.2s", {u"abc"}, u"ab"},
      {u"%.9s", {u"abc"}, u"abc"},
      {u"%5s|", {u"abc"}, u"  abc|"},
      {u"%-5s|", {u"abc"}, u"abc  |"},
      {u"%2s|", {u"abc"}, u"abc|"},
      {u"%5.s|", {u"abc"}, u"     |"},
      {u"%S", {u"q"}, u"q"},
      {u"%s\u00e9\U0001F600", {u"\u00e4"}, u"\u00e4\u00e9\U0001F600"},
      {u"%%", {}, u"%"},
      {u"100%% of %s", {u"x"}, u"100% of x"},
      {u"%d-%s", {I(5), u"x"}, u"5-x"},
  });
}

// Arguments are taken left to right, and '*' uses one up before the value does. An index moves
// that position and later specifiers go on from there: after %1:s and %0:s, a plain %s reads
// argument 1, giving "b a b". In %1:*d the width comes from argument 1 and the value from argument
// 2.
TEST(Format, StarAndIndex) {
  ExpectCases({
      {u"%*d|", {I(5), I(42)}, u"   42|"},
      {u"%-*d|", {I(5), I(42)}, u"42   |"},
      {u"%*d|", {I(-5), I(42)}, u"   42|"},  // a negative width counts by its size
      {u"%.*f", {I(3), 3.14159}, u"3.142"},
      {u"%*.*f|", {I(8), I(3), 3.14159}, u"   3.142|"},
      {u"%.*f", {I(-1), 1.5}, u"2"},  // a negative precision is 0
      {u"%.*s|", {I(-1), u"abc"}, u"|"},
      {u"%1:s %0:s %s", {u"a", u"b"}, u"b a b"},
      {u"%1:s %s", {u"a", u"b", u"c"}, u"b c"},
      {u"%0:s%0:s", {u"a"}, u"aa"},
      {u"%*:s", {I(1), u"a", u"b"}, u"a"},  // index from the argument list
      {u"%0:-5d|", {I(5)}, u"5    |"},
      {u"%1:*d|", {u"unused", I(4), I(7)}, u"   7|"},
  });
}

// Rounding comes before layout, so a carry can change the form: 999.999 gains a separator as
// 1,000.00, and 999.9995 under %.3g becomes 1000, too long for three digits, hence 1E3. The minus
// sign goes when the rounded digits are all zero. %e counts significant digits, keeping at least
// two and at most 17, while %f can print the exact value of the double beyond that, as the rows
// for 0.1 and 1e23 show.
TEST(Format, FloatConversions) {
  ExpectCases({
      // %e: 15 significant digits by default, at least three exponent digits.
      {u"%e", {1.0}, u"1.00000000000000E+000"},
      {u"%e", {0.0}, u"0.00000000000000E+000"},
      {u"%e", {-0.0}, u"0.00000000000000E+000"},
      {u"%e", {-1234567.891}, u"-1.23456789100000E+006"},
      {u"%.3e", {-1234567.891}, u"-1.23E+006"},
      {u"%.1e", {1234567.891}, u"1.2E+006"},
      {u"%.20e", {-1234567.891}, u"-1.2345678910000001E+006"},
      {u"%.2e", {0.125}, u"1.3E-001"},
      {u"%.2e", {9.995}, u"1.0E+001"},
      {u"%.3e", {1e100}, u"1.00E+100"},
      {u"%.3e", {1e-100}, u"1.00E-100"},
      {u"%e", {5e-324}, u"4.94065645841247E-324"},
      {u"%12.2e|", {1.5}, u"    1.5E+000|"},
      // %f: two decimals by default, ties away from zero.
      {u"%f", {1234.5}, u"1234.50"},
      {u"%f", {-1.0}, u"-1.00"},
      {u"%f", {-0.0}, u"0.00"},
      {u"%.3f", {-0.0001}, u"0.000"},
      {u"%.0f", {0.5}, u"1"},
      {u"%.0f", {2.5}, u"3"},
      {u"%.0f", {-2.5}, u"-3"},
      {u"%.0f", {0.4}, u"0"},
      {u"%.2f", {0.125}, u"0.13"},
      {u"%.2f", {-0.375}, u"-0.38"},
      {u"%.2f", {1.005}, u"1.00"},  // 1.005 is just below the tie as a double
      {u"%.3f", {999.9995}, u"1000.000"},
      {u"%.20f", {0.1}, u"0.10000000000000000555"},
      {u"%f", {1e20}, u"100000000000000000000.00"},
      {u"%.0f", {1e23}, u"99999999999999991611392"},
      {u"%12.3f|", {1.0}, u"       1.000|"},
      {u"%-12.3f|", {-1.0}, u"-1.000      |"},
      // %g: FloatToStr's general form by default; other precisions round to
      // that many digits and switch to "dE<exp>" beyond them or below 1e-5.
      {u"%g", {1234.5}, u"1234.5"},
      {u"%g", {-1234567.891}, u"-1234567.891"},
      {u"%g", {0.0}, u"0"},
      {u"%g", {1e20}, u"1E20"},
      {u"%g", {1e-20}, u"1E-20"},
      {u"%g", {0.1}, u"0.1"},
      {u"%.3g", {1234.5}, u"1.23E3"},
      {u"%.3g", {999.9995}, u"1E3"},
      {u"%.3g", {-0.000123456}, u"-0.000123"},
      {u"%.2g", {0.125}, u"0.13"},
      {u"%.0g", {1.5}, u"1.5"},
      {u"%.5g", {12345.0}, u"12345"},
      {u"%.5g", {123456.0}, u"1.2346E5"},
      {u"%.5g", {1e-5}, u"0.00001"},
      {u"%.5g", {9.9999e-6}, u"9.9999E-6"},
      {u"%.20g", {0.1}, u"0.10000000000000001"},
      {u"%.17g", {1e300}, u"1.0000000000000001E300"},
      {u"%8g|", {2.5}, u"     2.5|"},
      // %n: fixed with thousand separators.
      {u"%n", {-1234567.891}, u"-1,234,567.89"},
      {u"%.0n", {-1234567.891}, u"-1,234,568"},
      {u"%.3n", {1234567.891}, u"1,234,567.891"},
      {u"%.2n", {1234567.125}, u"1,234,567.13"},
      {u"%n", {999.999}, u"1,000.00"},
      {u"%n", {123.0}, u"123.00"},
      {u"%n", {-0.001}, u"0.00"},
      {u"%.1n", {12345.67}, u"12,345.7"},
      {u"%n", {1e21}, u"1,000,000,000,000,000,000,000.00"},
      // %m: the default settings put "$" first and "-" before it.
      {u"%m", {1.5}, u"$1.50"},
      {u"%m", {-1234567.891}, u"-$1,234,567.89"},
      {u"%.0m", {2.5}, u"$3"},
      {u"%m", {-0.001}, u"$0.00"},
      {u"%E %F %G %N %M", {1.5, 1.5, 1.5, 1.5, 1.5}, u"1.50000000000000E+000 1.50 1.5 1.50 $1.50"},
      // Infinities and NaN read as FloatToStr writes them, in every conversion.
      {u"%f %e %g %n %m", {kNaN, kNaN, kNaN, kNaN, kNaN}, u"NAN NAN NAN NAN NAN"},
      {u"%f %e %g %n %m", {kInf, -kInf, kInf, -kInf, kInf}, u"INF -INF INF -INF INF"},
      {u"%8f|", {kNaN}, u"     NAN|"},
      {u"%-8.1f|", {-kInf}, u"-INF    |"},
  });
  // The extremes of the double range print in full.
  UnicodeString tiny = Format(u"%.1100f", {5e-324});
  // "0." plus 1100 decimals makes 1102 characters. The assertion ends the test on any other
  // length, since the slices below rely on fixed positions.
  ASSERT_EQ(tiny.Length(), 1102);
  // 5e-324 is stored as 2^-1074, about 4.94E-324, so 323 zeros follow the point before the digits
  // 494: 2 + 323 + 3 = 328 characters.
  EXPECT_EQ(StrCopy(tiny, 1, 328), u"0." + UnicodeString(323, u'0') + u"494");
  // Positions count from 1 and the first two are "0.", so position 1078 is decimal 1076. The exact
  // value of 2^-1074 ends at decimal 1074, which leaves only zeros from there to the end.
  EXPECT_EQ(StrCopy(tiny, 1078, 25), UnicodeString(25, u'0'));
  UnicodeString huge = Format(u"%.0f", {1.7976931348623157e308});
  // The largest double is about 1.8E308, which takes 309 digits before the point.
  ASSERT_EQ(huge.Length(), 309);
  EXPECT_EQ(StrCopy(huge, 1, 17), u"17976931348623157");
}

TEST(Format, FloatsAgreeWithFloatToStr) {
  // %g, with no precision or with 15, is FloatToStr's general form. %.*f is
  // built apart from FloatToStrFixed and must equal it wherever no exact tie
  // is rounded.
  const double values[] = {0.0,     1.0,    -1.5,   1234.5678, 1e15,   1e16,      123456789012345.6,
                           1e-5,    9.9e-6, 1e-300, -2.5e300,  1.0 / 3, 2.0 / 3, 5e-324};
  // -1.5 with no decimals is an exact tie, yet it gives -2 whether ties go away from zero or to
  // even, so it can stay in the list. A value such as 0.5 would give 1 or 0 depending on the rule.
  for (double v : values) {
    SCOPED_TRACE(v);
    UnicodeString general = FloatToStrGeneral(v);
    EXPECT_EQ(Format(u"%g", {v}), general);
    EXPECT_EQ(Format(u"%.15g", {v}), general);
    // d is an int64_t so that it arrives as an integer argument, as '*' requires; FloatToStrFixed
    // gets the same count as an int.
    for (int64_t d : {0, 1, 3, 7, 12}) EXPECT_EQ(Format(u"%.*f", {d, v}), FloatToStrFixed(v, int(d)));
  }
}

TEST(Format, SettingsSeparators) {
  // Copied: a default-built FormatSettings makes immortal strings, never freed.
  FormatSettings fs = DefaultFormatSettings();
  // The two separators swap their usual roles, so output that ignored fs, or mixed them up, would
  // differ in the %n and %m rows.
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  ExpectCases(
      {
          {u"%f", {1.5}, u"1,50"},
          {u"%n", {1234567.891}, u"1.234.567,89"},
          {u"%e", {1.5}, u"1,50000000000000E+000"},
          {u"%g", {1.5}, u"1,5"},
          {u"%.3g", {1234.5}, u"1,23E3"},
          {u"%.3g", {0.5}, u"0,5"},
          {u"%m", {-1234.5}, u"-$1.234,50"},
      },
      fs);
  // A NUL separator must be left out altogether, not written between the groups; the decimal comma
  // still applies.
  fs.ThousandSeparator = u'\0';  // no grouping
  ExpectCases({{u"%n", {1234567.891}, u"1234567,89"}}, fs);
}

TEST(Format, MoneyForms) {
  // Copied: a default-built FormatSettings makes immortal strings, never freed.
  FormatSettings fs = DefaultFormatSettings();
  fs.CurrencyString = UnicodeString(u"\u20ac");
  // Used by %m when the specifier has no precision, hence the single decimal in both tables below.
  // An explicit precision overrides it, as the last check shows.
  fs.CurrencyDecimals = 1;
  // The position in this array is the CurrencyFormat value, so the order of the entries matters
  // and the loop bound must match their number.
  const char16_t* positive[] = {u"\u20ac1,234.5", u"1,234.5\u20ac", u"\u20ac 1,234.5", u"1,234.5 \u20ac"};
  for (uint8_t f = 0; f < 4; ++f) {
    fs.CurrencyFormat = f;
    // Cast to int because a uint8_t would be printed as a character.
    SCOPED_TRACE(int(f));
    EXPECT_EQ(Format(u"%m", {1234.5}, fs), UnicodeString(positive[f]));
  }
  // Indexed by NegCurrFormat, 0 to 15. The forms differ in where the minus or parentheses go, on
  // which side the currency stands, and whether a space parts the two.
  const char16_t* negative[] = {
      u"(\u20ac1,234.5)", u"-\u20ac1,234.5",  u"\u20ac-1,234.5",  u"\u20ac1,234.5-",
      u"(1,234.5\u20ac)", u"-1,234.5\u20ac",  u"1,234.5-\u20ac",  u"1,234.5\u20ac-",
      u"-1,234.5 \u20ac", u"-\u20ac 1,234.5", u"1,234.5 \u20ac-", u"\u20ac 1,234.5-",
      u"\u20ac -1,234.5", u"1,234.5- \u20ac", u"(\u20ac 1,234.5)", u"(1,234.5 \u20ac)"};
  for (uint8_t f = 0; f < 16; ++f) {
    fs.NegCurrFormat = f;
    SCOPED_TRACE(int(f));
    EXPECT_EQ(Format(u"%m", {-1234.5}, fs), UnicodeString(negative[f]));
  }
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 8;
  // The sign of the value selects the form: -2.0 uses negative form 8, while 7.25 uses positive
  // form 0. The latter rounds to €7, two characters, and gets eight spaces to reach width 10.
  EXPECT_EQ(Format(u"%.3m|%10.0m|", {-2.0, 7.25}, fs), UnicodeString(u"-2.000 \u20ac|        \u20ac7|"));
}

// All these failures share one error type and one message, which quotes the whole format string
// and not just the specifier that failed.
TEST(Format, InvalidOrIncompatible) {
  // Some rows fail for less obvious reasons. In %*d with one argument, the 5 is used up as the
  // width and no value is left. %0:s %s %s reads arguments 0 and 1, then finds no argument 2.
  // %-0:5d puts the index after the '-', though %0:-5d is valid. INT64_MIN has no positive
  // counterpart in 64 bits, so a width taken by its size must still be rejected. The limit is 1 <<
  // 24, or 16777216, as the last check of the test shows.
  const std::vector<Case> cases = {
      // Argument of the wrong kind.
      {u"%d", {1.5}, nullptr},
      {u"%d", {u"1"}, nullptr},
      {u"%d", {true}, nullptr},
      {u"%u", {FormatArg::None()}, nullptr},
      {u"%x", {1.5}, nullptr},
      {u"%s", {I(1)}, nullptr},
      {u"%s", {false}, nullptr},  // Booleans fit no conversion
      {u"%s", {FormatArg::None()}, nullptr},
      {u"%f", {I(1)}, nullptr},
      {u"%e", {u"1.5"}, nullptr},
      {u"%g", {true}, nullptr},
      {u"%n", {FormatArg::None()}, nullptr},
      {u"%m", {I(3)}, nullptr},
      {u"%p", {u"x"}, nullptr},
      {u"%p", {1.5}, nullptr},
      // Missing arguments.
      {u"%d", {}, nullptr},
      {u"%s %s", {u"a"}, nullptr},
      {u"%2:s", {u"a", u"b"}, nullptr},
      {u"%0:s %s %s", {u"a", u"b"}, nullptr},
      {u"%*d", {I(5)}, nullptr},
      // Malformed specifiers.
      {u"%", {}, nullptr},
      {u"abc%", {}, nullptr},
      {u"%5", {I(1)}, nullptr},
      {u"%-", {I(1)}, nullptr},
      {u"%.", {I(1)}, nullptr},
      {u"%0:", {I(1)}, nullptr},
      {u"%z", {I(1)}, nullptr},
      {u"%+d", {I(1)}, nullptr},
      {u"% d", {I(1)}, nullptr},
      {u"%--5d", {I(1)}, nullptr},
      {u"%-0:5d", {I(1)}, nullptr},
      {u"%5%", {}, nullptr},
      {u"%:s", {u"a"}, nullptr},
      // '*' needs an integer argument; an index is never negative.
      {u"%*d", {u"x", I(42)}, nullptr},
      {u"%*d", {1.5, I(42)}, nullptr},
      {u"%.*f", {true, 1.5}, nullptr},
      {u"%*:s", {I(-1), u"a"}, nullptr},
      // Widths, precisions and indexes beyond the limit.
      {u"%99999999d", {I(1)}, nullptr},
      {u"%.99999999d", {I(1)}, nullptr},
      {u"%99999999999999999999999:d", {I(1)}, nullptr},
      {u"%*d", {INT64_MAX, I(1)}, nullptr},
      {u"%*d", {INT64_MIN, I(1)}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.fmt));
    UnicodeString expected = u"Format '" + UnicodeString(c.fmt) + u"' invalid or incompatible with argument";
    try {
      UnicodeString got = Format(c.fmt, c.args);
      // Without this line a row that formats normally would pass unnoticed.
      ADD_FAILURE() << "no error, got " << got.ToUtf8();
    } catch (const EConvertError& e) {
      // Only EConvertError is caught here; an exception of an unrelated type leaves the loop and
      // fails the test as a whole.
      EXPECT_EQ(e.Message(), expected);
    }
  }
  // The limit itself is accepted.
  EXPECT_EQ(Format(u"%*d", {I(1) << 24, I(1)}).Length(), 1 << 24);
}

TEST(VarRecArrayContainer, MapsVariantKinds) {
  Variant narrow;
  // Tag and payload are set by hand to pin the variant to varInteger. Its value must reach the
  // argument's integer field with the sign kept, as -7.
  narrow.vt = varInteger;
  narrow.u.i = -7;
  Variant date;
  // A date carries its value in u.d, so it must come out as a float argument holding the same
  // number.
  date.vt = varDate;
  date.u.d = 45000.5;
  // The StackRef row points at this variable, so it has to stay alive until the container has been
  // filled.
  Variant target = Variant::Int(99);
  TData block(2);
  // The string sits in cell 1 and not in cell 0, so the BlockRef row also checks that the index is
  // followed.
  block[1] = Variant::Str(UnicodeString(u"in block"));

  struct Expect {
    Variant v;
    FormatArg::Kind kind;
  };
  // The checks after the loop address rows by number, such as 10 for the StackRef and 11 for the
  // BlockRef, so new rows belong at the end. References are expected to show the kind of the value
  // they lead to, not a kind of their own.
  std::vector<Expect> table;
  table.push_back({Variant::Bool(true), FormatArg::kBool});
  table.push_back({Variant::Int(INT64_MIN), FormatArg::kInt});
  table.push_back({narrow, FormatArg::kInt});
  table.push_back({Variant::Float(-2.5), FormatArg::kFloat});
  table.push_back({date, FormatArg::kFloat});
  table.push_back({Variant::Str(UnicodeString(u"abc")), FormatArg::kString});
  table.push_back({Variant::Str(UnicodeString()), FormatArg::kString});
  table.push_back({Variant(), FormatArg::kNone});
  table.push_back({Variant::Null(), FormatArg::kNone});
  table.push_back({Variant::Obj(nullptr), FormatArg::kNone});
  table.push_back({Variant::StackRef(&target), FormatArg::kInt});
  table.push_back({Variant::BlockRef(block.Block(), 1), FormatArg::kString});

  std::vector<Variant> values;
  for (const Expect& e : table) values.push_back(e.v);
  TVarRecArrayContainer c(values);
  // Empty, null and null-object variants must still take up a slot, or the arguments after them
  // would shift. The assertion also protects the indexing below.
  ASSERT_EQ(c.Count(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.Args()[i].kind, table[i].kind);
  }
  EXPECT_TRUE(c.Args()[0].b);
  EXPECT_EQ(c.Args()[1].i, INT64_MIN);
  EXPECT_EQ(c.Args()[2].i, -7);
  EXPECT_EQ(c.Args()[3].d, -2.5);
  EXPECT_EQ(c.Args()[4].d, 45000.5);
  EXPECT_EQ(c.Args()[5].s, u"abc");
  EXPECT_EQ(c.Args()[10].i, 99);
  EXPECT_EQ(c.Args()[11].s, u"in block");

  // After Clear the container must be usable again, with the next Add filling slot 0.
  c.Clear();
  EXPECT_EQ(c.Count(), 0u);
  c.Add(Variant::Int(3));
  ASSERT_EQ(c.Args().size(), 1u);
  EXPECT_EQ(c.Args()[0].i, 3);
}

TEST(VarRecArrayContainer, FeedsFormatAndOwnsStrings) {
  TVarRecArrayContainer c;
  {
    // The container's strings outlive the Variants they came from.
    std::vector<Variant> values = {Variant::Int(7), Variant::Str(UnicodeString(u"x") + u"yz"),
                                   Variant::Float(2.5), Variant()};
    // The source variants are destroyed at the end of this block, before Format reads the
    // arguments. "xyz" is joined at run time, so its text is not a literal that would remain valid
    // by itself.
    for (const Variant& v : values) c.Add(v);
  }
  // The empty Variant arrives as an argument of kind kNone, which %p prints as sixteen zeros.
  EXPECT_EQ(Format(u"%d %s %f %p", c.Args()), u"7 xyz 2.50 0000000000000000");

  TVarRecArrayContainer b(std::vector<Variant>{Variant::Bool(false)});
  EXPECT_THROW(Format(u"%s", b.Args()), EConvertError);
  // Null still fills a slot, so %d fails here on the kind of its argument and not because one is
  // missing.
  TVarRecArrayContainer empty(std::vector<Variant>{Variant::Null()});
  EXPECT_THROW(Format(u"%d", empty.Args()), EConvertError);
}

}  // namespace
