// Reference counting, UnicodeString, Variant cells and TData blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "zym/util/celldata.h"
#include "zym/util/floatconv.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

using namespace zym;

namespace {

// Exercises counted references, copy-on-write strings, variant cells, shared cell blocks and
// number text through their public calls. Lifetime tests rely on Probe, whose destructor
// increments an int owned by the test, so an object's death stays visible after the last pointer
// to it is gone. String and variant tests read the count behind Rep() in the same way, then
// compare text or converted values. The tests build their own values and share no state, so their
// order does not matter.
struct Probe : TRefCountedObject {
  ZYM_CLASS(Probe, TRefCountedObject)
 public:
  // The counter is borrowed, so it must outlive the last reference. The tests declare deaths
  // before any Ref, which makes the int go out of scope last.
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }

 private:
  int* deaths_;
};

// The count runs 1 after new, 2 while held exists, 1 after Free and 0 when held leaves its block.
// Wrapping a raw pointer in Ref therefore adds a reference instead of taking over the existing
// one.
TEST(RefCount, OwnerFreeDestroysOnlyWhenNoOtherReference) {
  int deaths = 0;
  Probe* p = new Probe(&deaths);
  EXPECT_EQ(p->RefCount(), 1);
  {
    Ref<Probe> held(p);  // second reference
    EXPECT_EQ(p->RefCount(), 2);
    // Free gives up one count and does not delete outright, so p can still be reached through held
    // afterwards.
    p->Free();  // the owner lets go
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(held->RefCount(), 1);
  }
  EXPECT_EQ(deaths, 1);
  ReleaseRef(nullptr);  // no-op
}

