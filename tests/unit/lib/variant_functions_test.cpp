// The variant routines: inspection of every kind of value, also through
// by-reference cells, clearing a variable, VarToStr and VarAsType with the
// default and with changed regional settings, and the cast errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zym/lib/variant_functions.h"
#include "zym/util/celldata.h"
#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"

using namespace zym;

namespace {

const FormatSettings& Default() { return DefaultFormatSettings(); }

// Changes nothing but the decimal separator of a default-constructed FormatSettings, so the same
// 1.5 reads as "1,5" here and as "1.5" with Default().
FormatSettings Comma() {
  FormatSettings fs;
  fs.DecimalSeparator = u',';
  return fs;
}

// A counted object without content. Its RefCount shows whether a Variant still holds it.
struct Probe : TRefCountedObject {
  ZYM_CLASS(Probe, TRefCountedObject)
};

Variant S(const char16_t* s) { return Variant::Str(UnicodeString(s)); }

// Null and Unassigned are separate states: each answers true to just one of the two questions. An
// empty string and a nil object are neither, and a nil object still reports varUnknown, like an
// object that is present.
TEST(VariantFunctions, Inspection) {
  Ref<Probe> obj = MakeRef<Probe>();
  struct Case {
    const char* what;
    Variant v;
    int64_t type;
    bool isNull, isEmpty;
  } cases[] = {
      {"Unassigned", Variant(), varEmpty, false, true},
      {"Null", Variant::Null(), varNull, true, false},
      {"1", Variant::Int(1), varInt64, false, false},
      {"1.5", Variant::Float(1.5), varDouble, false, false},
      {"True", Variant::Bool(true), varBoolean, false, false},
      {"'a'", S(u"a"), varString, false, false},
      {"''", S(u""), varString, false, false},
      {"object", Variant::Obj(obj.get()), varUnknown, false, false},
      {"nil", Variant::Obj(nullptr), varUnknown, false, false},
  };
  // The loop variable refers to the table row itself, so the stack reference made below points at
  // the row's own variant and not at a copy.
  for (Case& c : cases) {
    EXPECT_EQ(lib::VarType(c.v), c.type) << c.what;
    EXPECT_EQ(lib::VarIsNull(c.v), c.isNull) << c.what;
    EXPECT_EQ(lib::VarIsEmpty(c.v), c.isEmpty) << c.what;
    // The same answers through a reference to a stack cell and to a block cell.
    const Variant stackRef = Variant::StackRef(&c.v);
    EXPECT_EQ(lib::VarType(stackRef), c.type) << c.what;
    EXPECT_EQ(lib::VarIsNull(stackRef), c.isNull) << c.what;
    // The value goes into cell 1 of two, so a lookup that ignored the offset of the block
    // reference would read the unassigned cell 0 and give a wrong type for the other rows.
    TData block(2);
    block[1] = c.v;
    const Variant blockRef = Variant::BlockRef(block.Block(), 1);
    EXPECT_EQ(lib::VarType(blockRef), c.type) << c.what;
    EXPECT_EQ(lib::VarIsEmpty(blockRef), c.isEmpty) << c.what;
  }
}

TEST(VariantFunctions, VarClear) {
  Variant v = S(u"text");
  lib::VarClear(v);
  EXPECT_TRUE(lib::VarIsEmpty(v));
  // Through a reference the referenced variable is cleared, and what it held
  // is released.
  Ref<Probe> obj = MakeRef<Probe>();
  // The Ref and the cell hold one reference each, hence the count of 2. Clearing the cell has to
  // bring it back to 1.
  Variant cell = Variant::Obj(obj.get());
  EXPECT_EQ(obj->RefCount(), 2);
  // ref only points at cell. If VarClear merely emptied ref, cell would keep the object and both
  // checks below would fail.
  Variant ref = Variant::StackRef(&cell);
  lib::VarClear(ref);
  EXPECT_TRUE(cell.IsEmpty());
  EXPECT_EQ(obj->RefCount(), 1);
  TData block(1);
  // Null is not Empty, so the check after VarClear passes only if the block's cell was really
  // written.
  block[0] = Variant::Null();
  Variant blockRef = Variant::BlockRef(block.Block(), 0);
  lib::VarClear(blockRef);
  EXPECT_TRUE(block[0].IsEmpty());
  Variant n = Variant::Int(3);
  lib::VarClear(n);
  EXPECT_EQ(lib::VarType(n), varEmpty);
}

// Each value has one text per setting, and they differ only where a decimal separator is written:
// 1.5 changes, but 2.0 has no fraction to print and the string "a,b" is passed through as it is.
// The lowest int64_t is included because its absolute value does not fit the type, so code that
// negates first and then prints digits would overflow.
TEST(VariantFunctions, VarToStr) {
  struct Case {
    Variant v;
    const char16_t* text;
    const char16_t* commaText;
  } cases[] = {
      {Variant(), u"", u""},
      {Variant::Null(), u"", u""},
      {Variant::Int(-42), u"-42", u"-42"},
      {Variant::Int(std::numeric_limits<int64_t>::min()), u"-9223372036854775808", u"-9223372036854775808"},
      {Variant::Float(1.5), u"1.5", u"1,5"},
      {Variant::Float(2.0), u"2", u"2"},
      {Variant::Float(1e20), u"1E20", u"1E20"},
      {Variant::Float(std::numeric_limits<double>::quiet_NaN()), u"NAN", u"NAN"},
      {Variant::Float(-std::numeric_limits<double>::infinity()), u"-INF", u"-INF"},
      {Variant::Bool(true), u"True", u"True"},
      {Variant::Bool(false), u"False", u"False"},
      {S(u"a,b"), u"a,b", u"a,b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib::VarToStr(c.v, Default()), c.text) << Utf16ToUtf8(c.text);
    EXPECT_EQ(lib::VarToStr(c.v, Comma()), c.commaText) << Utf16ToUtf8(c.text);
  }
  Ref<Probe> obj = MakeRef<Probe>();
  // An object has no text form, so the conversion raises the cast error instead of returning an
  // empty string.
  EXPECT_THROW(lib::VarToStr(Variant::Obj(obj.get()), Default()), EVariantTypeCastError);
}

// Many type codes lead to few kinds of result: varInteger, varSmallint and varInt64 give an Int,
// varDouble, varSingle and varDate give a Float, and varString and varOleStr give a String. Text
// may have blanks around the number or a $ prefix for hexadecimal, so "$FF" becomes 255. True
// becomes -1 as an integer, and Unassigned becomes 0 or the empty string. The comma flag picks the
// settings, which matter both for reading "1,5" and for writing 1.5.
TEST(VariantFunctions, VarAsType) {
  struct Case {
    const char* what;
    Variant v;
    int64_t to;
    Variant expected;
    bool comma;
  } cases[] = {
      {"1 as String", Variant::Int(1), varString, S(u"1"), false},
      {"1 as OleStr", Variant::Int(1), varOleStr, S(u"1"), false},
      {"'12' as Integer", S(u"12"), varInteger, Variant::Int(12), false},
      {"' 12 ' as Int64", S(u" 12 "), varInt64, Variant::Int(12), false},
      {"'$FF' as Int64", S(u"$FF"), varInt64, Variant::Int(255), false},
      {"'1.5' as Double", S(u"1.5"), varDouble, Variant::Float(1.5), false},
      {"'7' as Date", S(u"7"), varDate, Variant::Float(7.0), false},
      {"'1,5' as Double (comma)", S(u"1,5"), varDouble, Variant::Float(1.5), true},
      {"1.5 as String (comma)", Variant::Float(1.5), varString, S(u"1,5"), true},
      {"1.5 as String", Variant::Float(1.5), varString, S(u"1.5"), false},
      {"2.5 as Int64", Variant::Float(2.5), varInt64, Variant::Int(2), false},  // ties to even
      {"3.5 as Smallint", Variant::Float(3.5), varSmallint, Variant::Int(4), false},
      {"True as Integer", Variant::Bool(true), varInteger, Variant::Int(-1), false},
      {"'true' as Boolean", S(u"true"), varBoolean, Variant::Bool(true), false},
      {"0 as Boolean", Variant::Int(0), varBoolean, Variant::Bool(false), false},
      {"7 as Single", Variant::Int(7), varSingle, Variant::Float(7.0), false},
      {"Unassigned as String", Variant(), varString, S(u""), false},
      {"Unassigned as Int64", Variant(), varInt64, Variant::Int(0), false},
      {"5 as Null", Variant::Int(5), varNull, Variant::Null(), false},
      {"5 as Empty", Variant::Int(5), varEmpty, Variant(), false},
      {"5 as Variant", Variant::Int(5), varVariant, Variant::Int(5), false},
      {"Null as Variant", Variant::Null(), varVariant, Variant::Null(), false},
  };
  for (const Case& c : cases) {
    const Variant r = lib::VarAsType(c.v, c.to, c.comma ? Comma() : Default());
    // The type must agree before the value is read, since the switch picks the accessor from it.
    // ASSERT_EQ therefore ends the test on a mismatch.
    ASSERT_EQ(r.VType(), c.expected.VType()) << c.what;
    switch (r.VType()) {
      case varInt64: EXPECT_EQ(r.AsInt(), c.expected.AsInt()) << c.what; break;
      case varDouble: EXPECT_EQ(r.AsFloat(), c.expected.AsFloat()) << c.what; break;
      case varBoolean: EXPECT_EQ(r.AsBool(), c.expected.AsBool()) << c.what; break;
      case varString: EXPECT_EQ(r.AsString(), c.expected.AsString()) << c.what; break;
      // Null and Empty carry no value, so the type check above is all there is to compare.
      default: break;
    }
  }
  // A reference converts the value it stands for.
  Variant cell = S(u"40");
  EXPECT_EQ(lib::VarAsType(Variant::StackRef(&cell), varInt64, Default()).AsInt(), 40);
}

// The message names the kind of value the source holds and the kind the target would be stored as,
// so a request for varInteger is reported as Int64. Codes with no name of their own read "Unknown
// type". The Double 1e19 fails because it lies above the largest int64_t, about 9.22e18, and NaN
// because no integer stands for it. Null converts neither to a number nor to a string here,
// although VarToStr turns it into an empty text.
TEST(VariantFunctions, VarAsTypeErrors) {
  struct Case {
    Variant v;
    int64_t to;
    const char16_t* message;
  } cases[] = {
      {S(u"abc"), varInteger, u"Could not convert variant of type (String) into type (Int64)"},
      {S(u"1,5"), varDouble, u"Could not convert variant of type (String) into type (Double)"},
      {Variant::Null(), varInt64, u"Could not convert variant of type (Null) into type (Int64)"},
      {Variant::Null(), varString, u"Could not convert variant of type (Null) into type (String)"},
      {Variant::Float(std::numeric_limits<double>::quiet_NaN()), varInt64,
       u"Could not convert variant of type (Double) into type (Int64)"},
      {Variant::Float(1e19), varInt64, u"Could not convert variant of type (Double) into type (Int64)"},
      {Variant::Int(1), varError, u"Could not convert variant of type (Int64) into type (Error)"},
      {Variant::Int(1), varAny, u"Could not convert variant of type (Int64) into type (Any)"},
      {Variant::Int(1), varArray, u"Could not convert variant of type (Int64) into type (Unknown type)"},
      {Variant::Int(1), varByRef | varInt64, u"Could not convert variant of type (Int64) into type (Unknown type)"},
      // Codes beyond 16 bits do not wrap onto varInt64 or varEmpty.
      {Variant::Int(1), 0x10000 + varInt64, u"Could not convert variant of type (Int64) into type (Unknown type)"},
      {Variant::Int(1), -1, u"Could not convert variant of type (Int64) into type (Unknown type)"},
      {Variant::Int(1), 0x10000, u"Could not convert variant of type (Int64) into type (Unknown type)"},
  };
  for (const Case& c : cases) {
    // The exception is caught by hand because its message is compared too. Reaching the line after
    // the call means that nothing was thrown, which has to be recorded as a failure explicitly.
    try {
      lib::VarAsType(c.v, c.to, Default());
      ADD_FAILURE() << "converted to " << c.to << ": " << Utf16ToUtf8(c.message);
    } catch (const EVariantTypeCastError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
