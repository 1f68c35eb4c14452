// The system operator table. The rows are registered in this order and the
// operand pairs of a row from left to right; lookup walks the same order, so
// the order decides which class an operand pair gets when several match.
//
// Operand pairs are written as letters, one pair per word: I Integer,
// F Float, B Boolean, S String, V Variant, C the meta-class type TClass.
#include <string_view>

#include "zym/exec/op_exprs.h"
#include "zym/exec/operator_registry.h"

namespace zym {

namespace {

// One table row: each pair in `pairs` is registered for `token` with the same factory, so a single
// node class may serve several operand types. The same token can head several rows, one for each
// node class.
struct TBinaryRow {
  TTokenType token;
  TBinaryFactory factory;
  std::string_view pairs;
};

// Stringing is not involved: `pairs` is the literal itself, and BinaryFactory is instantiated for
// the node class, so adding an operator to the table takes one row and no further code here.
#define ZYM_ROW(token, T, pairs) {token, BinaryFactory<T>, pairs}

// No pair stands twice under one token. Where a Variant meets a typed operand, the row decides how
// far the known type carries: in plus, minus and times, FV goes to the float node but IV to the
// Variant node; in comparisons both go to the Variant node; in or, and, xor, IV goes to the
// integer node and BV to the boolean one. Implies has a boolean node only, which also takes VV.
// The div and mod rows have no pair with a Float, while division takes every mix of Integer, Float
// and Variant in one class.
constexpr TBinaryRow kBinaryRows[] = {
    ZYM_ROW(ttPLUS, TAddIntExpr, "II"),
    ZYM_ROW(ttPLUS, TAddStrExpr, "SS SV VS"),
    ZYM_ROW(ttPLUS, TAddFloatExpr, "IF FI FF FV VF"),
    ZYM_ROW(ttPLUS, TAddVariantExpr, "IV VI VV"),
    ZYM_ROW(ttMINUS, TSubIntExpr, "II"),
    ZYM_ROW(ttMINUS, TSubFloatExpr, "IF FI FF FV VF"),
    ZYM_ROW(ttMINUS, TSubVariantExpr, "IV VI VV"),
    ZYM_ROW(ttTIMES, TMultIntExpr, "II"),
    ZYM_ROW(ttTIMES, TMultFloatExpr, "IF FI FF FV VF"),
    ZYM_ROW(ttTIMES, TMultVariantExpr, "IV VI VV"),
    ZYM_ROW(ttDIVIDE, TDivideExpr, "II IF FI FF IV FV VI VF VV"),
    ZYM_ROW(ttDIV, TDivExpr, "II IV VI VV"),
    ZYM_ROW(ttMOD, TModExpr, "II IV VI VV"),
    ZYM_ROW(ttOR, TBoolOrExpr, "BB BV VB"),
    ZYM_ROW(ttOR, TIntOrExpr, "II IV VI"),
    ZYM_ROW(ttOR, TVariantOrExpr, "VV"),
    ZYM_ROW(ttAND, TBoolAndExpr, "BB BV VB"),
    ZYM_ROW(ttAND, TIntAndExpr, "II IV VI"),
    ZYM_ROW(ttAND, TVariantAndExpr, "VV"),
    ZYM_ROW(ttXOR, TBoolXorExpr, "BB BV VB"),
    ZYM_ROW(ttXOR, TIntXorExpr, "II IV VI"),
    ZYM_ROW(ttXOR, TVariantXorExpr, "VV"),
    ZYM_ROW(ttIMPLIES, TBoolImpliesExpr, "BB VB BV VV"),
    ZYM_ROW(ttSHL, TShlExpr, "II IV VI VV"),
    ZYM_ROW(ttSHR, TShrExpr, "II IV VI VV"),
    ZYM_ROW(ttSAR, TSarExpr, "II IV VI VV"),
    ZYM_ROW(ttEQ, TRelEqualBoolExpr, "BB VB BV"),
    ZYM_ROW(ttNOTEQ, TRelNotEqualBoolExpr, "BB BV VB"),
    ZYM_ROW(ttEQ, TRelEqualIntExpr, "II"),
    ZYM_ROW(ttEQ, TRelEqualFloatExpr, "FF FI IF"),
    ZYM_ROW(ttEQ, TRelEqualStringExpr, "SS SV VS"),
    ZYM_ROW(ttEQ, TRelEqualVariantExpr, "VV FV IV VI VF"),
    ZYM_ROW(ttNOTEQ, TRelNotEqualIntExpr, "II"),
    ZYM_ROW(ttNOTEQ, TRelNotEqualFloatExpr, "FF FI IF"),
    ZYM_ROW(ttNOTEQ, TRelNotEqualStringExpr, "SS SV VS"),
    ZYM_ROW(ttNOTEQ, TRelNotEqualVariantExpr, "VV FV IV VI VF"),
    ZYM_ROW(ttLESS, TRelLessIntExpr, "II"),
    ZYM_ROW(ttLESS, TRelLessFloatExpr, "FF FI IF"),
    ZYM_ROW(ttLESS, TRelLessStringExpr, "SS SV VS"),
    ZYM_ROW(ttLESS, TRelLessVariantExpr, "VV FV IV VI VF"),
    ZYM_ROW(ttLESSEQ, TRelLessEqualIntExpr, "II"),
    ZYM_ROW(ttLESSEQ, TRelLessEqualFloatExpr, "FF FI IF"),
    ZYM_ROW(ttLESSEQ, TRelLessEqualStringExpr, "SS SV VS"),
    ZYM_ROW(ttLESSEQ, TRelLessEqualVariantExpr, "VV FV IV VI VF"),
    ZYM_ROW(ttGTR, TRelGreaterIntExpr, "II"),
    ZYM_ROW(ttGTR, TRelGreaterFloatExpr, "FF FI IF"),
    ZYM_ROW(ttGTR, TRelGreaterStringExpr, "SS SV VS"),
    ZYM_ROW(ttGTR, TRelGreaterVariantExpr, "VV FV IV VI VF"),
    ZYM_ROW(ttGTREQ, TRelGreaterEqualIntExpr, "II"),
    ZYM_ROW(ttGTREQ, TRelGreaterEqualFloatExpr, "FF FI IF"),
    ZYM_ROW(ttGTREQ, TRelGreaterEqualStringExpr, "SS SV VS"),
    ZYM_ROW(ttGTREQ, TRelGreaterEqualVariantExpr, "VV FV IV VI VF"),
    ZYM_ROW(ttEQ, TRelEqualMetaExpr, "CC"),
    ZYM_ROW(ttNOTEQ, TRelNotEqualMetaExpr, "CC"),
};

#undef ZYM_ROW

// Compound assignments: left is the target's type, right the value's.
struct TAssignRow {
  // The compound token itself, such as ttPLUS_ASSIGN, not the plain operator it contains.
  TTokenType token;
  // A pointer to a member, not a factory: the factories belong to the object handed to the
  // constructor, so this constant table can only name the slot to read from it.
  TAssignFactory TAssignFactories::*factory;
  std::string_view pairs;
};

// The order of the letters matters more here than above, since the left one is the target: IF is
// an Integer target with a Float value, FI the reverse. Only plus, minus, times and divide have
// rows, and only plus has a String one.
constexpr TAssignRow kAssignRows[] = {
    {ttPLUS_ASSIGN, &TAssignFactories::PlusAssignInt, "II"},
    {ttPLUS_ASSIGN, &TAssignFactories::PlusAssignFloat, "FF FI IF FV VF"},
    {ttPLUS_ASSIGN, &TAssignFactories::PlusAssignStr, "SS SV VS"},
    {ttPLUS_ASSIGN, &TAssignFactories::PlusAssign, "VV IV VI"},
    {ttMINUS_ASSIGN, &TAssignFactories::MinusAssignInt, "II"},
    {ttMINUS_ASSIGN, &TAssignFactories::MinusAssignFloat, "FF FI IF FV VF"},
    {ttMINUS_ASSIGN, &TAssignFactories::MinusAssign, "IV VV VI"},
    {ttTIMES_ASSIGN, &TAssignFactories::MultAssignInt, "II"},
    {ttTIMES_ASSIGN, &TAssignFactories::MultAssignFloat, "FF FI IF FV VF"},
    {ttTIMES_ASSIGN, &TAssignFactories::MultAssign, "IV VV VI"},
    {ttDIVIDE_ASSIGN, &TAssignFactories::DivideAssign, "II IF IV FF FI FV VF VV VI"},
};

// Turns one letter of a pair into the type symbol of the program being set up. The letters come
// from the two tables above, so any other letter is a slip in a row and ends in the assertion
// failure.
TTypeSymbol* TypeOf(const TSystemOperatorTypes& t, char letter) {
  switch (letter) {
    case 'I': return t.Integer;
    case 'F': return t.Float;
    case 'B': return t.Boolean;
    case 'S': return t.String;
    case 'V': return t.Variant;
    case 'C': return t.ClassRef;
    default: AssertionFailure(u"zymExprs");
  }
}

// Calls `add`(left, right) for each pair of a row's pair list.
template <class F>
void ForEachPair(const TSystemOperatorTypes& types, std::string_view pairs, F add) {
  // A pair takes two letters and one separator, hence the step of 3: "IF FI FF" has 8 characters
  // and is read at 0, 3 and 6. Pairs must therefore be parted by exactly one space. Testing i + 1
  // against the size, instead of i against size - 1, keeps an empty list from wrapping the
  // unsigned size.
  for (size_t i = 0; i + 1 < pairs.size(); i += 3) add(TypeOf(types, pairs[i]), TypeOf(types, pairs[i + 1]));
}

}  // namespace

// Registers the binary rows first and then, if factories were given, the compound assignments,
// both in table order.
TSystemOperators::TSystemOperators(const TSystemOperatorTypes& types, const TAssignFactories* assign) {
  for (const TBinaryRow& row : kBinaryRows)
    ForEachPair(types, row.pairs, [&](TTypeSymbol* l, TTypeSymbol* r) { RegisterOperator(row.token, row.factory, l, r); });
  // Without assignment factories the registry holds the binary operators alone.
  if (!assign) return;
  for (const TAssignRow& row : kAssignRows) {
    TAssignFactory factory = assign->*row.factory;
    // An empty slot skips its whole row, so its pairs stay unregistered instead of leading to a
    // null factory.
    if (!factory) continue;
    ForEachPair(types, row.pairs,
                [&](TTypeSymbol* l, TTypeSymbol* r) { RegisterAssignOperator(row.token, factory, l, r); });
  }
}

}  // namespace zym