// Traces one object: a makes 1, copying to b makes 2, moving b to c keeps 2, and the converting
// copy makes 3. Clearing a and c leaves base as the last owner.
TEST(RefCount, RefCopyAddsMoveDoesNot) {
  int deaths = 0;
  Ref<Probe> a = MakeRef<Probe>(&deaths);
  Ref<Probe> b = a;
  EXPECT_EQ(a->RefCount(), 2);
  Ref<Probe> c = std::move(b);
  EXPECT_EQ(c->RefCount(), 2);
  // The source of a move must end up null, or its destructor would release a reference that now
  // belongs to c.
  EXPECT_FALSE(b);
  Ref<TRefCountedObject> base = c;  // converting copy
  EXPECT_EQ(a->RefCount(), 3);
  a = nullptr;
  c.reset();
  EXPECT_EQ(deaths, 0);
  // The count is 1 here, so an assignment that released the old pointer before adding the new one
  // would destroy the object it is about to keep.
  base = base;  // self-assignment keeps the object
  EXPECT_EQ(base->RefCount(), 1);
  // The last release goes through the base type, and the virtual destructor still runs ~Probe and
  // bumps deaths.
  base.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(RefCount, ClassInfoNamesAndInheritance) {
  int deaths = 0;
  Ref<Probe> p = MakeRef<Probe>(&deaths);
  EXPECT_EQ(std::u16string_view(p->ClassName()), u"Probe");
  EXPECT_TRUE(p->Class().InheritsFrom(TRefCountedObject::StaticClass()));
  EXPECT_FALSE(TRefCountedObject::StaticClass().InheritsFrom(Probe::StaticClass()));
  // IsExactly compares the object's own class, so an ancestor is refused here even though
  // InheritsFrom accepts it.
  EXPECT_TRUE(IsExactly<Probe>(*p));
  EXPECT_FALSE(IsExactly<TRefCountedObject>(*p));
}

TEST(UnicodeStringTest, EmptyIsNullAndCopiesShare) {
  UnicodeString e;
  EXPECT_EQ(e.Rep(), nullptr);
  EXPECT_EQ(e.Length(), 0);
  // A null Rep still yields a readable terminator, so code that expects zero-terminated text needs
  // no special case for the empty string.
  EXPECT_EQ(e.data()[0], 0);
  UnicodeString a(u"hello");
  UnicodeString b = a;
  EXPECT_TRUE(a.SameInstance(b));
  // One count for a and one for b. This count is what tells SetChar below that it may not write in
  // place.
  EXPECT_EQ(a.Rep()->refs.load(), 2);
  b.SetChar(0, u'j');  // copy on write
  EXPECT_EQ(a, u"hello");
  EXPECT_EQ(b, u"jello");
  EXPECT_FALSE(a.SameInstance(b));
}

TEST(UnicodeStringTest, UniqueAppendGrowsInPlace) {
  UnicodeString s;
  int reallocations = 0;
  const StrRep* last = nullptr;
  for (int i = 0; i < 100000; ++i) {
    s.Append(u'x');
    // A changed Rep pointer stands for a new buffer. Starting from null makes the first allocation
    // count too.
    if (s.Rep() != last) {
      ++reallocations;
      last = s.Rep();
    }
  }
  EXPECT_EQ(s.Length(), 100000);
  // Growing to 100000 takes about 17 steps when capacity doubles and about 29 at a factor of 1.5,
  // so the bound accepts either but fails on fixed-size growth.
  EXPECT_LT(reallocations, 40);  // geometric growth, not one per append
  UnicodeString shared = s;
  s.Append(u'y');  // a shared string is copied before appending
  EXPECT_EQ(shared.Length(), 100000);
  EXPECT_EQ(s.Length(), 100001);
}

TEST(UnicodeStringTest, AppendOfItselfIsSafe) {
  UnicodeString s(u"ab");
  // The view points into the buffer that Append may have to replace, so the source must stay
  // readable until it has been copied. Five doublings turn 2 characters into 64.
  for (int i = 0; i < 5; ++i) s.Append(s.view());
  EXPECT_EQ(s.Length(), 64);
  // Positions 63 to 67 are asked for and clipped to 63 and 64. Odd positions hold a, so the tail
  // is again "ab".
  EXPECT_EQ(StrCopy(s, 63, 5), u"ab");
}

TEST(UnicodeStringTest, ImmortalStringsNeverCount) {
  UnicodeString lit = UnicodeString::MakeImmortal(u"const");
  // A count of -1 marks the string as immortal. Copies and their destruction must leave it at -1,
  // since changing it would turn the string into an ordinary counted one.
  EXPECT_EQ(lit.Rep()->refs.load(), -1);
  {
    UnicodeString copy = lit;
    EXPECT_EQ(lit.Rep()->refs.load(), -1);
    copy.Append(u'!');  // writing to an immortal string copies it
    EXPECT_EQ(copy, u"const!");
  }
  EXPECT_EQ(lit, u"const");
}

TEST(UnicodeStringTest, Utf8RoundTripAndReplacement) {
  UnicodeString s = UnicodeString::FromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a é € 😀
  ASSERT_EQ(s.Length(), 5);  // the emoji is a surrogate pair
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  EXPECT_EQ(s[3], 0xD83D);
  EXPECT_EQ(s[4], 0xDE00);
  EXPECT_EQ(s.ToUtf8(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD, the bytes EF BF BD,
  // while x and y around it survive.
  EXPECT_EQ(UnicodeString(lone).ToUtf8(), "x\xEF\xBF\xBDy");
  // The literal is split because a hex escape takes every hex digit that follows, and the letter a
  // would be read as part of it.
  EXPECT_EQ(UnicodeString::FromUtf8("\xFF" "a").view(), u"\uFFFDa");
}

// Runs of ASCII are decoded eight bytes at a time: a multi-byte sequence or
// an invalid byte at every offset around that stride decodes the same.
TEST(UnicodeStringTest, Utf8AcrossAsciiRuns) {
  // The last piece is a three-byte sequence cut short. It decodes to two replacement characters,
  // one for each stray byte, and the text after it is not swallowed.
  const struct {
    const char* utf8;
    std::u16string_view utf16;
  } pieces[] = {{"\xC3\xA9", u"\u00E9"}, {"\xE2\x82\xAC", u"\u20AC"}, {"\xF0\x9F\x98\x80", u"\U0001F600"},
                {"\xFF", u"\uFFFD"},     {"\xE2\x82", u"\uFFFD\uFFFD"}};
  for (const auto& piece : pieces) {
    // Leads of 0 to 17 bytes put the piece at every offset of two eight-byte strides and just past
    // them. Tails of 6 to 10 bytes leave runs both shorter and longer than a stride behind it.
    for (size_t before = 0; before <= 17; ++before) {
      const std::string lead(before, 'a'), tail(before % 5 + 6, 'z');
      const std::string in = lead + piece.utf8 + tail;
      const std::u16string want = std::u16string(before, u'a') + std::u16string(piece.utf16) +
                                  std::u16string(tail.size(), u'z');
      EXPECT_EQ(UnicodeString::FromUtf8(in).view(), want) << before;
      // The free function and the string constructor must decode alike, so both are held to the
      // same expected text.
      EXPECT_EQ(Utf8ToUtf16(in).view(), want) << before;
    }
  }
  EXPECT_TRUE(UnicodeString::FromUtf8("").IsEmpty());
}

TEST(UnicodeStringTest, OneBasedHelpersClip) {
  UnicodeString s(u"Hello");
  EXPECT_EQ(StrCopy(s, 2, 3), u"ell");
  EXPECT_EQ(StrCopy(s, 0, 2), u"He");  // an index below 1 counts as 1
  EXPECT_EQ(StrCopy(s, -5, 1), u"H");
  EXPECT_EQ(StrCopy(s, 4, 100), u"lo");
  // Index 6 lies just past the fifth character, so nothing is left to copy. That is an empty
  // result, not an error, and so is the negative count below.
  EXPECT_EQ(StrCopy(s, 6, 1), u"");
  EXPECT_EQ(StrCopy(s, 2, -1), u"");
  EXPECT_EQ(StrPos(u"l", s), 3);
  // The search includes its start position: 4 is the second l itself. Since positions begin at 1,
  // 0 is free to mean no match, and an empty needle also gives 0.
  EXPECT_EQ(StrPos(u"l", s, 4), 4);
  EXPECT_EQ(StrPos(u"", s), 0);
  EXPECT_EQ(StrPos(u"z", s), 0);
  UnicodeString d = s;
  // d shares its buffer with s at this point, so the deletion of "el" has to detach d first; s is
  // checked below.
  StrDelete(d, 2, 2);
  EXPECT_EQ(d, u"Hlo");
  EXPECT_EQ(s, u"Hello");
  StrInsert(u"XY", d, 2);
  EXPECT_EQ(d, u"HXYlo");
  // An index past the end appends.
  StrInsert(u"!", d, 99);
  EXPECT_EQ(d, u"HXYlo!");
  EXPECT_TRUE(UnicodeString(u"abc").Compare(u"abd") < 0);
  EXPECT_TRUE(UnicodeString(u"ab").Compare(u"a") > 0);
}

TEST(VariantCell, CopyAndClearCountStrings) {
  UnicodeString s(u"text");
  Variant a = Variant::Str(s);
  EXPECT_EQ(a.vt, varString);
  // managed is 1 while the payload holds a counted pointer. It has to follow every store, because
  // it distinguishes cells that must release something from cells that must not.
  EXPECT_EQ(a.managed, 1);
  EXPECT_EQ(s.Rep()->refs.load(), 2);
  {
    Variant b = a;
    EXPECT_EQ(s.Rep()->refs.load(), 3);
    b.SetInt(5);  // overwriting a string cell releases it
    EXPECT_EQ(s.Rep()->refs.load(), 2);
    EXPECT_EQ(b.managed, 0);
  }
  a.Clear();
  EXPECT_EQ(s.Rep()->refs.load(), 1);
  Variant e = Variant::Str(UnicodeString());
  EXPECT_EQ(e.managed, 0);  // the empty string holds no pointer
  EXPECT_EQ(e.ToString(), u"");
}

TEST(VariantCell, ObjectReferencesAreCounted) {
  int deaths = 0;
  Ref<Probe> p = MakeRef<Probe>(&deaths);
  {
    Variant v = Variant::Obj(p.get());
    Variant w;
    w = v;
    // The three references are p, v and w. Storing a float in w gives one back, and v returns its
    // own at the end of the block.
    EXPECT_EQ(p->RefCount(), 3);
    w = Variant::Float(1.5);
    EXPECT_EQ(p->RefCount(), 2);
    EXPECT_EQ(v.ToInterface(), p.get());
  }
  EXPECT_EQ(p->RefCount(), 1);
  p.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(VariantCell, TypedStoresAndRefs) {
  Variant v = Variant::Int(3);
  v.IntRef() += 4;
  EXPECT_EQ(v.AsInt(), 7);
  // The typed references give direct access to the payload, so asking for the wrong kind throws
  // instead of reading an integer's bits as a float.
  EXPECT_THROW(v.FloatRef(), EAssertionFailed);
  v.SetDouble(2.5);
  EXPECT_EQ(v.vt, varDouble);
  v.FloatRef() *= 2;
  EXPECT_EQ(v.AsFloat(), 5.0);
  v.SetString(UnicodeString(u"a"));
  // The append goes through the reference into the cell's own string, so the cell reads "abc"
  // without being stored again.
  v.StringRef().Append(u"bc");
  EXPECT_EQ(v.ToString(), u"abc");
  try {
    v.IntRef();
    // Reached when IntRef does not throw. The try block replaces EXPECT_THROW because the message
    // is checked as well.
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), u"Assertion failure (zymStack)");
  }
}

TEST(VariantConversion, ToInt64Table) {
  struct {
    Variant v;
    bool ok;
    int64_t want;
  } cases[] = {
      {Variant(), true, 0},
      {Variant::Int(-42), true, -42},
      {Variant::Bool(true), true, -1},
      {Variant::Bool(false), true, 0},
      {Variant::Float(2.5), true, 2},  // half to even
      {Variant::Float(3.5), true, 4},
      {Variant::Float(-2.5), true, -2},
      {Variant::Str(UnicodeString(u" 12 ")), true, 12},
      {Variant::Str(UnicodeString(u"$FF")), true, 255},
      {Variant::Str(UnicodeString(u"1.5")), true, 2},
      {Variant::Str(UnicodeString(u"abc")), false, 0},
      {Variant::Null(), false, 0},
      {Variant::Float(NAN), false, 0},
      {Variant::Float(1e19), false, 0},
  };
  // An empty cell counts as 0 while Null is refused. True is -1, the text 1.5 goes through the
  // same half-to-even rounding as floats and gives 2, and 1e19 fails because the largest int64_t
  // is about 9.22e18.
  for (auto& c : cases) {
    if (c.ok) {
      EXPECT_EQ(c.v.ToInt64(), c.want);
    } else {
      EXPECT_THROW(c.v.ToInt64(), EVariantTypeCastError);
    }
  }
}

TEST(VariantConversion, ToStringToDoubleToBoolean) {
  EXPECT_EQ(Variant::Float(0.1).ToString(), u"0.1");
  EXPECT_EQ(Variant::Float(1e15).ToString(), u"1E15");
  EXPECT_EQ(Variant::Int(-7).ToString(), u"-7");
  EXPECT_EQ(Variant::Bool(true).ToString(), u"True");
  EXPECT_EQ(Variant().ToString(), u"");
  EXPECT_THROW(Variant::Null().ToString(), EVariantTypeCastError);
  EXPECT_EQ(Variant::Str(UnicodeString(u"2.5e1")).ToDouble(), 25.0);
  EXPECT_EQ(Variant::Bool(true).ToDouble(), -1.0);
  EXPECT_THROW(Variant::Str(UnicodeString(u"2,5")).ToDouble(), EVariantTypeCastError);
  // The words true and false match in any case. Other text has to be a number, where nonzero is
  // true, so "3" passes and "yes" below throws.
  EXPECT_TRUE(Variant::Str(UnicodeString(u"TRUE")).ToBoolean());
  EXPECT_FALSE(Variant::Str(UnicodeString(u"false")).ToBoolean());
  EXPECT_TRUE(Variant::Str(UnicodeString(u"3")).ToBoolean());
  EXPECT_FALSE(Variant::Float(0.0).ToBoolean());
  EXPECT_THROW(Variant::Str(UnicodeString(u"yes")).ToBoolean(), EVariantTypeCastError);
  try {
    Variant::Str(UnicodeString(u"x")).ToInt64();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (String) into type (Int64)");
    EXPECT_EQ(std::u16string_view(e.ClassName()), u"EVariantTypeCastError");
  }
}

TEST(VariantConversion, CompareValue) {
  using R = TVariantRelationship;
  EXPECT_EQ(VarCompareValue(Variant::Int(1), Variant::Float(1.0)), R::vrEqual);
  EXPECT_EQ(VarCompareValue(Variant::Int(1), Variant::Int(2)), R::vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant::Str(UnicodeString(u"b")), Variant::Str(UnicodeString(u"a"))), R::vrGreaterThan);
  // NaN has no order, so the result is vrNotEqual and not less or greater. Null against a number
  // gives the same answer, though two Nulls are equal.
  EXPECT_EQ(VarCompareValue(Variant::Float(NAN), Variant::Float(NAN)), R::vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant::Null()), R::vrEqual);
  EXPECT_EQ(VarCompareValue(Variant::Null(), Variant::Int(0)), R::vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant(), Variant::Int(0)), R::vrEqual);
  // Text against a number is compared by value. As text, "10" would sort before "9".
  EXPECT_EQ(VarCompareValue(Variant::Str(UnicodeString(u"10")), Variant::Int(9)), R::vrGreaterThan);
}

