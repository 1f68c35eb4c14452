// Boolean-valued operators: the logic of Booleans and every comparison.
// All of them evaluate L first.
#include "zym/exec/op_exprs.h"
#include "zym/util/variant_arith.h"

namespace zym {

// ---------------------------------------------------------------- logic

bool TBoolAndExpr::EvaluateBoolean(TzymExecution& exec) const {
  // The built-in && stops at a false Left, so Right and its side effects run only when Left is
  // true. Using & here would evaluate both sides.
  return Left->EvaluateBoolean(exec) && Right->EvaluateBoolean(exec);
}

bool TBoolOrExpr::EvaluateBoolean(TzymExecution& exec) const {
  // Mirror image of the And case: a true Left settles the result and Right is skipped.
  return Left->EvaluateBoolean(exec) || Right->EvaluateBoolean(exec);
}

// Implication is false only for a true Left with a false Right. A false Left gives true at once
// without evaluating Right, so Right may rely on Left having held.
bool TBoolImpliesExpr::EvaluateBoolean(TzymExecution& exec) const {
  return !Left->EvaluateBoolean(exec) || Right->EvaluateBoolean(exec);
}

bool TBoolXorExpr::EvaluateBoolean(TzymExecution& exec) const {
  // Xor needs both values, so nothing is skipped here. The local matters because C++ does not
  // specify which operand of != is evaluated first; with both calls in one expression, Right's
  // side effects could come before Left's.
  bool l = Left->EvaluateBoolean(exec);
  return l != Right->EvaluateBoolean(exec);
}

// ---------------------------------------------------------------- comparisons

// Each comparison reads L into a local before R, which fixes the order.
#define ZYM_REL_INT(T, OP)                                  \
  bool T::EvaluateBoolean(TzymExecution& exec) const {      \
    int64_t l = Left->EvaluateInteger(exec);                \
    return l OP Right->EvaluateInteger(exec);               \
  }
// Operands are compared as signed 64-bit values, so -1 < 0 holds, and a value with the top bit set
// sorts below zero. Each line expands to one complete method body, with the operator token pasted
// in as OP.
ZYM_REL_INT(TRelEqualIntExpr, ==)
ZYM_REL_INT(TRelNotEqualIntExpr, !=)
ZYM_REL_INT(TRelLessIntExpr, <)
ZYM_REL_INT(TRelLessEqualIntExpr, <=)
ZYM_REL_INT(TRelGreaterIntExpr, >)
ZYM_REL_INT(TRelGreaterEqualIntExpr, >=)
// Class references are held as integers.
ZYM_REL_INT(TRelEqualMetaExpr, ==)
ZYM_REL_INT(TRelNotEqualMetaExpr, !=)
#undef ZYM_REL_INT

#define ZYM_REL_FLOAT(T, OP)                                \
  bool T::EvaluateBoolean(TzymExecution& exec) const {      \
    double l = Left->EvaluateFloat(exec);                   \
    return l OP Right->EvaluateFloat(exec);                 \
  }
ZYM_REL_FLOAT(TRelEqualFloatExpr, ==)
ZYM_REL_FLOAT(TRelNotEqualFloatExpr, !=)
ZYM_REL_FLOAT(TRelLessFloatExpr, <)
ZYM_REL_FLOAT(TRelLessEqualFloatExpr, <=)
ZYM_REL_FLOAT(TRelGreaterFloatExpr, >)
ZYM_REL_FLOAT(TRelGreaterEqualFloatExpr, >=)
#undef ZYM_REL_FLOAT

// Ordinal: code unit by code unit, case-sensitive, a prefix first.
#define ZYM_REL_STRING(T, TEST)                             \
  bool T::EvaluateBoolean(TzymExecution& exec) const {      \
    UnicodeString l, r;                                     \
    Left->EvaluateString(exec, l);                          \
    Right->EvaluateString(exec, r);                         \
    return TEST;                                            \
  }
ZYM_REL_STRING(TRelEqualStringExpr, l == r)
ZYM_REL_STRING(TRelNotEqualStringExpr, !(l == r))
ZYM_REL_STRING(TRelLessStringExpr, l.Compare(r) < 0)
ZYM_REL_STRING(TRelLessEqualStringExpr, l.Compare(r) <= 0)
ZYM_REL_STRING(TRelGreaterStringExpr, l.Compare(r) > 0)
ZYM_REL_STRING(TRelGreaterEqualStringExpr, l.Compare(r) >= 0)
#undef ZYM_REL_STRING

#define ZYM_REL_VARIANT(T, FN)                              \
  bool T::EvaluateBoolean(TzymExecution& exec) const {      \
    Variant l, r;                                           \
    Left->EvaluateIntoVariant(exec, l);                     \
    Right->EvaluateIntoVariant(exec, r);                    \
    return FN(l, r);                                        \
  }
ZYM_REL_VARIANT(TRelEqualVariantExpr, VarEqual)
ZYM_REL_VARIANT(TRelNotEqualVariantExpr, VarNotEqual)
ZYM_REL_VARIANT(TRelLessVariantExpr, VarLess)
ZYM_REL_VARIANT(TRelLessEqualVariantExpr, VarLessEqual)
ZYM_REL_VARIANT(TRelGreaterVariantExpr, VarGreater)
ZYM_REL_VARIANT(TRelGreaterEqualVariantExpr, VarGreaterEqual)
#undef ZYM_REL_VARIANT

bool TRelEqualBoolExpr::EvaluateBoolean(TzymExecution& exec) const {
  // Both sides arrive as C++ bool, so two true operands match whatever non-zero form they had
  // before conversion. Unlike And and Or, Right is evaluated whatever Left gives.
  bool l = Left->EvaluateBoolean(exec);
  return l == Right->EvaluateBoolean(exec);
}

bool TRelNotEqualBoolExpr::EvaluateBoolean(TzymExecution& exec) const {
  bool l = Left->EvaluateBoolean(exec);
  // Same truth table as Xor: true and false give true, true and true give false. Keep Left in its
  // local if this is rewritten, or the evaluation order is lost.
  return l != Right->EvaluateBoolean(exec);
}

}  // namespace zym
