// Data types: sizes, offsets and defaults, type equality and assignment
// compatibility, and the texts of types and value symbols.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/exceptions.h"
#include "unit/symbols/fixtures.h"

using namespace zym;
using namespace zym::test;

namespace {

// The empty dynamic-array object of the tests: remembers its element type.
class TTestArray : public TRefCountedObject {
  ZYM_CLASS(TTestArray, TRefCountedObject)
 public:
  // The element type is kept as a plain pointer without taking a reference, so the type symbol
  // must outlive the array object.
  explicit TTestArray(TTypeSymbol* element) : element(element) {}
  TTypeSymbol* element;
};

// Two factories with the same body but separate functions: SetFactory is tested by handing it a
// second function pointer that differs from the first.
Ref<TRefCountedObject> TestArrayFactory(TTypeSymbol* element) { return MakeRef<TTestArray>(element); }
Ref<TRefCountedObject> OtherArrayFactory(TTypeSymbol* element) { return MakeRef<TTestArray>(element); }

// Collects the offsets in the order of the member table. The unchecked cast is valid only while
// every member is a field, which holds for the records passed here because they are built from
// field lists alone.
std::vector<int32_t> OffsetsOf(TRecordSymbol* r) {
  std::vector<int32_t> offsets;
  for (TSymbol* s : *r->Members()) offsets.push_back(static_cast<TFieldSymbol*>(s)->Offset());
  return offsets;
}

// ---------------------------------------------------------------- layout

TEST(TypeLayout, RecordSizesAndOffsets) {
  Types t;
  // Inner takes two cells, one for the Integer and one for the String. This is why the nested case
  // expects y at 2, z at 4 and a total of 5.
  TRecordSymbol* inner = t.Record(u"Inner", {{u"a", t.integer}, {u"b", t.string}});
  struct Case {
    const char* what;
    TRecordSymbol* record;
    int32_t size;
    std::vector<int32_t> offsets;
  } cases[] = {
      {"scalars", t.Record(u"R1", {{u"i", t.integer}, {u"f", t.floatT}, {u"s", t.string}}), 3, {0, 1, 2}},
      {"static array then Integer", t.Record(u"R2", {{u"arr", t.Static(t.floatT, 1, 3)}, {u"i", t.integer}}), 4,
       {0, 3}},
      {"nested record", t.Record(u"R3", {{u"x", inner}, {u"y", inner}, {u"z", t.boolean}}), 5, {0, 2, 4}},
      {"references", t.Record(u"R4", {{u"d", t.Dynamic(t.integer)}, {u"v", t.variant}}), 2, {0, 1}},
      {"empty", t.Record(u"R5", {}), 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.record->Size(), c.size) << c.what;
    // Whole vectors are compared, so a missing or surplus member fails here as well as a wrong
    // offset.
    EXPECT_EQ(OffsetsOf(c.record), c.offsets) << c.what;
  }
  // FieldAtCell finds a field by its offset.
  TRecordSymbol* r3 = cases[2].record;
  // Only the first cell of a field finds it. Field x covers cells 0 and 1, so cell 1 gives null,
  // while cell 2 is where y starts.
  EXPECT_EQ(r3->FieldAtCell(2), r3->Members()->LookupHere(u"y"));
  EXPECT_EQ(r3->FieldAtCell(1), nullptr);
  EXPECT_EQ(r3->FieldAtCell(4)->Owner(), r3);
}

TEST(TypeLayout, StaticArraySizes) {
  Types t;
  TRecordSymbol* pair = t.Record(u"Pair", {{u"a", t.integer}, {u"b", t.string}});
  struct Case {
    int32_t low, high;
    TTypeSymbol* element;
    int32_t count, size;
  } cases[] = {
      {2, 5, pair, 4, 8}, {1, 3, t.floatT, 3, 3}, {5, 4, t.integer, 0, 0}, {5, 2, t.integer, 0, 0},
      {-3, 3, t.integer, 7, 7}, {0, 0, t.Static(t.integer, 1, 4), 1, 4},
  };
  // The count is high - low + 1 but never below zero: 2..5 gives 4, and 5..2 gives 0 rather than
  // -2. The size is the count times the element size, so four pairs of two cells take 8.
  for (const Case& c : cases) {
    TStaticArraySymbol* a = t.Static(c.element, c.low, c.high);
    EXPECT_EQ(a->ElementCount(), c.count) << c.low << ".." << c.high;
    EXPECT_EQ(a->Size(), c.size) << c.low << ".." << c.high;
  }

  // An array constant grows element by element.
  TStaticArraySymbol* grown = t.Static(pair, 0, -1);
  // The bounds 0..-1 stand for an array without elements. Each call raises the high bound by one,
  // so three calls move it from -1 to 2, and three pairs of two cells make a size of 6.
  for (int i = 0; i < 3; ++i) grown->AddElement();
  EXPECT_EQ(grown->HighBound(), 2);
  EXPECT_EQ(grown->ElementCount(), 3);
  EXPECT_EQ(grown->Size(), 6);

  // An open array reports the bounds of an empty array yet still takes one cell, unlike an empty
  // static array, whose size is 0.
  auto open = MakeRef<TOpenArraySymbol>(u"", t.integer, t.integer);
  EXPECT_EQ(open->LowBound(), 0);
  EXPECT_EQ(open->HighBound(), -1);
  EXPECT_EQ(open->ElementCount(), 0);
  EXPECT_EQ(open->Size(), 1);
}

TEST(TypeLayout, SizesBeyondTheCellLimitAreRefused) {
  Types t;
  // Holds 2^29 cells. Three of these, 1610612736 cells, still fit into an int32_t; a fourth brings
  // the sum to 2^31, one more than its largest value.
  TStaticArraySymbol* big = t.Static(t.integer, 0, (1 << 29) - 1);
  // Runs f and records a failure if it returns normally. Only EDataSizeExceeded is caught, so an
  // exception of another type leaves the lambda and fails the whole test.
  auto expectRefused = [](const std::function<void()>& f, const char* what) {
    try {
      f();
      ADD_FAILURE() << what << ": no exception";
    } catch (const EDataSizeExceeded& e) {
      EXPECT_EQ(e.Message(), u"Maximal data size exceeded") << what;
    }
  };
  TRecordSymbol* quad = t.Record(u"Quad", {{u"a", big}, {u"b", big}, {u"c", big}});
  EXPECT_EQ(quad->Size(), 3 * (1 << 29));
  // The count is harmless here and the product is not: 2 elements of 3 * 2^29 cells are 3221225472
  // cells, which would wrap to a negative number in 32 bits.
  expectRefused([&] { MakeRef<TStaticArraySymbol>(u"", quad, t.integer, 0, 1); }, "element size x count");
  // This range has 2^32 elements, so the count itself overflows before any multiplication by the
  // element size, even with elements of one cell.
  expectRefused([&] { MakeRef<TStaticArraySymbol>(u"", t.integer, t.integer, INT32_MIN, INT32_MAX); },
                "count above 32 bits");
  expectRefused([&] { quad->AddField(MakeRef<TFieldSymbol>(u"d", big, cvPublic).get()); }, "record size");
  // The size has to be checked before the member table changes. Otherwise the record would keep a
  // field that its size does not cover.
  EXPECT_EQ(quad->Members()->SymbolTotal(), 3);  // the refused field was not added
}

// ---------------------------------------------------------------- defaults

TEST(TypeDefaults, ScalarDefaults) {
  Types t;
  // The first element has the value 3, so the expected default is 3. An enumeration without
  // elements falls back to 0.
  TEnumerationSymbol* e37 = t.Enum(u"E", {{u"a", 3}, {u"b", 7}});
  TEnumerationSymbol* none = t.Enum(u"Empty", {});
  auto* rec = t.Record(u"R", {});
  struct Case {
    TTypeSymbol* type;
    // A predicate rather than an expected value, because the kind of the variant matters too:
    // Integer 0, Float 0.0 and False must not pass for one another.
    std::function<bool(const Variant&)> check;
  } cases[] = {
      {t.integer, [](const Variant& v) { return v.IsInt() && v.AsInt() == 0; }},
      {t.floatT, [](const Variant& v) { return v.IsFloat() && v.AsFloat() == 0.0; }},
      {t.string, [](const Variant& v) { return v.IsString() && v.StringView().empty(); }},
      {t.boolean, [](const Variant& v) { return v.IsBool() && !v.AsBool(); }},
      {t.variant, [](const Variant& v) { return v.IsEmpty(); }},
      {t.Alias(u"TFloat", t.floatT), [](const Variant& v) { return v.IsFloat() && v.AsFloat() == 0.0; }},
      {e37, [](const Variant& v) { return v.IsInt() && v.AsInt() == 3; }},
      {none, [](const Variant& v) { return v.IsInt() && v.AsInt() == 0; }},
      {rec->MetaSymbol(), [](const Variant& v) { return v.IsInt() && v.AsInt() == 0; }},
  };
  for (const Case& c : cases) {
    TData cells(1);
    // The cell starts with a non-empty string, which none of the checks accepts. A FillDefault
    // that leaves the cell alone therefore fails for String and Variant too.
    cells[0] = Variant::Str(u"junk");
    c.type->FillDefault({cells.Cells(), cells.Block()});
    EXPECT_TRUE(c.check(cells[0])) << c.type->Name().ToUtf8();
  }
  // Types without a default.
  TData cell(1);
  ExpectAssertion([&] { t.nil->FillDefault({cell.Cells(), cell.Block()}); });
  ExpectAssertion([&] { MakeRef<TAnyTypeSymbol>(u"Any", 1)->FillDefault({cell.Cells(), cell.Block()}); });
}

TEST(TypeDefaults, EnumerationBounds) {
  Types t;
  TEnumerationSymbol* e = t.Enum(u"E", {{u"a", 3}, {u"b", 7}});
  EXPECT_EQ(e->LowBound(), 3);
  EXPECT_EQ(e->HighBound(), 7);
  EXPECT_EQ(e->DefaultValue(), 3);
  // The values are out of order on purpose: the lowest is in the middle, so bounds taken from the
  // first and last element would give 5 instead of -2.
  TEnumerationSymbol* down = t.Enum(u"D", {{u"x", 5}, {u"y", -2}, {u"z", 9}});
  EXPECT_EQ(down->LowBound(), -2);
  EXPECT_EQ(down->HighBound(), 9);
  EXPECT_EQ(down->DefaultValue(), 5);  // the first element, not the lowest
  TEnumerationSymbol* none = t.Enum(u"N", {});
  // Without elements the low bound lies above the high bound, so no value falls between them. The
  // type still takes one cell.
  EXPECT_EQ(none->LowBound(), 2147483647);
  EXPECT_EQ(none->HighBound(), -2147483647);
  EXPECT_EQ(none->Size(), 1);
  EXPECT_EQ(e->Elements()->Symbols(1)->Name(), u"b");
  EXPECT_EQ(static_cast<TElementSymbol*>(e->Elements()->Symbols(1))->Value(), 7);
}

TEST(TypeDefaults, RecordsAndStaticArraysFillEveryCell) {
  Types t;
  // Pair = record a: Integer; s: String = 'x'; end
  TRecordSymbol* pair = t.Record(u"Pair", {{u"a", t.integer}});
  auto s = MakeRef<TFieldSymbol>(u"s", t.string, cvPublic);
  TData dflt(1);
  dflt[0] = Variant::Str(u"x");
  // The default is attached before the field joins the record, and the record reports field
  // defaults only once AddField has run.
  s->SetDefaultValue(dflt);
  EXPECT_FALSE(pair->HasFieldDefaults());
  pair->AddField(s.get());
  EXPECT_TRUE(pair->HasFieldDefaults());

  // Four pairs of two cells make 8 cells. With f in front and b behind, the outer record has 1 + 8
  // + 1 = 10 cells: f at 0, the array at 1 to 8 and b at 9.
  TStaticArraySymbol* arr = t.Static(pair, 2, 5);
  TRecordSymbol* outer = t.Record(u"Outer", {{u"f", t.floatT}, {u"arr", arr}, {u"b", t.boolean}});
  ASSERT_EQ(outer->Size(), 10);
  TData cells(outer->Size());
  // Every cell gets a value that is no default of its field, so a skipped cell shows up: an
  // untouched Integer would read 99 instead of 0.
  for (int32_t i = 0; i < cells.Length(); ++i) cells[i] = Variant::Int(99);
  outer->FillDefault({cells.Cells(), cells.Block()});

  EXPECT_TRUE(cells[0].IsFloat());
  // Pair k starts at cell 1 + 2 * k, with a there and s in the next cell. For k = 3 these are
  // cells 7 and 8, the last ones of the array.
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(cells[1 + 2 * k].IsInt() && cells[1 + 2 * k].AsInt() == 0) << k;
    EXPECT_EQ(cells[2 + 2 * k].ToString(), u"x") << k;
  }
  EXPECT_TRUE(cells[9].IsBool());
  // The default cells are copied, not shared with the field.
  cells[2].SetString(u"changed");
  EXPECT_EQ(s->DefaultValue()[0].ToString(), u"x");
}

