// Operator nodes: the typed operator bases, every arithmetic, logical,
// string, variant, relational and shift node, the unary operators and the
// conversion nodes.
//
// Every common operand-type combination has its own final class that
// overrides the one typed operation of its result type; the base of each
// result type derives the rest from it (Evaluate builds the Variant only when
// a caller asks for one, EvaluateFloat of an Integer node is the exact double
// of its result). Children are evaluated through raw pointers in the order
// the operator fixes: "L first" unless the class says R first.
//
// Integer arithmetic wraps modulo 2^64. Float results that are not finite
// take a cold path (util/variant_arith.h) that raises the platform's float
// errors only when the operands were finite, so NaN and infinities given as
// inputs propagate quietly.
//
// Folding: the bases implement Simplify for constant operands (the caller
// replaces its reference with the answer); see constants.h for the
// compiler's entry point SimplifyTyped.
#pragma once

#include "zym/exec/constants.h"

namespace zym {

class TVarExpr;

// ---------------------------------------------------------------- binary bases

class TIntegerBinOpExpr : public TBinaryOpExpr {
  ZYM_CLASS(TIntegerBinOpExpr, TBinaryOpExpr)
 public:
  TIntegerBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  int64_t EvaluateInteger(TzymExecution& exec) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final { return Variant::Int(EvaluateInteger(exec)); }
  // Not final: a form whose Integer evaluation is in line answers this
  // without a second virtual call.
  double EvaluateFloat(TzymExecution& exec) const override { return double(EvaluateInteger(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final { out.SetInt(EvaluateInteger(exec)); }
  // Constant operands: a shared Integer constant of the value.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TFloatBinOpExpr : public TBinaryOpExpr {
  ZYM_CLASS(TFloatBinOpExpr, TBinaryOpExpr)
 public:
  TFloatBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  double EvaluateFloat(TzymExecution& exec) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final { return Variant::Float(EvaluateFloat(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final { out.SetDouble(EvaluateFloat(exec)); }
  // Constant operands: a shared Float constant. Otherwise each constant
  // Integer or Float operand becomes a shared Float constant (so integer
  // literals cost no conversion at run time) and any other operand is
  // simplified in place.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;

 protected:
  void SimplifyOperands(TzymProgram& prog, TzymExecution& exec);
};

class TStringBinOpExpr : public TBinaryOpExpr {
  ZYM_CLASS(TStringBinOpExpr, TBinaryOpExpr)
 public:
  TStringBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

// Boolean results. As numbers they are 1 and 0, the same as a Boolean
// constant, so folding never changes a value.
class TBooleanBinOpExpr : public TBinaryOpExpr {
  ZYM_CLASS(TBooleanBinOpExpr, TBinaryOpExpr)
 public:
  TBooleanBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  bool EvaluateBoolean(TzymExecution& exec) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final { return Variant::Bool(EvaluateBoolean(exec)); }
  int64_t EvaluateInteger(TzymExecution& exec) const final { return EvaluateBoolean(exec) ? 1 : 0; }
  double EvaluateFloat(TzymExecution& exec) const final { return EvaluateBoolean(exec) ? 1.0 : 0.0; }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final { out.SetBool(EvaluateBoolean(exec)); }
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TVariantBinOpExpr : public TBinaryOpExpr {
  ZYM_CLASS(TVariantBinOpExpr, TBinaryOpExpr)
 public:
  TVariantBinOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final;
  // Constant operands: a shared constant of type Variant holding the value.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

// ---------------------------------------------------------------- unary bases

class TUnaryOpIntExpr : public TUnaryOpExpr {
  ZYM_CLASS(TUnaryOpIntExpr, TUnaryOpExpr)
 public:
  TUnaryOpIntExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  int64_t EvaluateInteger(TzymExecution& exec) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final { return Variant::Int(EvaluateInteger(exec)); }
  double EvaluateFloat(TzymExecution& exec) const final { return double(EvaluateInteger(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final { out.SetInt(EvaluateInteger(exec)); }
  // A constant operand: a shared Integer constant of the node's own type.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TUnaryOpFloatExpr : public TUnaryOpExpr {
  ZYM_CLASS(TUnaryOpFloatExpr, TUnaryOpExpr)
 public:
  TUnaryOpFloatExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  double EvaluateFloat(TzymExecution& exec) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final { return Variant::Float(EvaluateFloat(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final { out.SetDouble(EvaluateFloat(exec)); }
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TUnaryOpStringExpr : public TUnaryOpExpr {
  ZYM_CLASS(TUnaryOpStringExpr, TUnaryOpExpr)
 public:
  TUnaryOpStringExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final;
};

class TUnaryOpBoolExpr : public TUnaryOpExpr {
  ZYM_CLASS(TUnaryOpBoolExpr, TUnaryOpExpr)
 public:
  TUnaryOpBoolExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  bool EvaluateBoolean(TzymExecution& exec) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final { return Variant::Bool(EvaluateBoolean(exec)); }
  int64_t EvaluateInteger(TzymExecution& exec) const final { return EvaluateBoolean(exec) ? 1 : 0; }
  double EvaluateFloat(TzymExecution& exec) const final { return EvaluateBoolean(exec) ? 1.0 : 0.0; }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final { out.SetBool(EvaluateBoolean(exec)); }
};

class TUnaryOpVariantExpr : public TUnaryOpExpr {
  ZYM_CLASS(TUnaryOpVariantExpr, TUnaryOpExpr)
 public:
  TUnaryOpVariantExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final;
};

// ---------------------------------------------------------------- concrete classes

// A final operator class over `Base` that implements the typed operation of
// its result type (in arith_exprs.cpp, rel_exprs.cpp or
// unary_conv_exprs.cpp).
#define ZYM_INTEGER_OP(T, Base)                                            \
  class T final : public Base {                                            \
    ZYM_CLASS(T, Base)                                                     \
   public:                                                                 \
    using Base::Base;                                                      \
    int64_t EvaluateInteger(TzymExecution& exec) const override;           \
  }
#define ZYM_FLOAT_OP(T, Base)                                              \
  class T final : public Base {                                            \
    ZYM_CLASS(T, Base)                                                     \
   public:                                                                 \
    using Base::Base;                                                      \
    double EvaluateFloat(TzymExecution& exec) const override;              \
  }
#define ZYM_STRING_OP(T, Base)                                             \
  class T final : public Base {                                            \
    ZYM_CLASS(T, Base)                                                     \
   public:                                                                 \
    using Base::Base;                                                      \
    void EvaluateString(TzymExecution& exec, UnicodeString& out) const override; \
  }
#define ZYM_BOOLEAN_OP(T, Base)                                            \
  class T final : public Base {                                            \
    ZYM_CLASS(T, Base)                                                     \
   public:                                                                 \
    using Base::Base;                                                      \
    bool EvaluateBoolean(TzymExecution& exec) const override;              \
  }
#define ZYM_VARIANT_OP(T, Base)                                            \
  class T final : public Base {                                            \
    ZYM_CLASS(T, Base)                                                     \
   public:                                                                 \
    using Base::Base;                                                      \
    void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override; \
  }

// Integer arithmetic. Add, Sub: L first. Div and Mod truncate (the
// remainder takes the sign of L), evaluate R first and raise EDivByZero for
// a zero divisor; MIN div -1 wraps to MIN with remainder 0.
ZYM_INTEGER_OP(TAddIntExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TSubIntExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TDivExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TModExpr, TIntegerBinOpExpr);

// R first. x * x of one variable becomes Sqr(x).
class TMultIntExpr final : public TIntegerBinOpExpr {
  ZYM_CLASS(TMultIntExpr, TIntegerBinOpExpr)
 public:
  using TIntegerBinOpExpr::TIntegerBinOpExpr;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

// Bitwise on 64 bits, L first.
ZYM_INTEGER_OP(TIntAndExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TIntOrExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TIntXorExpr, TIntegerBinOpExpr);

// Shifts by (R mod 64). Shl and Shr (logical) evaluate R first; Sar
// (arithmetic) L first, and a count above 63 gives the sign (-1 or 0).
ZYM_INTEGER_OP(TShlExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TShrExpr, TIntegerBinOpExpr);
ZYM_INTEGER_OP(TSarExpr, TIntegerBinOpExpr);

// Float arithmetic on both EvaluateFloat results, L first; `/` is a Float
// quotient also for two Integers.
ZYM_FLOAT_OP(TAddFloatExpr, TFloatBinOpExpr);
ZYM_FLOAT_OP(TSubFloatExpr, TFloatBinOpExpr);
ZYM_FLOAT_OP(TDivideExpr, TFloatBinOpExpr);

// x * x of one variable becomes Sqr(x).
class TMultFloatExpr final : public TFloatBinOpExpr {
  ZYM_CLASS(TMultFloatExpr, TFloatBinOpExpr)
 public:
  using TFloatBinOpExpr::TFloatBinOpExpr;
  double EvaluateFloat(TzymExecution& exec) const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

// Concatenation, L first.
ZYM_STRING_OP(TAddStrExpr, TStringBinOpExpr);
// s[i]: the one-character string at the 1-based index i; an index outside
// 1..Length raises the bound errors at the node's position. The text of a
// String variable indexed by an Integer variable or a constant is read in
// place, and a character below 256 is a shared immortal string, so the
// common s[i] neither counts nor allocates.
class TStringArrayOpExpr final : public TStringBinOpExpr {
  ZYM_CLASS(TStringArrayOpExpr, TStringBinOpExpr)
 public:
  TStringArrayOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;

 private:
  const TVarExpr* var_;  // Left when read in place, else null
};

// The variant library's operators on both operands, L first.
ZYM_VARIANT_OP(TAddVariantExpr, TVariantBinOpExpr);
ZYM_VARIANT_OP(TSubVariantExpr, TVariantBinOpExpr);
ZYM_VARIANT_OP(TMultVariantExpr, TVariantBinOpExpr);
ZYM_VARIANT_OP(TVariantAndExpr, TVariantBinOpExpr);
ZYM_VARIANT_OP(TVariantOrExpr, TVariantBinOpExpr);
ZYM_VARIANT_OP(TVariantXorExpr, TVariantBinOpExpr);

// Boolean logic, L first. And, or and implies evaluate R only when L does
// not decide; xor always evaluates both.
ZYM_BOOLEAN_OP(TBoolAndExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TBoolOrExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TBoolXorExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TBoolImpliesExpr, TBooleanBinOpExpr);

// Comparisons, all L first: signed 64-bit; exact double (NaN is unordered,
// so only <> holds for it); ordinal over the UTF-16 code units; the variant
// library's comparison; Boolean equality; class references as integers.
ZYM_BOOLEAN_OP(TRelEqualIntExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelNotEqualIntExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessIntExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessEqualIntExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterIntExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterEqualIntExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelEqualFloatExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelNotEqualFloatExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessFloatExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessEqualFloatExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterFloatExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterEqualFloatExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelEqualStringExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelNotEqualStringExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessStringExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessEqualStringExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterStringExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterEqualStringExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelEqualVariantExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelNotEqualVariantExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessVariantExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelLessEqualVariantExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterVariantExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelGreaterEqualVariantExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelEqualBoolExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelNotEqualBoolExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelEqualMetaExpr, TBooleanBinOpExpr);
ZYM_BOOLEAN_OP(TRelNotEqualMetaExpr, TBooleanBinOpExpr);

// Unary arithmetic. Negation and Abs of an Integer wrap (MIN stays MIN);
// Sqr of an Integer is the wrapping product. The Variant Abs converts its
// operand to a Float first.
ZYM_INTEGER_OP(TNegIntExpr, TUnaryOpIntExpr);
ZYM_FLOAT_OP(TNegFloatExpr, TUnaryOpFloatExpr);
ZYM_VARIANT_OP(TNegVariantExpr, TUnaryOpVariantExpr);
ZYM_BOOLEAN_OP(TNotBoolExpr, TUnaryOpBoolExpr);
ZYM_INTEGER_OP(TNotIntExpr, TUnaryOpIntExpr);
ZYM_VARIANT_OP(TNotVariantExpr, TUnaryOpVariantExpr);
ZYM_INTEGER_OP(TAbsIntExpr, TUnaryOpIntExpr);
ZYM_FLOAT_OP(TAbsFloatExpr, TUnaryOpFloatExpr);
ZYM_VARIANT_OP(TAbsVariantExpr, TUnaryOpVariantExpr);
ZYM_INTEGER_OP(TSqrIntExpr, TUnaryOpIntExpr);
ZYM_FLOAT_OP(TSqrFloatExpr, TUnaryOpFloatExpr);

// Ordinals: an Integer or enumeration as itself, a Boolean as 0 or 1, a
// string's first code unit (0 when empty). TOrdExpr takes a Variant:
// integers as themselves, floats rounded half to even, strings and Booleans
// as above; any other kind raises "Ordinal expected".
ZYM_INTEGER_OP(TOrdIntExpr, TUnaryOpIntExpr);
ZYM_INTEGER_OP(TOrdBoolExpr, TUnaryOpIntExpr);
ZYM_INTEGER_OP(TOrdStrExpr, TUnaryOpIntExpr);
inline constexpr char16_t kOrdinalExpected[] = u"Ordinal expected";
// The one Ord that can fail: it keeps the position of the call for its
// error.
class TOrdExpr final : public TUnaryOpIntExpr {
  ZYM_CLASS(TOrdExpr, TUnaryOpIntExpr)
 public:
  TOrdExpr(TzymProgram& prog, Ref<TTypedExpr> operand, const TScriptPos& pos = TScriptPos())
      : TUnaryOpIntExpr(prog, std::move(operand)), Pos(pos) {}
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  TScriptPos Position() const override { return Pos; }
  TScriptPos Pos;
};

// Length of a string in UTF-16 code units.
ZYM_INTEGER_OP(TStringLengthExpr, TUnaryOpIntExpr);

// Conversions: the operand's typed operation of the target kind (a Variant,
// or an Integer to Float).
ZYM_INTEGER_OP(TConvIntegerExpr, TUnaryOpIntExpr);
ZYM_FLOAT_OP(TConvFloatExpr, TUnaryOpFloatExpr);
ZYM_STRING_OP(TConvStringExpr, TUnaryOpStringExpr);
ZYM_BOOLEAN_OP(TConvBoolExpr, TUnaryOpBoolExpr);
ZYM_VARIANT_OP(TConvVariantExpr, TUnaryOpVariantExpr);
ZYM_VARIANT_OP(TConvExternalExpr, TUnaryOpVariantExpr);

// Membership of a small enumeration as a bit test: true when the operand's
// value is within 0..31 and its bit of Mask is set.
class TBitwiseInOpExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TBitwiseInOpExpr, TUnaryOpBoolExpr)
 public:
  TBitwiseInOpExpr(TzymProgram& prog, Ref<TTypedExpr> operand, uint32_t mask);
  bool EvaluateBoolean(TzymExecution& exec) const override;
  const uint32_t Mask;
};

#undef ZYM_INTEGER_OP
#undef ZYM_FLOAT_OP
#undef ZYM_STRING_OP
#undef ZYM_BOOLEAN_OP
#undef ZYM_VARIANT_OP

// ---------------------------------------------------------------- helpers

// The factory the operator registry keeps for an operator class.
template <class T>
Ref<TBinaryOpExpr> BinaryFactory(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right) {
  return MakeRef<T>(prog, std::move(left), std::move(right));
}
template <class T>
Ref<TUnaryOpExpr> UnaryFactory(TzymProgram& prog, Ref<TTypedExpr> operand) {
  return MakeRef<T>(prog, std::move(operand));
}

// Whether `a` and `b` read one variable, so that a * b may become Sqr(a):
// the same (cached) variable node, which is neither a constant nor anything
// but a data node.
bool IsSameVariable(const TTypedExpr& a, const TTypedExpr& b);

// The negation of an Integer, Float or Variant operand (chosen in that order
// by the operand's type; other types are the expression reader's error). A
// constant operand is folded at once, whatever the folding switch says, so
// that negative literals are constants.
Ref<TTypedExpr> NewNegation(TzymProgram& prog, TzymExecution& exec, Ref<TTypedExpr> operand);

}  // namespace zym