TEST(VariantConversion, AsType) {
  EXPECT_EQ(VarAsType(Variant::Str(UnicodeString(u"5")), varInt64).vt, varInt64);
  EXPECT_EQ(VarAsType(Variant::Int(5), varString).ToString(), u"5");
  EXPECT_EQ(VarAsType(Variant::Int(5), varDouble).AsFloat(), 5.0);
  EXPECT_TRUE(VarAsType(Variant::Int(5), varNull).IsNull());
  EXPECT_THROW(VarAsType(Variant::Int(5), varArray), EVariantTypeCastError);
}

TEST(CellData, SameCellIsKindSensitive) {
  // Stricter than VarCompareValue, which reports these same two values as equal.
  EXPECT_FALSE(SameCell(Variant::Int(1), Variant::Float(1.0)));
  EXPECT_TRUE(SameCell(Variant::Float(0.5), Variant::Float(0.5)));
  EXPECT_FALSE(SameCell(Variant::Str(UnicodeString(u"a")), Variant::Str(UnicodeString(u"A"))));
  EXPECT_TRUE(SameCell(Variant::Str(UnicodeString(u"a")), Variant::Str(UnicodeString(u"a"))));
  EXPECT_TRUE(SameCell(Variant(), Variant()));
}

TEST(CellData, TDataSharesAndSetLengthDetaches) {
  TData a(3);
  a[0] = Variant::Int(1);
  TData b = a;  // shares
  b[1] = Variant::Int(2);
  EXPECT_EQ(a[1].AsInt(), 2);
  b.SetLength(5);  // shared: copies, a keeps its block
  EXPECT_FALSE(a.SameBlock(b));
  b[0] = Variant::Int(9);
  EXPECT_EQ(a[0].AsInt(), 1);
  EXPECT_EQ(b.Length(), 5);
  EXPECT_TRUE(b[4].IsEmpty());
  // A counted reference into the old block keeps it alive across a resize.
  Variant ref = Variant::BlockRef(a.Block(), 1);
  a.SetLength(0);
  // SetLength(0) makes a drop the old block, but ref still owns a count on it, so cell 1 keeps the
  // 2 written through b. ToInt64 then reads through the reference to that cell.
  EXPECT_EQ(ref.u.blk->Cells()[1].AsInt(), 2);
  EXPECT_EQ(ref.ToInt64(), 2);
}

