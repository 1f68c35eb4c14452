// Case-insensitive comparison, case mapping, byte strings and sorted string
// lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "zym/util/exceptions.h"
#include "zym/util/textcompare.h"

using namespace zym;

namespace {

// Pins the case-insensitive comparison, the case mapping, the byte conversions and the sorted
// string lists. Most cases sit in tables that a loop runs through; Sign reduces a comparison to
// -1, 0 or 1, because the tables fix only the direction of a result and not its size, and U8 makes
// the UTF-16 operands readable in failure messages. The random test then checks that the single
// results fit together into one order, which sorting and binary search depend on.
int Sign(int v) { return (v > 0) - (v < 0); }

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

struct CompareCase {
  const char16_t* a;
  const char16_t* b;
  int sign;
};

TEST(CompareTextFast, SignsOfCases) {
  const CompareCase cases[] = {
      {u"abc", u"ABD", -1},
      {u"Begin", u"BEGIN", 0},
      {u"", u"", 0},
      {u"", u"a", -1},            // empty is smallest
      {u"a", u"", 1},
      {u"ab", u"abc", -1},        // a prefix is smaller
      {u"ABC", u"ab", 1},
      {u"_", u"a", 1},            // letters fold to upper case: 'A' < '_'
      {u"a1", u"A2", -1},
      {u"\u00C9t\u00E9", u"\u00E9T\u00C9", 0},  // Été / éTÉ
      {u"\u00E9", u"f", 1},       // non-ASCII after ASCII letters
      {u"\u00C9a", u"\u00E9b", -1},             // equal fold, then ASCII
      {u"\u00C9a", u"\u00E9ab", -1},            // equal fold, then length
      {u"\u00C9_", u"\u00E9a", 1},              // same order as "_" vs "a"
      {u"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3", u"\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2", 0},
      {u"\u041F\u0420\u0418\u0412\u0415\u0422", u"\u043F\u0440\u0438\u0432\u0435\u0442", 0},
      {u"\u0416", u"\u0417", -1},  // Ж < З
      {u"\u212A", u"k", 0},        // Kelvin sign folds to k
      {u"\u017F", u"S", 0},        // long s folds to s
      {u"stra\u00DFe", u"STRASSE", 1},  // simple folding keeps ß one letter
  };
  // Each row runs in both directions: swapped operands must give the negated sign, and a row with
  // sign 0 must stay 0.
  for (const CompareCase& c : cases) {
    EXPECT_EQ(Sign(CompareTextFast(c.a, c.b)), c.sign)
        << U8(c.a) << " vs " << U8(c.b);
    EXPECT_EQ(Sign(CompareTextFast(c.b, c.a)), -c.sign)
        << U8(c.b) << " vs " << U8(c.a);
  }
}

TEST(CompareTextFast, SameTextAndStartsWith) {
  EXPECT_TRUE(SameTextFast(u"Begin", u"BEGIN"));
  EXPECT_FALSE(SameTextFast(u"a", u"ab"));
  EXPECT_FALSE(SameTextFast(u"ab", u"a"));
  EXPECT_TRUE(SameTextFast(u"", u""));
  EXPECT_TRUE(SameTextFast(u"\u00C9cole", u"\u00E9COLE"));
  EXPECT_FALSE(SameTextFast(u"\u00C9a", u"\u00E9ab"));
  // Folding evens out case only, so an accented letter never equals its plain one.
  EXPECT_FALSE(SameTextFast(u"e", u"\u00E9"));

  // An empty prefix counts as no match, even against an empty text, so a caller cannot use it to
  // mean "everything matches".
  struct {
    const char16_t* text;
    const char16_t* prefix;
    bool starts;
  } cases[] = {
      {u"Hello", u"he", true},          {u"Hello", u"HELLO", true},
      {u"Hello", u"", false},           {u"", u"", false},
      {u"He", u"Hello", false},         {u"Hello", u"hex", false},
      {u"\u00C9mile", u"\u00E9M", true}, {u"\u00C9mile", u"e", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartsWithText(c.text, c.prefix), c.starts)
        << U8(c.text) << " / " << U8(c.prefix);
}

// Random strings over an alphabet that mixes ASCII, letters of several
// scripts in both cases, characters folding to ASCII and lone surrogates.
// Any inconsistency in the order would break antisymmetry, transitivity or
// the bisection of a sorted array.
TEST(CompareTextFast, IsOneTotalOrder) {
  std::u16string alphabet =
      u"aAbBzZ_09 \u00C9\u00E9\u00DF\u1E9E\u03A3\u03C3\u03C2\u0416\u0436\u212A\u017FkKsS"
      u"\u0130i\u0131I\uFFFF\u00FF\u0178";
  alphabet += char16_t(0xD83D);  // surrogate halves, paired or not
  alphabet += char16_t(0xDE00);
  // A fixed seed gives the same words in every run, so a failure can be repeated.
  std::mt19937 rng(42);
  std::vector<std::u16string> words;
  for (int i = 0; i < 3000; ++i) {
    std::u16string w;
    // Lengths run from 0 to 4. Words this short make empty ones, prefixes and equal folds turn up
    // often among the 3000.
    const int len = int(rng() % 5);
    for (int j = 0; j < len; ++j) w += alphabet[rng() % alphabet.size()];
    words.push_back(w);
  }
  for (int i = 0; i < 20000; ++i) {
    const auto& a = words[rng() % words.size()];
    const auto& b = words[rng() % words.size()];
    const auto& c = words[rng() % words.size()];
    const int ab = Sign(CompareTextFast(a, b));
    ASSERT_EQ(ab, -Sign(CompareTextFast(b, a)));
    // The equality test must agree with the order: it is true exactly when the comparison gives 0.
    ASSERT_EQ(ab == 0, SameTextFast(a, b));
    const int bc = Sign(CompareTextFast(b, c));
    // Transitivity in both directions: a < b and b < c demand a < c, and the same holds for >.
    if (ab == bc && ab != 0) {
      ASSERT_EQ(Sign(CompareTextFast(a, c)), ab);
    }
    // Texts that compare equal must be interchangeable: if a equals b, then c lies on the same
    // side of both. Without this, a sorted array could not be searched by any one spelling.
    if (ab == 0) {
      ASSERT_EQ(Sign(CompareTextFast(a, c)), bc);
    }
  }
  std::vector<std::u16string> sorted = words;
  // std::sort needs a strict weak order and has undefined behavior without one, so the pairs and
  // triples above are asserted first.
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& x, const auto& y) { return CompareTextFast(x, y) < 0; });
  for (size_t i = 1; i < sorted.size(); ++i)
    ASSERT_LE(CompareTextFast(sorted[i - 1], sorted[i]), 0);
  for (const auto& w : words) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), w, [](const auto& x, const auto& y) {
      return CompareTextFast(x, y) < 0;
    });
    // The search stops at the first element not less than w. As w itself is in the array, that
    // element must fold to the same text, but it may be another spelling, such as "KS" for "ks";
    // hence SameTextFast and not ==.
    ASSERT_TRUE(it != sorted.end() && SameTextFast(*it, w));
  }
}