TEST(DynamicArrayDeathTest, DefaultNeedsAnInstalledFactory) {
  // The factory is static state that another test installs and never removes. The threadsafe style
  // starts the test program anew for the child, whereas a plain fork would inherit a factory
  // already set in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test alone, before any factory was installed.
  EXPECT_EXIT(
      {
        if (TDynamicArraySymbol::Factory()) std::_Exit(2);
        auto integer = MakeRef<TBaseIntegerSymbol>();
        auto arr = MakeRef<TDynamicArraySymbol>(u"", integer.get(), integer.get());
        TData cell(1);
        try {
          arr->FillDefault({cell.Cells(), cell.Block()});
        } catch (const EAssertionFailed& e) {
          // The exit code tells the outcomes apart: 0 for the expected assertion, 2 for a factory
          // that was already installed, 3 for another message and 4 for no exception. _Exit ends
          // the child at once, without running destructors or exit handlers.
          std::_Exit(e.Message() == u"Assertion failure (zymSymbols)" ? 0 : 3);
        }
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TypeDefaults, DynamicArrayDefaultIsANewObjectFromTheFactory) {
  // The setting lasts for the rest of the process, as nothing here resets it. A later test in the
  // same run that installs a different factory would hit the assertion.
  TDynamicArraySymbol::SetFactory(TestArrayFactory);
  TDynamicArraySymbol::SetFactory(TestArrayFactory);  // the same one again is harmless
  ExpectAssertion([] { TDynamicArraySymbol::SetFactory(OtherArrayFactory); });
  // The refused call must leave the first factory in place.
  EXPECT_EQ(TDynamicArraySymbol::Factory(), &TestArrayFactory);

  Types t;
  TDynamicArraySymbol* arr = t.Dynamic(t.string);
  TRecordSymbol* rec = t.Record(u"R", {{u"a", arr}, {u"b", arr}});
  TData cells(2);
  rec->FillDefault({cells.Cells(), cells.Block()});
  ASSERT_TRUE(cells[0].IsInterface() && cells[1].IsInterface());
  // Both fields have the same array type, yet each needs an object of its own; with a shared one,
  // a change through a would appear in b.
  EXPECT_NE(cells[0].AsObject(), cells[1].AsObject());
  // The exact class is confirmed first because the static_cast on the next line does no check of
  // its own.
  ASSERT_TRUE(IsExactly<TTestArray>(*cells[0].AsObject()));
  EXPECT_EQ(static_cast<TTestArray*>(cells[0].AsObject())->element, t.string);
  EXPECT_EQ(cells[0].AsObject()->RefCount(), 1);  // the cell holds the only reference
}

// ---------------------------------------------------------------- relations

TEST(TypeRelations, SameTypeCheck) {
  Types t;
  TEnumerationSymbol* e1 = t.Enum(u"E1", {{u"a", 0}});
  TEnumerationSymbol* e2 = t.Enum(u"E2", {{u"b", 0}});
  TAliasSymbol* aliasInt = t.Alias(u"TInt", t.integer);
  TAliasSymbol* aliasAlias = t.Alias(u"TInt2", aliasInt);
  TDynamicArraySymbol* dynInt = t.Dynamic(t.integer);
  // The element type is an alias, so this array equals dynInt only if the comparison looks through
  // aliases inside the element type as well.
  TDynamicArraySymbol* dynInt2 = t.Dynamic(aliasInt);
  TDynamicArraySymbol* dynFloat = t.Dynamic(t.floatT);
  TStaticArraySymbol* s02 = t.Static(t.integer, 0, 2);
  TStaticArraySymbol* s02b = t.Static(t.integer, 0, 2);
  TStaticArraySymbol* s13 = t.Static(t.integer, 1, 3);
  // An empty array has no elements that could conflict, so it matches an open array of Integer
  // although its own element type is Float. The non-empty static array of Float in the table does
  // not.
  TStaticArraySymbol* sEmpty = t.Static(t.floatT, 0, -1);
  auto* openInt = t.Add(MakeRef<TOpenArraySymbol>(u"", t.integer, t.integer));
  TRecordSymbol* r1 = t.Record(u"R1", {{u"a", t.integer}});
  TRecordSymbol* r2 = t.Record(u"R2", {{u"a", t.integer}});
  TStructuredTypeMetaSymbol* meta = r1->MetaSymbol();

  // The order of a and b matters, as the relation is not symmetric: an enumeration counts as the
  // same type as Integer, but Integer does not count as the same type as an enumeration.
  struct Case {
    const char* what;
    TTypeSymbol* a;
    TTypeSymbol* b;
    bool same;
  } cases[] = {
      {"Integer / Integer", t.integer, t.integer, true},
      {"Integer / alias", t.integer, aliasInt, true},
      {"alias / Integer", aliasInt, t.integer, true},
      {"alias of alias / Integer", aliasAlias, t.integer, true},
      {"Integer / Float", t.integer, t.floatT, false},
      {"Float / alias of Integer", t.floatT, aliasInt, false},
      {"enumeration / Integer", e1, t.integer, true},
      {"Integer / enumeration", t.integer, e1, false},
      {"enumeration / other enumeration", e1, e2, false},
      {"dynamic / same element", dynInt, dynInt2, true},
      {"dynamic / other element", dynInt, dynFloat, false},
      {"dynamic / alias of equal dynamic", dynInt, t.Alias(u"TDyn", dynInt2), true},
      {"dynamic / static", dynInt, s02, false},
      {"static / equal bounds", s02, s02b, true},
      {"static / same count, other bounds", s02, s13, false},
      {"static / same low bound, other high bound", s02, t.Static(t.integer, 0, 3), false},
      {"static / open array", s02, openInt, true},
      {"empty static / open array of another element", sEmpty, openInt, true},
      {"static of Float / open array of Integer", t.Static(t.floatT, 0, 2), openInt, false},
      {"record / itself through alias", r1, t.Alias(u"TR", r1), true},
      {"record / same layout", r1, r2, false},
      {"meta / meta", meta, meta, true},
      {"meta / record", meta, r1, false},
      {"nil / nil", t.nil, t.nil, true},
      {"String / missing", t.string, nullptr, false},
      {"missing / String", nullptr, t.string, false},
      {"missing / missing", nullptr, nullptr, true},
  };
  // Either side may be null: two missing types are the same, while one missing type equals nothing
  // else.
  for (const Case& c : cases) EXPECT_EQ(IsSameType(c.a, c.b), c.same) << c.what;
}

TEST(TypeRelations, CompatibleWith) {
  Types t;
  TEnumerationSymbol* e1 = t.Enum(u"E1", {{u"a", 0}});
  TEnumerationSymbol* e2 = t.Enum(u"E2", {{u"b", 0}});
  TAliasSymbol* aliasInt = t.Alias(u"TInt", t.integer);
  TAliasSymbol* aliasFloat = t.Alias(u"TFloat", t.floatT);
  TDynamicArraySymbol* dynInt = t.Dynamic(t.integer);
  TStaticArraySymbol* s02 = t.Static(t.integer, 0, 2);
  // Has three elements like s02 but other bounds. Assignment goes by the count and accepts the
  // pair, while IsSameType refuses it; s03 with four elements is refused by both.
  TStaticArraySymbol* s13 = t.Static(t.integer, 1, 3);
  TStaticArraySymbol* s03 = t.Static(t.integer, 0, 3);
  TStaticArraySymbol* s02f = t.Static(t.floatT, 0, 2);
  // An empty array with nil as its element type. A dynamic array of Integer accepts it, just as it
  // accepts a dynamic array of nil.
  TStaticArraySymbol* emptyConst = t.Static(t.nil, 0, -1);
  auto* openInt = t.Add(MakeRef<TOpenArraySymbol>(u"", t.integer, t.integer));
  auto* any = t.Add(MakeRef<TAnyTypeSymbol>(u"Any", 1));
  TRecordSymbol* r1 = t.Record(u"R1", {{u"a", t.integer}});
  TRecordSymbol* r2 = t.Record(u"R2", {{u"a", t.integer}});

  // The target is the object the method is called on and must not be null. The value may be
  // missing, and then even the any type refuses it.
  struct Case {
    const char* what;
    TTypeSymbol* target;
    TTypeSymbol* value;
    bool compatible;
  } cases[] = {
      {"Integer := Integer", t.integer, t.integer, true},
      {"Integer := alias of Integer", t.integer, aliasInt, true},
      {"alias of Integer := Integer", aliasInt, t.integer, true},
      {"Integer := enumeration", t.integer, e1, true},
      {"Integer := alias of enumeration", t.integer, t.Alias(u"TE", e1), true},
      {"Integer := Float", t.integer, t.floatT, false},
      {"Integer := missing", t.integer, nullptr, false},
      {"Float := Integer", t.floatT, t.integer, false},
      {"alias of Float := Float", aliasFloat, t.floatT, true},
      {"String := String", t.string, t.string, true},
      {"Boolean := Integer", t.boolean, t.integer, false},
      {"Variant := Integer", t.variant, t.integer, true},
      {"Variant := alias of Float", t.variant, aliasFloat, true},
      {"Variant := enumeration", t.variant, e1, true},
      {"Variant := record", t.variant, r1, false},
      {"Variant := dynamic array", t.variant, dynInt, false},
      {"Variant := nil", t.variant, t.nil, false},
      {"enumeration := Integer", e1, t.integer, true},
      {"enumeration := other enumeration", e1, e2, true},
      {"enumeration := Float", e1, t.floatT, false},
      {"enumeration := String", e1, t.string, false},
      {"any := record", any, r1, true},
      {"any := missing", any, nullptr, false},
      {"nil := nil", t.nil, t.nil, true},
      {"nil := Integer", t.nil, t.integer, false},
      {"dynamic := dynamic of same element", dynInt, t.Dynamic(aliasInt), true},
      {"dynamic := dynamic of nil", dynInt, t.Dynamic(t.nil), true},
      {"dynamic := dynamic of Float", dynInt, t.Dynamic(t.floatT), false},
      {"dynamic := empty array constant", dynInt, emptyConst, true},
      {"dynamic := non-empty static", dynInt, s02, false},
      {"static [0..2] := [1..3]", s02, s13, true},
      {"static [0..2] := [0..3]", s02, s03, false},
      {"static [0..2] of Integer := of Float", s02, s02f, false},
      {"static := dynamic", s02, dynInt, false},
      {"open of Integer := static of Integer", openInt, s13, true},
      {"open of Integer := static of Float", openInt, s02f, false},
      {"open := dynamic", openInt, dynInt, false},
      {"record := itself", r1, r1, true},
      {"record := alias of itself", r1, t.Alias(u"TR", r1), true},
      {"record := same layout", r1, r2, false},
      {"meta := meta", r1->MetaSymbol(), r1->MetaSymbol(), true},
      {"meta := other meta", r1->MetaSymbol(), r2->MetaSymbol(), false},
      {"meta := missing", r1->MetaSymbol(), nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.target->CompatibleWith(c.value), c.compatible) << c.what;
}

// ---------------------------------------------------------------- texts

TEST(TypeTexts, DisplayAndDeclarationTexts) {
  Types t;
  // The last argument decides the declaration text: with false it lists bare names, as in (red,
  // green), while the enumeration below shows its values, as in (small = 3, big = 7).
  TEnumerationSymbol* implicitEnum = t.Enum(u"TColor", {{u"red", 0}, {u"green", 1}}, false);
  TEnumerationSymbol* explicitEnum = t.Enum(u"TSize", {{u"small", 3}, {u"big", 7}});
  // The expected declaration lists the fields from last to first, c, b, a, although they are added
  // as a, b, c.
  TRecordSymbol* rec = t.Record(u"TR", {{u"a", t.integer}, {u"b", t.floatT}, {u"c", t.string}});
  auto constSym = MakeRef<TConstSymbol>(u"c", t.integer, Variant::Int(42));
  Variant err;
  // Only the type tag is set, so there is no value to print; the declaration shows the tag in
  // brackets instead.
  err.vt = varError;
  auto errConst = MakeRef<TConstSymbol>(u"e", t.integer, err);
  auto var = MakeRef<TDataSymbol>(u"v", t.string);
  auto untyped = MakeRef<TDataSymbol>(u"u", nullptr);
  auto value = MakeRef<TValueSymbol>(u"x", t.Dynamic(t.integer));
  auto res = MakeRef<TResourceStringSymbol>(u"rs", t.string, u"hello");

  // The table holds plain pointers. Symbols made with MakeRef above stay alive through their local
  // references until the loop is done.
  struct Case {
    const TSymbol* sym;
    const char16_t* display;
    const char16_t* declaration;
  } cases[] = {
      {t.integer, u"Integer", u"Integer"},
      {t.variant, u"Variant", u"Variant"},
      {t.Add(MakeRef<TBaseVariantSymbol>(u"OleVariant")), u"OleVariant", u"OleVariant"},
      {t.Alias(u"TFloat", t.floatT), u"TFloat", u"TFloat"},
      {t.Add(MakeRef<TAnyTypeSymbol>(u"Any Type", 1)), u"Any Type", u"Any Type"},
      {t.nil, u"nil", u"nil"},
      {t.Dynamic(t.string), u"array of String", u"array of String"},
      {t.Static(t.floatT, 1, 3), u"array [1..3] of Float", u"array [1..3] of Float"},
      {t.Static(t.Dynamic(t.integer), -2, 0), u"array [-2..0] of array of Integer",
       u"array [-2..0] of array of Integer"},
      {t.Add(MakeRef<TOpenArraySymbol>(u"", t.integer, t.integer)), u"array of const", u"array of const"},
      {implicitEnum, u"TColor", u"(red, green)"},
      {explicitEnum, u"TSize", u"(small = 3, big = 7)"},
      {explicitEnum->Elements()->Symbols(1), u"const big: TSize", u"big = 7"},
      {implicitEnum->Elements()->Symbols(0), u"const red: TColor", u"red"},
      {rec, u"record TR", u"TR = record\r\n   c : String;\r\n   b : Float;\r\n   a : Integer;\r\nend;"},
      {rec->MetaSymbol(), u"meta of TR", u"meta of TR"},
      {constSym.get(), u"const c: Integer", u"const c: Integer = 42"},
      {errConst.get(), u"const e: Integer", u"const e: Integer = [varError]"},
      {var.get(), u"v: String", u"v: String"},
      {untyped.get(), u"u: ???", u"u: ???"},
      {value.get(), u"x: array of Integer", u"x: array of Integer"},
      {res.get(), u"resourcestring rs", u"resourcestring rs = 'hello'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sym->DisplayText(), c.display);
    EXPECT_EQ(c.sym->DeclarationText(), c.declaration);
  }
  // The free functions accept null, which the methods of the same purpose cannot, since they need
  // an object to be called on.
  EXPECT_EQ(SafeDisplayText(nullptr), u"void");
  EXPECT_EQ(SafeDeclarationText(nullptr), u"void");
  EXPECT_EQ(MakeRef<TConstSymbol>(u"k", nullptr, Variant::Int(1))->DisplayText(), u"const k: void");
}

TEST(TypeDefaults, ConstantsCopyTheirCells) {
  Types t;
  TRecordSymbol* pair = t.Record(u"Pair", {{u"a", t.integer}, {u"s", t.string}});
  TData block(4);
  for (int32_t i = 0; i < 4; ++i) block[i] = Variant::Int(10 + i);
  // The last argument is the first cell to copy and the size of the type gives the number. Pair
  // has two cells, so cells 1 and 2 of the block, 11 and 12, become cells 0 and 1 of the constant.
  auto c = MakeRef<TConstSymbol>(u"c", pair, block, 1);
  ASSERT_EQ(c->Data().Length(), 2);
  EXPECT_EQ(c->Data()[0].AsInt(), 11);
  EXPECT_EQ(c->Data()[1].AsInt(), 12);
  block[1] = Variant::Int(0);
  EXPECT_EQ(c->Data()[0].AsInt(), 11);  // a copy, not the block itself
  // Starting at cell 3, two cells would reach up to cell 4, but the block ends at cell 3.
  ExpectAssertion([&] { MakeRef<TConstSymbol>(u"d", pair, block, 3); });  // runs past the block
  // The text shows only the first cell of the constant, 11, although the record has two.
  EXPECT_EQ(c->DeclarationText(), u"const c: record Pair = 11");
}

TEST(TypeKinds, TypeQuestions) {
  Types t;
  TAliasSymbol* alias = t.Alias(u"TInt", t.integer);
  TEnumerationSymbol* e = t.Enum(u"E", {{u"a", 0}});
  TRecordSymbol* r = t.Record(u"R", {});
  auto data = MakeRef<TDataSymbol>(u"v", t.integer);

  EXPECT_TRUE(t.integer->IsBuiltinType());
  EXPECT_FALSE(alias->IsBuiltinType());
  EXPECT_FALSE(r->IsBuiltinType());
  EXPECT_TRUE(r->DenotesType());
  EXPECT_FALSE(data->DenotesType());
  EXPECT_EQ(data->BaseTypeOf(), nullptr);
  EXPECT_EQ(data->Size(), 1);
  EXPECT_EQ(alias->BaseTypeOf(), t.integer);
  EXPECT_EQ(alias->WithoutAlias(), t.integer);
  EXPECT_EQ(alias->Size(), 1);
  // An enumeration has Integer as its base type but is not an alias of it, so WithoutAlias returns
  // the enumeration itself. For an alias both calls lead to Integer.
  EXPECT_EQ(e->BaseTypeOf(), t.integer);
  EXPECT_EQ(e->WithoutAlias(), e);
  EXPECT_EQ(r->BaseTypeOf(), r);
  EXPECT_EQ(r->MetaSymbol()->StructSymbol(), r);
  // The external name falls back to the symbol's own name until an external alias is set.
  EXPECT_EQ(r->ExternalTypeName(), u"R");
  r->SetExternalAlias(u"HostR");
  EXPECT_EQ(r->ExternalTypeName(), u"HostR");
  EXPECT_TRUE(r->PermitsDefaultProperty());
  EXPECT_FALSE(r->IsStatic());
  EXPECT_FALSE(r->IsExternal());
}

TEST(TypeKinds, AncestorsOfStructuredTypes) {
  Types t;
  TRecordSymbol* a = t.Record(u"A", {{u"x", t.integer}});
  // B and C are left without fields because SetAncestor accepts only a type that has no members
  // yet.
  TRecordSymbol* b = t.Record(u"B", {});
  TRecordSymbol* c = t.Record(u"C", {});
  b->SetAncestor(a);
  c->SetAncestor(b);
  EXPECT_EQ(c->Parent(), b);
  // The ancestor is also linked through the member tables. This lets the lookup in C find x, which
  // is declared two levels up in A.
  EXPECT_EQ(b->Members()->Parents(0), a->Members());
  EXPECT_EQ(c->Members()->Lookup(u"x"), a->Members()->LookupHere(u"x"));
  // The distance counts the steps from the argument up to the type it is called on: C to B to A is
  // 2, and a type to itself is 0. The result is -1 if the argument does not descend from that type
  // or is null.
  EXPECT_EQ(a->AncestorDistance(c), 2);
  EXPECT_EQ(c->AncestorDistance(c), 0);
  EXPECT_EQ(c->AncestorDistance(a), -1);
  EXPECT_EQ(a->AncestorDistance(nullptr), -1);
  ExpectAssertion([&] { c->SetAncestor(a); });  // already has a parent
  // Accepting this link would also close a cycle, because B already descends from A.
  ExpectAssertion([&] { a->SetAncestor(b); });  // already has members
}

}  // namespace
