// The variant library's conversions and value comparison. Every variant
// rule that is not a plain field read lives here, so it can be pinned by one
// table of tests:
// - Empty converts to 0, 0.0, False, '' and nil; Null converts to nothing
//   (strict, as in the usual Pascal runtimes) and raises the cast error.
// - Boolean True is -1 as a number and "True" as text.
// - A Float converts to Integer by rounding half to even; NaN, infinities
//   and values beyond the Integer range raise the cast error.
// - Text converts to numbers when it is a valid integer or float literal,
//   to Boolean when it is "True"/"False" (any case) or a number.
#include <cmath>

#include "zym/util/celldata.h"
#include "zym/util/floatconv.h"
#include "zym/util/variant.h"

namespace zym {

namespace {

// Follows one level of reference and hands back the target cell itself, not a copy, so the result
// must not outlive that cell or the argument. A block reference has to carry a block here, since
// it is dereferenced without a test.
const Variant& Deref(const Variant& v) {
  if (v.vt == vkRefStack) return *v.u.ref;
  if (v.vt == vkRefBlock) return v.u.blk->Cells()[v.aux];
  return v;
}

// Callers pass the type code after Deref, so a reference to a Null cell reports "Could not convert
// variant of type (Null) into type (Int64)" instead of naming "Reference". Being noreturn, it lets
// the converters end without a return value.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseCast(uint16_t from, const char16_t* to) {
  UnicodeString msg(u"Could not convert variant of type (");
  msg.Append(VarTypeName(from));
  msg.Append(u") into type (");
  msg.Append(to);
  msg.Append(u')');
  throw EVariantTypeCastError(std::move(msg));
}

// Answers false and leaves `out` untouched when no Integer fits. Ties go to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
bool RoundToInt64(double d, int64_t& out) {
  if (!std::isfinite(d)) return false;
  double r = std::nearbyint(d);  // default rounding mode: half to even
  // The bounds are lopsided because -2^63 is a valid Integer while 2^63 is one past the largest.
  // The test must come before the cast, which is undefined for a value out of range.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
  out = int64_t(r);
  return true;
}

// Folds only a to z on both sides; other letters must match exactly.
bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Integer literals that the float parser refuses still count as numbers, through the second
// attempt.
bool StringToDouble(std::u16string_view s, double& out) {
  if (TryStrToFloat(s, out, ConversionFormats())) return true;
  int64_t i;
  if (TryStrToInt64(s, i)) {
    out = double(i);
    return true;
  }
  return false;
}

bool IsNumericKind(uint16_t vt) { return vt == varInt64 || vt == varDouble || vt == varBoolean; }

// Callers check IsNumericKind first, so the 0.0 default is not a conversion rule. Integers beyond
// 2^53 may lose low digits here.
double NumericValue(const Variant& v) {
  switch (v.vt) {
    case varInt64: return double(v.u.i);
    case varDouble: return v.u.d;
    case varBoolean: return v.u.b ? -1.0 : 0.0;
    default: return 0.0;
  }
}

TVariantRelationship CompareDoubles(double a, double b) {
  if (a < b) return TVariantRelationship::vrLessThan;
  if (a > b) return TVariantRelationship::vrGreaterThan;
  if (a == b) return TVariantRelationship::vrEqual;
  return TVariantRelationship::vrNotEqual;  // NaN
}

}  // namespace

const char16_t* VarTypeName(uint16_t vt) noexcept {
  switch (vt) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varSingle: return u"Single";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varOleStr: return u"OleStr";
    case varDispatch: return u"Dispatch";
    case varError: return u"Error";
    case varBoolean: return u"Boolean";
    case varVariant: return u"Variant";
    case varUnknown: return u"Unknown";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"LongWord";
    case varInt64: return u"Int64";
    case varStrArg: return u"StrArg";
    case varAny: return u"Any";
    // Code 258 is the engine's one string kind, named varString.
    case varString: return u"String";
    case vkRefStack:
    case vkRefBlock: return u"Reference";
    case vkLazy: return u"Lazy";
    default: return u"Unknown type";
  }
}

// Text is tried as an integer first to keep all 64 bits; going through a double would turn
// 9007199254740993 into 9007199254740992. Only then is it read as a float and rounded. Each failed
// case breaks out to the shared raise at the end.
int64_t VarToInt64(const Variant& in) {
  const Variant& v = Deref(in);
  switch (v.vt) {
    case varEmpty: return 0;
    case varInt64: return v.u.i;
    case varBoolean: return v.u.b ? -1 : 0;
    case varDouble: {
      int64_t r;
      if (RoundToInt64(v.u.d, r)) return r;
      break;
    }
    case varString: {
      int64_t r;
      if (TryStrToInt64(v.StringView(), r)) return r;
      double d;
      if (TryStrToFloat(v.StringView(), d, ConversionFormats()) && RoundToInt64(d, r)) return r;
      break;
    }
    default: break;
  }
  RaiseCast(v.vt, u"Int64");
}

double VarToDouble(const Variant& in) {
  const Variant& v = Deref(in);
  switch (v.vt) {
    case varEmpty: return 0.0;
    case varInt64: return double(v.u.i);
    case varDouble: return v.u.d;
    case varBoolean: return v.u.b ? -1.0 : 0.0;
    case varString: {
      double d;
      if (StringToDouble(v.StringView(), d)) return d;
      break;
    }
    default: break;
  }
  RaiseCast(v.vt, u"Double");
}