TEST(CellData, CopyCellRunAndSameCells) {
  TData a(3), b(4);
  a[0] = Variant::Str(UnicodeString(u"x"));
  a[1] = Variant::Float(2);
  a[2] = Variant::Bool(true);
  // Cells 0 to 2 of a land in cells 1 to 3 of b, and b[0] stays empty. The comparison below uses
  // the same two offsets.
  CopyCellRun(a, 0, b, 1, 3);
  EXPECT_TRUE(SameCells(a, b, 0, 1, 3));
  // A copied string cell shares the text buffer and adds a count; the characters are not
  // duplicated.
  EXPECT_TRUE(a[0].AsString().SameInstance(b[1].AsString()));
  b[3] = Variant::Bool(false);
  EXPECT_FALSE(SameCells(a, b, 0, 1, 3));
}

TEST(FloatText, GeneralFormatThresholds) {
  struct {
    double v;
    const char16_t* s;
  } cases[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {100, u"100"},
      {0.1, u"0.1"},
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {1e14, u"100000000000000"},
      {123456789012345.6, u"123456789012346"},
      {1e15, u"1E15"},
      {-1.5e20, u"-1.5E20"},
      {0.00001, u"0.00001"},
      {0.000001, u"1E-6"},
      {1.5e-7, u"1.5E-7"},
      {0.000012345678901234567, u"0.0000123456789012346"},
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {5e-324, u"4.94065645841247E-324"},  // the smallest denormal, 15 digits
      {INFINITY, u"INF"},
      {-INFINITY, u"-INF"},
      {NAN, u"NAN"},
  };
  // At most 15 significant digits are kept, so 123456789012345.6 ends in 346. Up to 15 integer
  // digits are written out and 1e15 switches to an exponent; on the small side 0.00001 is plain
  // and 0.000001 is not. Negative zero loses its sign.
  for (auto& c : cases) EXPECT_EQ(FloatToStrGeneral(c.v), UnicodeString(c.s)) << c.v;
  FormatSettings comma;
  comma.DecimalSeparator = u',';
  EXPECT_EQ(FloatToStrGeneral(2.5, comma), u"2,5");
  EXPECT_EQ(FloatToStrFixed(3.14159, 2), u"3.14");
  // A value that rounds to zero loses its minus sign too.
  EXPECT_EQ(FloatToStrFixed(-0.001, 2), u"0.00");
  EXPECT_EQ(FloatToStrFixed(0.125, 2), u"0.13");  // an exact tie rounds away from zero
  // Ties go away from zero here, unlike ToInt64 on a variant, which turns 2.5 into 2.
  EXPECT_EQ(FloatToStrFixed(2.5, 0), u"3");
}

