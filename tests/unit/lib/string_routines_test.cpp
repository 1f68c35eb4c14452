// The routine table: registration order, parameter lists and flags, and
// every adapter reaching its routine with the arguments in table order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zym/exec/dynarray.h"
#include "zym/lib/string_routines.h"
#include "zym/symbols/types.h"
#include "zym/util/celldata.h"
#include "zym/util/exceptions.h"

using namespace zym;
using namespace zym::lib;

namespace {

// Tests the table that links script routine names to their C++ adapters. One part pins the table's
// data: order, parameter lists, purity flags, result types and class names. The rest looks a
// routine up by name, fills a TStringCall with arguments and runs its Compute, then reads the
// result cell or, for var parameters, the cell that a reference points at. Arguments are script
// values made by these small helpers, and results are compared by kind as well as by value.
Variant I(int64_t v) { return Variant::Int(v); }
Variant F(double v) { return Variant::Float(v); }
Variant B(bool v) { return Variant::Bool(v); }
Variant S(const char16_t* v) { return Variant::Str(UnicodeString(v)); }

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Throws on an unknown name, so a misspelt case fails with that name in the message instead of
// using a null pointer.
const TStringRoutine& Routine(std::u16string_view name) {
  const TStringRoutine* r = FindStringRoutine(name);
  if (!r) throw std::runtime_error("no routine " + U8(name));
  return *r;
}

// Runs the routine named `name` on `args` and answers the result cell.
Variant Call(std::u16string_view name, std::vector<Variant> args, std::span<const Variant> openArray = {}) {
  // Args views the vector rather than copying it, so the vector must live until Compute returns.
  // Since Call owns its own copy of the arguments, a routine can change a caller's value only
  // through a reference among them.
  TStringCall call;
  call.Args = args;
  call.OpenArray = openArray;
  Routine(name).Compute(call);
  return call.Result;
}

// The kinds are compared first, and a mismatch leaves the helper before a value is read as the
// wrong kind. An integer 10 therefore does not pass for a float 10.
void ExpectSameValue(const Variant& got, const Variant& want) {
  ASSERT_EQ(got.VType(), want.VType());
  switch (want.VType()) {
    case varInt64: EXPECT_EQ(got.AsInt(), want.AsInt()); break;
    case varDouble: EXPECT_EQ(got.AsFloat(), want.AsFloat()); break;
    case varBoolean: EXPECT_EQ(got.AsBool(), want.AsBool()); break;
    case varString: EXPECT_EQ(got.AsString(), want.AsString()); break;
    default: FAIL() << "unexpected kind " << want.VType();
  }
}

TEST(StringRoutines, TheTableKeepsTheRegistrationOrder) {
  // Both the names and their positions are pinned, so a routine added to the table must be added
  // here at the same place.
  const std::vector<std::u16string_view> order = {
      u"Chr",           u"IntToStr",      u"StrToInt",      u"StrToIntDef",    u"VarToIntDef",  u"IntToHex",
      u"HexToInt",      u"IntToBin",      u"BoolToStr",     u"StrToBool",      u"FloatToStr",   u"StrToFloat",
      u"StrToFloatDef", u"VarToFloatDef", u"Format",        u"CharAt",         u"Delete",       u"Insert",
      u"LowerCase",     u"AnsiLowerCase", u"UpperCase",     u"AnsiUpperCase",  u"Pos",          u"PosEx",
      u"RevPos",        u"SetLength",     u"TrimLeft",      u"TrimRight",      u"Trim",         u"SameText",
      u"CompareText",   u"AnsiCompareText", u"CompareStr",  u"AnsiCompareStr", u"IsDelimiter",  u"LastDelimiter",
      u"FindDelimiter", u"QuotedStr",     u"Copy",          u"LeftStr",        u"RightStr",     u"MidStr",
      u"SubStr",        u"SubString",     u"StringOfChar",  u"StringOfString", u"DupeString",   u"StrBeginsWith",
      u"StrEndsWith",   u"StrAfter",      u"StrBefore",     u"StrSplit",       u"StrJoin",      u"ReverseString",
      u"_",
  };
  std::span<const TStringRoutine> table = StringRoutines();
  // The sizes must match before the loop, which indexes the table by positions in the expected
  // list.
  ASSERT_EQ(table.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(U8(order[i]));
    EXPECT_EQ(table[i].Name, order[i]);
    EXPECT_NE(table[i].Compute, nullptr);
    // Compares addresses: the lookup must answer the table's own entry. This also rules out a name
    // used twice, since one of the two entries would not be the one found.
    EXPECT_EQ(FindStringRoutine(order[i]), &table[i]);
  }
  EXPECT_EQ(FindStringRoutine(u"copy"), nullptr);  // the table's own spelling only
}

TEST(StringRoutines, ParameterListsFlagsAndResultTypes) {
  const std::set<std::u16string_view> types = {u"Integer", u"Float", u"String", u"Boolean",
                                                u"Variant", u"array of const", u"array of string"};
  // The purity check works both ways: a routine listed here must lack the pure flag and one not
  // listed must have it. A new routine that is not pure has to be added here.
  const std::set<std::u16string_view> impure = {
      u"Delete",    u"Insert",       u"LowerCase",      u"AnsiLowerCase", u"UpperCase", u"AnsiUpperCase", u"SetLength",
      u"StringOfChar", u"StringOfString", u"DupeString", u"StrSplit",     u"StrJoin",   u"_"};
  // Procedures are recognised by an empty result type.
  const std::set<std::u16string_view> procedures = {u"Delete", u"Insert", u"SetLength"};
  for (const TStringRoutine& r : StringRoutines()) {
    SCOPED_TRACE(U8(r.Name));
    auto params = r.ParamList();
    // The list is flat and alternates name and type, so its length is even and the types sit at
    // the odd indexes.
    ASSERT_EQ(params.size() % 2, 0u);
    for (size_t i = 1; i < params.size(); i += 2) EXPECT_TRUE(types.count(params[i])) << U8(params[i]);
    EXPECT_EQ(r.IsPure(), !impure.count(r.Name));
    // No flag bit other than the pure one may be set.
    EXPECT_EQ(r.Flags & ~kStringRoutinePure, 0);
    EXPECT_EQ(r.ResultType.empty(), procedures.count(r.Name) == 1);
    if (!r.ResultType.empty()) {
      EXPECT_TRUE(types.count(r.ResultType));
    }
    EXPECT_TRUE(r.ImplClass.starts_with(u"T") && r.ImplClass.ends_with(u"Func"));
  }
  // Ends each part with a bar, which keeps the borders between names and types visible in one
  // string.
  auto text = [](std::u16string_view name) {
    std::u16string out;
    for (std::u16string_view p : Routine(name).ParamList()) out += std::u16string(p) + u"|";
    return out;
  };
  // An @ before a name marks a parameter that the routine writes back to.
  EXPECT_EQ(text(u"Delete"), u"@S|String|index|Integer|Len|Integer|");
  EXPECT_EQ(text(u"Insert"), u"src|String|@S|String|index|Integer|");
  EXPECT_EQ(text(u"SetLength"), u"@S|String|NewLength|Integer|");
  // A default follows the name after an equals sign, as in p=99; for quoteChar below nothing
  // follows it, so the default is an empty string.
  EXPECT_EQ(text(u"FloatToStr"), u"f|Float|p=99|Integer|");
  EXPECT_EQ(text(u"FindDelimiter"), u"delims|String|str|String|startIndex=1|Integer|");
  EXPECT_EQ(text(u"QuotedStr"), u"str|String|quoteChar=|String|");
  EXPECT_EQ(text(u"Format"), u"fmt|String|args|array of const|");
  EXPECT_EQ(text(u"StrJoin"), u"strs|array of string|delimiter|String|");
  EXPECT_EQ(text(u"VarToIntDef"), u"val|Variant|def|Integer|");
  EXPECT_EQ(Routine(u"StrSplit").ResultType, u"array of string");
  // Routines sharing an implementing class.
  EXPECT_EQ(Routine(u"MidStr").ImplClass, u"TCopyFunc");
  EXPECT_EQ(Routine(u"DupeString").ImplClass, u"TStringOfStringFunc");
  EXPECT_EQ(Routine(u"VarToIntDef").ImplClass, u"TStrToIntDefFunc");
  EXPECT_EQ(Routine(u"VarToFloatDef").ImplClass, u"TStrToFloatDefFunc");
  EXPECT_EQ(Routine(u"_").ImplClass, u"TGetTextFunc");
}

TEST(StringRoutines, EachAdapterPassesItsArgumentsInOrder) {
  // Many arguments are chosen so that swapping them would change the result: Pos finds b in abcb
  // at 2, but abcb in b nowhere. Call fills in no defaults, so FloatToStr is given its 99 here.
  // With -2 instead, 1234.5 is rounded to hundreds, giving 1200. CompareStr answers the difference
  // of the units, 97 - 65 = 32 for a and A; CompareText ignores case first, so a against C gives
  // -2.
  struct Case {
    const char16_t* name;
    std::vector<Variant> args;
    Variant expected;
  } cases[] = {
      {u"Chr", {I(66)}, S(u"B")},
      {u"IntToStr", {I(-7)}, S(u"-7")},
      {u"StrToInt", {S(u"$10")}, I(16)},
      {u"StrToIntDef", {S(u"x"), I(3)}, I(3)},
      {u"VarToIntDef", {Variant::Null(), I(4)}, I(4)},
      {u"IntToHex", {I(255), I(4)}, S(u"00FF")},
      {u"HexToInt", {S(u"ff")}, I(255)},
      {u"IntToBin", {I(5), I(8)}, S(u"00000101")},
      {u"BoolToStr", {B(true)}, S(u"True")},
      {u"StrToBool", {S(u"yes")}, B(true)},
      {u"FloatToStr", {F(1234.5), I(-2)}, S(u"1200")},
      {u"FloatToStr", {F(0.5), I(99)}, S(u"0.5")},
      {u"StrToFloat", {S(u"2.5")}, F(2.5)},
      {u"StrToFloatDef", {S(u"?"), F(1.5)}, F(1.5)},
      {u"VarToFloatDef", {S(u"1e1"), F(1.5)}, F(10)},
      {u"CharAt", {S(u"abc"), I(2)}, S(u"b")},
      {u"LowerCase", {S(u"\u00C4B")}, S(u"\u00C4b")},
      {u"AnsiLowerCase", {S(u"\u00C4B")}, S(u"\u00E4b")},
      {u"UpperCase", {S(u"\u00E4b")}, S(u"\u00E4B")},
      {u"AnsiUpperCase", {S(u"\u00E4b")}, S(u"\u00C4B")},
      {u"Pos", {S(u"b"), S(u"abcb")}, I(2)},
      {u"PosEx", {S(u"b"), S(u"abcb"), I(3)}, I(4)},
      {u"RevPos", {S(u"b"), S(u"abcb")}, I(4)},
      {u"TrimLeft", {S(u" x ")}, S(u"x ")},
      {u"TrimRight", {S(u" x ")}, S(u" x")},
      {u"Trim", {S(u" x ")}, S(u"x")},
      {u"SameText", {S(u"ab"), S(u"AB")}, B(true)},
      {u"CompareText", {S(u"a"), S(u"C")}, I(-2)},
      {u"AnsiCompareText", {S(u"b"), S(u"A")}, I(1)},
      {u"CompareStr", {S(u"a"), S(u"A")}, I(32)},
      {u"AnsiCompareStr", {S(u"a"), S(u"A")}, I(-1)},
      {u"IsDelimiter", {S(u","), S(u"a,b"), I(2)}, B(true)},
      {u"LastDelimiter", {S(u","), S(u"a,b,c")}, I(4)},
      {u"FindDelimiter", {S(u","), S(u"a,b,c"), I(3)}, I(4)},
      {u"QuotedStr", {S(u"a\"b"), S(u"\"")}, S(u"\"a\"\"b\"")},
      {u"QuotedStr", {S(u"it's"), S(u"")}, S(u"'it''s'")},
      {u"Copy", {S(u"hello"), I(2), I(3)}, S(u"ell")},
      {u"LeftStr", {S(u"abc"), I(2)}, S(u"ab")},
      {u"RightStr", {S(u"abc"), I(2)}, S(u"bc")},
      {u"MidStr", {S(u"hello"), I(4), I(10)}, S(u"lo")},
      {u"SubStr", {S(u"hello"), I(3)}, S(u"llo")},
      {u"SubString", {S(u"hello"), I(2), I(4)}, S(u"el")},
      {u"StringOfChar", {S(u"xy"), I(3)}, S(u"xxx")},
      {u"StringOfString", {S(u"xy"), I(2)}, S(u"xyxy")},
      {u"DupeString", {S(u"ab"), I(3)}, S(u"ababab")},
      {u"StrBeginsWith", {S(u"abc"), S(u"ab")}, B(true)},
      {u"StrEndsWith", {S(u"abc"), S(u"ab")}, B(false)},
      {u"StrAfter", {S(u"a=b"), S(u"=")}, S(u"b")},
      {u"StrBefore", {S(u"a=b"), S(u"=")}, S(u"a")},
      {u"ReverseString", {S(u"abc")}, S(u"cba")},
      {u"_", {S(u"text")}, S(u"text")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    ExpectSameValue(Call(c.name, c.args), c.expected);
  }
}

TEST(StringRoutines, FailuresRaiseOutOfTheAdapter) {
  EXPECT_THROW(Call(u"Chr", {I(-1)}), EChrConvertError);
  EXPECT_THROW(Call(u"StrToInt", {S(u"1x")}), EConvertError);
  EXPECT_THROW(Call(u"HexToInt", {S(u"xyz")}), EConvertError);
  // The call carries no settings of its own here, and the decimal sign is then a point, so a comma
  // does not parse.
  EXPECT_THROW(Call(u"StrToFloat", {S(u"1,5")}), EConvertError);
}

TEST(StringRoutines, VarParametersAreWrittenWhereTheyPoint) {
  // A reference to a stack cell.
  Variant stackCell = S(u"hello");
  // Copying the argument copies the reference, not the cell, so the edit lands in stackCell
  // although Call works on its own vector. Taking three units out from position 2 leaves h and o.
  Call(u"Delete", {Variant::StackRef(&stackCell), I(2), I(3)});
  EXPECT_EQ(stackCell.AsString(), u"ho");

  // A reference into a heap block; the source argument comes first for Insert.
  TData block(2);
  block[1] = S(u"abc");
  // The block index counts from 0, unlike the string position 2 after it, which counts from 1.
  Call(u"Insert", {S(u"XY"), Variant::BlockRef(block.Block(), 1), I(2)});
  EXPECT_EQ(block[1].AsString(), u"aXYbc");

  Variant lenCell = S(u"ab");
  const UnicodeString before = lenCell.AsString();
  Call(u"SetLength", {Variant::StackRef(&lenCell), I(4)});
  EXPECT_EQ(lenCell.AsString(), u"ab  ");
  EXPECT_EQ(before, u"ab");  // a value shared before the call keeps its text

  // A cell holding the value itself is edited in place.
  std::vector<Variant> args = {S(u"abc"), I(1)};
  // The call is set up by hand because Call would edit its own copy of the arguments, and the
  // change to the first cell could not be seen here.
  TStringCall call;
  call.Args = args;
  Routine(u"SetLength").Compute(call);
  EXPECT_EQ(args[0].AsString(), u"a");
  EXPECT_TRUE(call.Result.IsEmpty());  // procedures leave no result
}

TEST(StringRoutines, FormatReadsTheOpenArray) {
  std::vector<Variant> elements = {I(5), S(u"x")};
  // The elements travel in OpenArray, beside the ordinary arguments; the empty value only fills
  // the place of the args parameter.
  ExpectSameValue(Call(u"Format", {S(u"%d-%s"), Variant()}, elements), S(u"5-x"));
  EXPECT_THROW(Call(u"Format", {S(u"%d"), Variant()}), EConvertError);  // no elements
}

TEST(StringRoutines, NumberConversionsUseTheCallsSettings) {
  FormatSettings comma;
  comma.DecimalSeparator = u',';
  std::vector<Variant> args = {F(2.5), I(99)};
  TStringCall call;
  call.Args = args;
  // Settings is a pointer, so the local settings must stay alive until Compute returns. The 99
  // keeps all the digits, which leaves the decimal sign as the sole difference from the default
  // text.
  call.Settings = &comma;
  Routine(u"FloatToStr").Compute(call);
  EXPECT_EQ(call.Result.AsString(), u"2,5");
}

TEST(StringRoutines, StrSplitMakesAStringArrayThatStrJoinReads) {
  auto stringType = MakeRef<TBaseStringSymbol>();
  std::vector<Variant> args = {S(u"a,,b"), S(u",")};
  TStringCall split;
  split.Args = args;
  // StrSplit takes the element type of its new array from the call, which is why this test fills
  // in the call itself instead of using Call.
  split.StringType = stringType.get();
  Routine(u"StrSplit").Compute(split);
  // The cast below is unchecked. This assertion comes before it, and the class test right after
  // it, so that no array method runs on another kind of object.
  ASSERT_TRUE(split.Result.IsInterface());
  auto* arr = static_cast<TScriptDynamicArray*>(split.Result.AsObject());
  ASSERT_TRUE(arr->Class().InheritsFrom(TScriptDynamicArray::StaticClass()));
  EXPECT_EQ(arr->ElementType(), stringType.get());
  ASSERT_EQ(arr->ArrayLength(), 3);
  EXPECT_EQ(arr->ElementCells(0)->AsString(), u"a");
  EXPECT_EQ(arr->ElementCells(1)->ToString(), u"");
  EXPECT_EQ(arr->ElementCells(2)->AsString(), u"b");

  // The empty piece between the two commas is kept as an element, so joining puts two delimiters
  // side by side again.
  ExpectSameValue(Call(u"StrJoin", {split.Result, S(u";")}), S(u"a;;b"));
  ExpectSameValue(Call(u"StrJoin", {Variant(), S(u";")}), S(u""));  // a nil array

  // With an empty delimiter every unit is a piece: an empty text has none.
  std::vector<Variant> emptyArgs = {S(u""), S(u"")};
  // Running the same call again replaces its Result, so arr, taken from the first result, must not
  // be used from here on.
  split.Args = emptyArgs;
  Routine(u"StrSplit").Compute(split);
  EXPECT_EQ(static_cast<TScriptDynamicArray*>(split.Result.AsObject())->ArrayLength(), 0);
}

}  // namespace