TEST(CaseMapping, UpperAndLowerCase) {
  struct {
    const char16_t* text;
    const char16_t* upper;
    const char16_t* lower;
  } cases[] = {
      {u"", u"", u""},
      {u"Hello, World 1!", u"HELLO, WORLD 1!", u"hello, world 1!"},
      {u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe"},  // ß has no simple upper case
      {u"\u00FF\u00E9", u"\u0178\u00C9", u"\u00FF\u00E9"},
      {u"\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2", u"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3",
       u"\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2"},
      {u"\u03A3\u0391\u03A3", u"\u03A3\u0391\u03A3", u"\u03C3\u03B1\u03C3"},  // no final-sigma rule
      {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u041F\u0420\u0418\u0412\u0415\u0422",
       u"\u043F\u0440\u0438\u0432\u0435\u0442"},
      {u"\u01C5", u"\u01C4", u"\u01C6"},    // title case Dž
      {u"\u0130", u"\u0130", u"i"},         // İ lowers to plain i
      {u"\u1FB3", u"\u1FBC", u"\u1FB3"},    // alpha with ypogegrammeni
      {u"\U0001F600\U00010400", u"\U0001F600\U00010400", u"\U0001F600\U00010400"},  // pairs unchanged
  };
  // Upper and lower case are both taken from the original text, not from each other. Mapping goes
  // by single UTF-16 unit, so lengths never change in this table, and U+10400, which has a lower
  // case in Unicode, stays as it is because it is stored as a pair.
  for (const auto& c : cases) {
    EXPECT_EQ(UnicodeUpperCase(c.text), c.upper) << U8(c.text);
    EXPECT_EQ(UnicodeLowerCase(c.text), c.lower) << U8(c.text);
  }
  // A surrogate must map to itself in all three functions; if one half changed, a valid pair would
  // turn into another character or into broken text.
  for (char32_t c = 0xD800; c <= 0xDFFF; ++c) {
    ASSERT_EQ(UnicodeUpperChar(char16_t(c)), char16_t(c));
    ASSERT_EQ(UnicodeLowerChar(char16_t(c)), char16_t(c));
    ASSERT_EQ(CompareFoldChar(char16_t(c)), char16_t(c));
  }
  // The input is not modified through shared storage.
  UnicodeString shared(u"abc");
  UnicodeString upper = UnicodeUpperCase(shared);
  EXPECT_EQ(shared, u"abc");
  EXPECT_EQ(upper, u"ABC");
}

TEST(ByteStrings, LowByteOutByteValueIn) {
  // Only the low 8 bits of each unit survive: U+0141 becomes 0x41, the byte of 'A', so the
  // conversion loses information above U+00FF.
  EXPECT_EQ(ToByteString(u"A\u00E9\u0141"), std::string("A\xE9\x41", 3));
  EXPECT_EQ(ToByteString(u""), std::string());
  // The explicit length 3 keeps the zero byte; a plain literal would end at it after one byte.
  // 0xFF must arrive as U+00FF, not sign-extended to U+FFFF.
  UnicodeString s = FromByteString(std::string("\xFF\x00z", 3));
  ASSERT_EQ(s.Length(), 3);
  EXPECT_EQ(s[0], u'\u00FF');
  EXPECT_EQ(s[1], u'\0');
  EXPECT_EQ(s[2], u'z');
  EXPECT_TRUE(FromByteString("").IsEmpty());
}

// ------------------------------------------------------------- string lists

TEST(StringLists, TextListIsCaseInsensitiveAndSorted) {
  TFastCompareTextList list;
  list.SetIgnoreDuplicates(true);
  // The objects serve as marks only: the test compares their addresses, not their values.
  int alpha = 1, beta = 2;
  // Add returns the index where the text now stands. "Alpha" goes in at 0 and pushes "beta" to 1,
  // so the 0 returned for "beta" no longer holds, and its object has to move along with it.
  EXPECT_EQ(list.Add(u"beta", &beta), 0);
  EXPECT_EQ(list.Add(u"Alpha", &alpha), 0);
  EXPECT_EQ(list.Add(u"gamma"), 2);
  EXPECT_EQ(list.Add(u"ALPHA"), 0);  // present: nothing added
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], u"Alpha");
  EXPECT_EQ(list.Objects(0), &alpha);
  EXPECT_EQ(list.IndexOf(u"BETA"), 1);
  EXPECT_EQ(list.Objects(1), &beta);
  EXPECT_EQ(list.IndexOf(u"delta"), -1);
  // Find sets the index even when it returns false: "Delta" belongs between "beta" at 1 and
  // "gamma" at 2, so it reports 2.
  int32_t at;
  EXPECT_FALSE(list.Find(u"Delta", at));
  EXPECT_EQ(at, 2);  // insertion point
  list.SetObject(2, &beta);
  EXPECT_EQ(list.Objects(2), &beta);
  list.Delete(0);
  EXPECT_EQ(list[0], u"beta");
  // Two items are left after the deletion, so 2 is the first index past the end.
  EXPECT_THROW(list.Delete(2), ETightListOutOfBound);
  EXPECT_THROW((void)list[-1], ETightListOutOfBound);
}