TEST(FloatText, StrictParsing) {
  double d = 0;
  EXPECT_TRUE(TryStrToFloat(u" 1.5e3 ", d));
  EXPECT_EQ(d, 1500.0);
  EXPECT_TRUE(TryStrToFloat(u"-.5", d));
  EXPECT_EQ(d, -0.5);
  // A number too large for a double is still well formed: it parses as infinity, and one too small
  // parses as zero.
  EXPECT_TRUE(TryStrToFloat(u"1e999", d));
  EXPECT_TRUE(std::isinf(d));
  EXPECT_TRUE(TryStrToFloat(u"1e-999", d));
  EXPECT_EQ(d, 0.0);
  for (const char16_t* bad : {u"", u"1.5.2", u"e5", u"1e", u"1,5", u"0x10", u"--1"})
    EXPECT_FALSE(TryStrToFloat(bad, d)) << UnicodeString(bad).ToUtf8();
  EXPECT_THROW(StrToFloat(u"abc"), EConvertError);
  int64_t i = 0;
  // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be read as a positive
  // int64_t and negated afterwards. The same digits without the sign must fail.
  EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", i));
  EXPECT_EQ(i, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", i));
  EXPECT_TRUE(TryStrToInt64(u"0x1F", i));
  EXPECT_EQ(i, 31);
  EXPECT_FALSE(TryStrToInt64(u"12a", i));
  // Leading spaces are skipped; nothing may follow the digits.
  struct IntCase {
    const char16_t* text;
    bool ok;
    int64_t value;
  } intCases[] = {
      {u"  42", true, 42}, {u" -7", true, -7},  {u"42 ", false, 0}, {u"42\t", false, 0},
      {u"42\r\n", false, 0}, {u" $ff ", false, 0}, {u"  ", false, 0}, {u"- 1", false, 0},
  };
  for (const IntCase& c : intCases) {
    // Starts at a value no row expects, so a success that stored nothing would show up.
    int64_t v = -1;
    EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << UnicodeString(c.text).ToUtf8();
    if (c.ok) {
      EXPECT_EQ(v, c.value) << UnicodeString(c.text).ToUtf8();
    }
  }
  try {
    StrToInt64(u"12a");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'12a' is not a valid integer value");
  }
}

}  // namespace

