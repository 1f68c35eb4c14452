// The variant library's operators. Each rule below is chosen to match what
// a Pascal programmer expects of Variant arithmetic; the table test in
// tests/unit/util/variant_arith_test.cpp pins every one of them.
#include "zym/util/variant_arith.h"

#include "zym/util/celldata.h"
#include "zym/util/floatconv.h"

namespace zym {

namespace {

const Variant& Deref(const Variant& v) {
  if (v.vt == vkRefStack) return *v.u.ref;
  if (v.vt == vkRefBlock) return v.u.blk->Cells()[v.aux];
  return v;
}

// An arithmetic operand: Integer or Float.
struct Number {
  bool isFloat;
  int64_t i;
  double d;
};

// Booleans count as -1 and 0, the value a Boolean has as a number in every
// Pascal variant library. Text becomes Integer when it is an integer
// literal, so '3' + 4 is the Integer 7 rather than the Float 7.0; other
// numeric text becomes Float. Anything else (text that is no number, an
// interface) raises the variant cast error of VarToDouble.
Number ToNumber(const Variant& v) {
  switch (v.vt) {
    case varEmpty: return {false, 0, 0.0};
    case varInt64: return {false, v.u.i, 0.0};
    case varDouble: return {true, 0, v.u.d};
    case varBoolean: return {false, v.u.b ? -1 : 0, 0.0};
    case varString: {
      int64_t i;
      if (TryStrToInt64(v.StringView(), i)) return {false, i, 0.0};
      break;
    }
    default: break;
  }
  return {true, 0, VarToDouble(v)};
}

double AsDouble(const Number& n) { return n.isFloat ? n.d : double(n.i); }

enum class ArithOp { kAdd, kSub, kMul };

Variant Arith(const Variant& ina, const Variant& inb, ArithOp op) {
  const Variant& a = Deref(ina);
  const Variant& b = Deref(inb);
  // Null is "unknown": any arithmetic with it is unknown too, without
  // looking at the other operand (Null + 'abc' does not raise).
  if (a.vt == varNull || b.vt == varNull) return Variant::Null();
  // Nothing combined with nothing stays nothing.
  if (a.vt == varEmpty && b.vt == varEmpty) return Variant();
  if (op == ArithOp::kAdd) {
    // Text with text (or with Empty, which is '' next to text)
    // concatenates; text with a number is arithmetic below.
    bool sa = a.vt == varString, sb = b.vt == varString;
    if ((sa && (sb || b.vt == varEmpty)) || (sb && a.vt == varEmpty)) {
      UnicodeString s = a.vt == varString ? a.AsString() : UnicodeString();
      if (sb) s.Append(b.StringView());
      return Variant::Str(std::move(s));
    }
  }
  Number x = ToNumber(a), y = ToNumber(b);
  if (!x.isFloat && !y.isFloat) {
    // Integer arithmetic wraps modulo 2^64, as the typed Integer operators do.
    uint64_t ux = uint64_t(x.i), uy = uint64_t(y.i);
    switch (op) {
      case ArithOp::kAdd: return Variant::Int(int64_t(ux + uy));
      case ArithOp::kSub: return Variant::Int(int64_t(ux - uy));
      case ArithOp::kMul: return Variant::Int(int64_t(ux * uy));
    }
  }
  double dx = AsDouble(x), dy = AsDouble(y), r = 0.0;
  switch (op) {
    case ArithOp::kAdd: r = dx + dy; break;
    case ArithOp::kSub: r = dx - dy; break;
    case ArithOp::kMul: r = dx * dy; break;
  }
  return Variant::Float(CheckedFloat(r, dx, dy));
}

bool IsNumberKind(uint16_t vt) { return vt == varInt64 || vt == varDouble; }

bool IsBooleanText(std::u16string_view s) {
  auto same = [s](std::u16string_view word) {
    if (s.size() != word.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
      if (c != word[i]) return false;
    }
    return true;
  };
  return same(u"TRUE") || same(u"FALSE");
}

enum class LogicOp { kAnd, kOr, kXor };

Variant Logic(const Variant& ina, const Variant& inb, LogicOp op) {
  const Variant& a = Deref(ina);
  const Variant& b = Deref(inb);
  if (a.vt == varEmpty && b.vt == varEmpty) return Variant();
  if (a.vt == varNull || b.vt == varNull) {
    // Three-valued logic: a known False decides an and, a known True an or;
    // otherwise the answer is unknown.
    const Variant& other = a.vt == varNull ? b : a;
    if (other.vt == varBoolean) {
      bool v = other.u.b != 0;
      if (op == LogicOp::kAnd && !v) return Variant::Bool(false);
      if (op == LogicOp::kOr && v) return Variant::Bool(true);
    }
    return Variant::Null();
  }
  // Logical when a Boolean meets a Boolean, Empty (False) or text (read as
  // a Boolean); bitwise on 64 bits when a number is involved, with True as
  // -1 so that True and 5 = 5 as in the Integer forms.
  bool logical = (a.vt == varBoolean || b.vt == varBoolean) && !IsNumberKind(a.vt) && !IsNumberKind(b.vt);
  if (logical) {
    bool x = VarToBoolean(a), y = VarToBoolean(b);
    switch (op) {
      case LogicOp::kAnd: return Variant::Bool(x && y);
      case LogicOp::kOr: return Variant::Bool(x || y);
      case LogicOp::kXor: return Variant::Bool(x != y);
    }
  }
  int64_t x = VarToInt64(a), y = VarToInt64(b);
  switch (op) {
    case LogicOp::kAnd: return Variant::Int(x & y);
    case LogicOp::kOr: return Variant::Int(x | y);
    case LogicOp::kXor: return Variant::Int(x ^ y);
  }
  return Variant();
}

// Whether an ordered comparison that VarCompareValue could not order is
// quietly false (Null, NaN) or a fault (text that is no number against a
// number, interfaces): the fault raises VarToDouble's cast error.
[[gnu::cold, gnu::noinline]] bool Unordered(const Variant& ina, const Variant& inb) {
  const Variant& a = Deref(ina);
  const Variant& b = Deref(inb);
  if (a.vt == varNull || b.vt == varNull) return false;
  VarToDouble(a);
  VarToDouble(b);
  return false;  // both numbers, so one of them is NaN
}

}  // namespace

double FloatFault(double r, double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return r;
  if (std::isnan(r)) throw EInvalidOp(UnicodeString(kInvalidFloatOp));
  throw EOverflow(UnicodeString(kFloatOverflow));
}

double DivideFault(double r, double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return r;
  if (b == 0.0) {
    if (a == 0.0) throw EInvalidOp(UnicodeString(kInvalidFloatOp));
    throw EZeroDivide(UnicodeString(kFloatZeroDivide));
  }
  throw EOverflow(UnicodeString(kFloatOverflow));
}

void RaiseIntDivByZero() { throw EDivByZero(UnicodeString(kIntDivByZero)); }

Variant VarAdd(const Variant& a, const Variant& b) { return Arith(a, b, ArithOp::kAdd); }
Variant VarSub(const Variant& a, const Variant& b) { return Arith(a, b, ArithOp::kSub); }
Variant VarMul(const Variant& a, const Variant& b) { return Arith(a, b, ArithOp::kMul); }
Variant VarAnd(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::kAnd); }
Variant VarOr(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::kOr); }
Variant VarXor(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::kXor); }