// The two words are tried before the numeric reading, and any nonzero number is True. NaN also
// gives True, because it compares unequal to 0.0.
bool VarToBoolean(const Variant& in) {
  const Variant& v = Deref(in);
  switch (v.vt) {
    case varEmpty: return false;
    case varBoolean: return v.u.b != 0;
    case varInt64: return v.u.i != 0;
    case varDouble: return v.u.d != 0.0;
    case varString: {
      std::u16string_view s = v.StringView();
      if (SameTextAscii(s, u"True")) return true;
      if (SameTextAscii(s, u"False")) return false;
      double d;
      if (StringToDouble(s, d)) return d != 0.0;
      break;
    }
    default: break;
  }
  RaiseCast(v.vt, u"Boolean");
}

UnicodeString VarToUnicodeString(const Variant& in) {
  const Variant& v = Deref(in);
  switch (v.vt) {
    case varEmpty: return {};
    case varString: return v.AsString();
    case varInt64: return UnicodeString::FromInt(v.u.i);
    case varDouble: return FloatToStrGeneral(v.u.d, ConversionFormats());
    case varBoolean: return UnicodeString(v.u.b ? u"True" : u"False");
    default: break;
  }
  RaiseCast(v.vt, u"String");
}

// No count is taken for the caller, so the pointer is good only while something else, such as the
// variant, keeps the object alive.
TRefCountedObject* VarToInterface(const Variant& in) {
  const Variant& v = Deref(in);
  if (v.vt == varUnknown) return v.u.obj;
  if (v.vt == varEmpty) return nullptr;
  RaiseCast(v.vt, u"Unknown");
}

// The host's narrower codes collapse into the engine's own kinds without a range check: asking for
// varByte with 300 gives an Int64 cell holding 300. Empty and Null as targets discard the value
// without converting it, so they cannot raise.
Variant VarAsType(const Variant& in, uint16_t vt) {
  const Variant& v = Deref(in);
  switch (vt) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    // Copies the target cell, so a reference passed in comes back as a plain value.
    case varVariant: return v;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return Variant::Int(VarToInt64(v));
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: return Variant::Float(VarToDouble(v));
    case varBoolean: return Variant::Bool(VarToBoolean(v));
    case varOleStr:
    case varString: return Variant::Str(VarToUnicodeString(v));
    case varUnknown:
    // Obj takes its own count on the borrowed pointer, so the result owns its reference.
    case varDispatch: return Variant::Obj(VarToInterface(v));
    default: RaiseCast(v.vt, VarTypeName(vt));
  }
}

// The order of the tests matters: pairs with rules of their own are settled before the numeric
// fallback, which would answer some of them differently.
TVariantRelationship VarCompareValue(const Variant& ina, const Variant& inb) {
  using R = TVariantRelationship;
  const Variant& a = Deref(ina);
  const Variant& b = Deref(inb);
  uint16_t ta = a.vt, tb = b.vt;
  if ((ta == varEmpty || ta == varNull) && ta == tb) return R::vrEqual;
  // Null equals only Null; even Empty against Null is unequal.
  if (ta == varNull || tb == varNull) return R::vrNotEqual;
  if (ta == varString && tb == varString) {
    int c = a.AsString().Compare(b.StringView());
    return c < 0 ? R::vrLessThan : (c > 0 ? R::vrGreaterThan : R::vrEqual);
  }
  // Next to text, Empty acts as '' and not as 0, so Empty is less than '0' instead of equal to it.
  if (ta == varEmpty && tb == varString) return b.StringView().empty() ? R::vrEqual : R::vrLessThan;
  if (tb == varEmpty && ta == varString) return a.StringView().empty() ? R::vrEqual : R::vrGreaterThan;
  // Compared as integers because large neighbours can become the same double.
  if (ta == varInt64 && tb == varInt64)
    return a.u.i < b.u.i ? R::vrLessThan : (a.u.i > b.u.i ? R::vrGreaterThan : R::vrEqual);
  // False sorts before True here. The numeric fallback would reverse that, as it reads True as -1;
  // it does so for a Boolean against a number, where True equals -1 and is less than 0.
  if (ta == varBoolean && tb == varBoolean) {
    bool x = a.u.b != 0, y = b.u.b != 0;
    return x == y ? R::vrEqual : (x ? R::vrGreaterThan : R::vrLessThan);
  }
  if (ta == varUnknown || tb == varUnknown) {
    // Interfaces are equal only to the same reference; nil equals Empty.
    if (ta == varUnknown && tb == varUnknown) return a.u.obj == b.u.obj ? R::vrEqual : R::vrNotEqual;
    const Variant& obj = ta == varUnknown ? a : b;
    uint16_t other = ta == varUnknown ? tb : ta;
    return other == varEmpty && obj.u.obj == nullptr ? R::vrEqual : R::vrNotEqual;
  }
  // Numbers, Empty as 0, and numeric text against numbers.
  auto numeric = [](const Variant& v, double& out) {
    if (IsNumericKind(v.vt)) {
      out = NumericValue(v);
      return true;
    }
    if (v.vt == varEmpty) {
      out = 0.0;
      return true;
    }
    if (v.vt == varString) return StringToDouble(v.StringView(), out);
    return false;
  };
  double x, y;
  // Text against a number compares by value, so '10' is greater than 9. If either side has no
  // numeric reading the result is vrNotEqual, which the ordered operators in variant_arith.cpp
  // pass to Unordered to choose between false and a cast error.
  if (numeric(a, x) && numeric(b, y)) return CompareDoubles(x, y);
  return R::vrNotEqual;
}

}  // namespace zym