namespace {

TEST(UnicodeStringTest, AssignReusesUniqueBuffer) {
  UnicodeString s(u"a fairly long identifier");
  // The first text has 24 characters, so "short" fits its buffer and Assign has no need to
  // allocate.
  const StrRep* rep = s.Rep();
  s.Truncate();
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Rep(), rep);
  s.Assign(u"short");
  EXPECT_EQ(s.Rep(), rep);
  EXPECT_EQ(s, u"short");
  UnicodeString shared = s;
  s.Assign(u"other");  // must not write into the shared buffer
  EXPECT_EQ(shared, u"short");
  EXPECT_EQ(s, u"other");
  // The source lies one character inside the destination, so the characters must be moved in a way
  // that allows overlap.
  s.Assign(s.view().substr(1));  // overlapping source
  EXPECT_EQ(s, u"ther");
}

}  // namespace

namespace {

struct Throwing : TRefCountedObject {
  explicit Throwing(bool fail) {
    if (fail) throw EConvertError(UnicodeString(u"refused"));
  }
};

TEST(RefCount, ConstructorMayThrow) {
  // The exception has to pass through MakeRef unchanged. No Ref exists yet at that moment, so none
  // may try to release the half-built object.
  EXPECT_THROW(MakeRef<Throwing>(true), EConvertError);
  Ref<Throwing> ok = MakeRef<Throwing>(false);
  EXPECT_EQ(ok->RefCount(), 1);
}

}  // namespace