TEST(StringLists, StringListIsOrdinalAndMayKeepDuplicates) {
  TFastCompareStringList list;
  for (const char16_t* s : {u"alpha", u"Alpha", u"B", u"alpha", u"\u00C9"}) list.Add(s);
  ASSERT_EQ(list.Count(), 5);  // duplicates accepted by default
  // The order is by code unit: 'A' 0x41, 'B' 0x42, 'a' 0x61, U+00C9. The two equal texts end up
  // side by side at 2 and 3, and IndexOf reports the first.
  const char16_t* expected[] = {u"Alpha", u"B", u"alpha", u"alpha", u"\u00C9"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]) << i;
  EXPECT_EQ(list.IndexOf(u"alpha"), 2);
  EXPECT_EQ(list.IndexOf(u"ALPHA"), -1);
}

TEST(StringLists, AutoStringsSharesOneOwnedList) {
  Ref<TAutoStrings> holder = MakeRef<TAutoStrings>();
  holder->Value().Add(u"DEBUG");
  // Copying the Ref copies the handle, not the list, so the text added through holder is found
  // through other.
  Ref<TAutoStrings> other = holder;
  EXPECT_EQ(other->Value().IndexOf(u"debug"), 0);  // the default list is case-insensitive

  // A list passed in replaces the default one, and the unique_ptr hands its ownership to the
  // holder. With an ordinal list "debug" no longer finds "DEBUG".
  auto ordinal = MakeRef<TAutoStrings>(std::make_unique<TFastCompareStringList>());
  ordinal->Value().Add(u"DEBUG");
  EXPECT_EQ(ordinal->Value().IndexOf(u"debug"), -1);
}

}  // namespace