Variant VarNeg(const Variant& in) {
  const Variant& a = Deref(in);
  // Null and Empty have no sign to change.
  if (a.vt == varNull || a.vt == varEmpty) return a;
  Number n = ToNumber(a);
  if (n.isFloat) return Variant::Float(-n.d);
  return Variant::Int(int64_t(0 - uint64_t(n.i)));
}

Variant VarNot(const Variant& in) {
  const Variant& a = Deref(in);
  if (a.vt == varNull || a.vt == varEmpty) return a;
  if (a.vt == varBoolean) return Variant::Bool(a.u.b == 0);
  // Text reading "True" or "False" is a Boolean; any other operand is taken
  // as an Integer and complemented bitwise.
  if (a.vt == varString && IsBooleanText(a.StringView())) return Variant::Bool(!VarToBoolean(a));
  return Variant::Int(~VarToInt64(a));
}

bool VarEqual(const Variant& a, const Variant& b) {
  return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}
bool VarNotEqual(const Variant& a, const Variant& b) { return !VarEqual(a, b); }

bool VarLess(const Variant& a, const Variant& b) {
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrLessThan: return true;
    case TVariantRelationship::vrNotEqual: return Unordered(a, b);
    default: return false;
  }
}

bool VarLessEqual(const Variant& a, const Variant& b) {
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrLessThan:
    case TVariantRelationship::vrEqual: return true;
    case TVariantRelationship::vrNotEqual: return Unordered(a, b);
    default: return false;
  }
}

bool VarGreater(const Variant& a, const Variant& b) {
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrGreaterThan: return true;
    case TVariantRelationship::vrNotEqual: return Unordered(a, b);
    default: return false;
  }
}

bool VarGreaterEqual(const Variant& a, const Variant& b) {
  switch (VarCompareValue(a, b)) {
    case TVariantRelationship::vrGreaterThan:
    case TVariantRelationship::vrEqual: return true;
    case TVariantRelationship::vrNotEqual: return Unordered(a, b);
    default: return false;
  }
}

}  // namespace zym
