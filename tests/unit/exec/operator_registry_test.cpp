// The operator registry: registration order of the system table, lookup
// through type equality, compound assignments and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/exec/operator_registry.h"
#include "op_test_nodes.h"

using namespace zym;
using namespace zym::testing;

namespace {

// A world with the meta-class type and the system registry over it.
struct TRegistryWorld : TTestWorld {
  Ref<TTypeSymbol> ClassRef = MakeRef<TTypeSymbol>(u"TClass", nullptr);
  // The result holds plain pointers into this world, so a test declares the world before its
  // registry and the registry is destroyed first.
  TSystemOperatorTypes Types() {
    return {Integer.get(), Float.get(), Boolean.get(), String.get(), VariantType.get(), ClassRef.get()};
  }
  // Pair letters as in the system table: I F B S V C.
  TTypeSymbol* T(char c) {
    // Any letter not listed falls through to the meta-class type, so C needs no case of its own.
    switch (c) {
      case 'I': return Integer.get();
      case 'F': return Float.get();
      case 'B': return Boolean.get();
      case 'S': return String.get();
      case 'V': return VariantType.get();
      default: return ClassRef.get();
    }
  }
};

// Class name of the node a registered symbol builds, and its operand pair.
std::string Describe(TRegistryWorld& w, const TRegisteredOperator& r) {
  // The operands are integer constants whatever the row's types are. That is enough because the
  // node is built only to read its class name and is not evaluated.
  Ref<TBinaryOpExpr> n = r.Symbol->BinaryNodeClass()(*w.Prog, IntC(w, 1), IntC(w, 1));
  std::string pair;
  // Left type first, then right: a row for Integer and Float gives "IF". Types are compared by
  // pointer, and one outside the six would add no letter.
  for (TTypeSymbol* t : {r.LeftType, r.RightType})
    for (char c : std::string("IFBSVC"))
      if (w.T(c) == t) pair += c;
  return Utf16ToUtf8(n->ClassName()) + " " + pair;
}

// The rows keep the order of registration, so comparing two listings also compares the order.
std::vector<std::string> Listing(TRegistryWorld& w, const TOperators& ops, TTokenType token) {
  std::vector<std::string> out;
  for (const TRegisteredOperator& r : ops.Registered(token)) out.push_back(Describe(w, r));
  return out;
}

// The order matters as much as the content, because a lookup that stops at its first match takes
// the earliest row that fits.
TEST(OperatorRegistry, SystemTableOrder) {
  TRegistryWorld w;
  auto ops = MakeRef<TSystemOperators>(w.Types());
  using L = std::vector<std::string>;
  // TAddIntExpr has the single pair II, a string operand with a Variant gives a string sum, and
  // the Variant rows close the list.
  EXPECT_EQ(Listing(w, *ops, ttPLUS),
            (L{"TAddIntExpr II", "TAddStrExpr SS", "TAddStrExpr SV", "TAddStrExpr VS", "TAddFloatExpr IF",
               "TAddFloatExpr FI", "TAddFloatExpr FF", "TAddFloatExpr FV", "TAddFloatExpr VF", "TAddVariantExpr IV",
               "TAddVariantExpr VI", "TAddVariantExpr VV"}));
  // The Boolean rows come first, and = and <> list their mixed pairs in
  // different orders.
  EXPECT_EQ(Listing(w, *ops, ttEQ),
            (L{"TRelEqualBoolExpr BB", "TRelEqualBoolExpr VB", "TRelEqualBoolExpr BV", "TRelEqualIntExpr II",
               "TRelEqualFloatExpr FF", "TRelEqualFloatExpr FI", "TRelEqualFloatExpr IF", "TRelEqualStringExpr SS",
               "TRelEqualStringExpr SV", "TRelEqualStringExpr VS", "TRelEqualVariantExpr VV",
               "TRelEqualVariantExpr FV", "TRelEqualVariantExpr IV", "TRelEqualVariantExpr VI",
               "TRelEqualVariantExpr VF", "TRelEqualMetaExpr CC"}));
  EXPECT_EQ(Listing(w, *ops, ttNOTEQ).front(), "TRelNotEqualBoolExpr BB");
  // For = the second row is VB, here it is BV, so the two tables cannot be produced from one
  // shared list of pairs.
  EXPECT_EQ(Listing(w, *ops, ttNOTEQ)[1], "TRelNotEqualBoolExpr BV");
  EXPECT_EQ(Listing(w, *ops, ttNOTEQ).back(), "TRelNotEqualMetaExpr CC");
  EXPECT_EQ(Listing(w, *ops, ttIMPLIES),
            (L{"TBoolImpliesExpr BB", "TBoolImpliesExpr VB", "TBoolImpliesExpr BV", "TBoolImpliesExpr VV"}));
  EXPECT_EQ(Listing(w, *ops, ttDIVIDE),
            (L{"TDivideExpr II", "TDivideExpr IF", "TDivideExpr FI", "TDivideExpr FF", "TDivideExpr IV",
               "TDivideExpr FV", "TDivideExpr VI", "TDivideExpr VF", "TDivideExpr VV"}));
  // Boolean with Variant and Integer with Variant each have rows of their own, which leaves only
  // VV for the Variant node.
  EXPECT_EQ(Listing(w, *ops, ttOR),
            (L{"TBoolOrExpr BB", "TBoolOrExpr BV", "TBoolOrExpr VB", "TIntOrExpr II", "TIntOrExpr IV",
               "TIntOrExpr VI", "TVariantOrExpr VV"}));
  // Without assignment builders the 164 binary pairs are all there is.
  EXPECT_EQ(ops->Count(), 164);
  EXPECT_TRUE(ops->Registered(ttPLUS_ASSIGN).empty());
  for (const TRegisteredOperator& r : ops->Registered(ttLESS)) {
    EXPECT_TRUE(r.Owned);
    EXPECT_EQ(r.Symbol->Token(), ttLESS);
    // A symbol of the system table has either a binary builder or an assignment builder; this is
    // the binary side, and the next test checks the other.
    EXPECT_EQ(r.Symbol->AssignNodeClass(), nullptr);
    EXPECT_EQ(r.Symbol->Name(), u"operator <");
  }
}

// Test builders for the compound assignments: each records which one ran.
int gAssignBuilt = -1;
// Each N gives a separate function, so a builder put in the wrong slot shows up as a wrong number.
// The null result is fine because the tests ignore it.
template <int N>
Ref<TNoResultPosExpr> TestAssign(TzymProgram&, const TScriptPos&, Ref<TDataExpr>, Ref<TTypedExpr>) {
  gAssignBuilt = N;
  return nullptr;
}

TEST(OperatorRegistry, CompoundAssignmentsComeLastInTheirOrder) {
  TRegistryWorld w;
  // The numbers 0 to 10 follow the slots, and the listings below show them in front of each pair.
  TAssignFactories f;
  f.PlusAssignInt = TestAssign<0>;
  f.PlusAssignFloat = TestAssign<1>;
  f.PlusAssignStr = TestAssign<2>;
  f.PlusAssign = TestAssign<3>;
  f.MinusAssignInt = TestAssign<4>;
  f.MinusAssignFloat = TestAssign<5>;
  f.MinusAssign = TestAssign<6>;
  f.MultAssignInt = TestAssign<7>;
  f.MultAssignFloat = TestAssign<8>;
  f.MultAssign = TestAssign<9>;
  f.DivideAssign = TestAssign<10>;
  auto ops = MakeRef<TSystemOperators>(w.Types(), &f);
  // Twelve rows for += and nine each for -=, *= and /= are added to the binary ones: 164 + 12 + 27
  // = 203.
  EXPECT_EQ(ops->Count(), 203);
  auto listing = [&](TTokenType token) {
    std::string out;
    for (const TRegisteredOperator& r : ops->Registered(token)) {
      EXPECT_EQ(r.Symbol->BinaryNodeClass(), nullptr);
      // The call is made for its side effect on gAssignBuilt; null operands are allowed because
      // TestAssign does not touch them.
      r.Symbol->AssignNodeClass()(*w.Prog, NullPos, nullptr, nullptr);
      out += std::to_string(gAssignBuilt) + ":";
      for (TTypeSymbol* t : {r.LeftType, r.RightType})
        for (char c : std::string("IFBSVC"))
          if (w.T(c) == t) out += c;
      out += ' ';
    }
    return out;
  };
  // "1:FF" means that the second builder, PlusAssignFloat, serves the pair Float, Float. Rows with
  // equal numbers stand together because each builder registers its pairs in one go.
  EXPECT_EQ(listing(ttPLUS_ASSIGN), "0:II 1:FF 1:FI 1:IF 1:FV 1:VF 2:SS 2:SV 2:VS 3:VV 3:IV 3:VI ");
  EXPECT_EQ(listing(ttMINUS_ASSIGN), "4:II 5:FF 5:FI 5:IF 5:FV 5:VF 6:IV 6:VV 6:VI ");
  EXPECT_EQ(listing(ttTIMES_ASSIGN), "7:II 8:FF 8:FI 8:IF 8:FV 8:VF 9:IV 9:VV 9:VI ");
  // Division has a single builder for all nine pairs, so the number stays 10 throughout.
  EXPECT_EQ(listing(ttDIVIDE_ASSIGN), "10:II 10:IF 10:IV 10:FF 10:FI 10:FV 10:VF 10:VV 10:VI ");

  // A builder that does not exist yet leaves its row out.
  TAssignFactories some;
  // The string builder alone brings the pairs SS, SV and VS, hence three extra rows with String on
  // the left of the first.
  some.PlusAssignStr = TestAssign<2>;
  auto partial = MakeRef<TSystemOperators>(w.Types(), &some);
  EXPECT_EQ(partial->Count(), 164 + 3);
  ASSERT_EQ(partial->Registered(ttPLUS_ASSIGN).size(), 3u);
  EXPECT_EQ(partial->Registered(ttPLUS_ASSIGN)[0].LeftType, w.String.get());
}

// A registered pair also accepts types that count as equal to it, such as an alias or an
// enumeration, so those need no rows of their own.
TEST(OperatorRegistry, LookupFollowsTypeEqualityInRegistrationOrder) {
  TRegistryWorld w;
  auto ops = MakeRef<TSystemOperators>(w.Types());
  Ref<TEnumerationSymbol> colour = MakeRef<TEnumerationSymbol>(u"TColour", w.Integer.get(), enumClassic);
  // The alias of Float must reach the Float rows: TReal + Integer matches the pair FI and builds
  // TAddFloatExpr.
  Ref<TAliasSymbol> real = MakeRef<TAliasSymbol>(u"TReal", w.Float.get());
  auto first = [&](TTokenType token, TTypeSymbol* l, TTypeSymbol* r) -> std::string {
    TOperatorSymbol* found = nullptr;
    // Answering true at once ends the walk, so found is the first match in registration order, or
    // null if no row fits.
    ops->ForEachRegistered(token, l, r, [&](TOperatorSymbol* s) {
      found = s;
      return true;
    });
    if (!found) return "none";
    return Utf16ToUtf8(found->BinaryNodeClass()(*w.Prog, IntC(w, 1), IntC(w, 1))->ClassName());
  };
  struct {
    TTokenType token;
    TTypeSymbol *l, *r;
    const char* expected;
  } cases[] = {
      {ttPLUS, w.Integer.get(), w.Integer.get(), "TAddIntExpr"},
      {ttPLUS, w.Integer.get(), w.Float.get(), "TAddFloatExpr"},
      {ttPLUS, w.String.get(), w.VariantType.get(), "TAddStrExpr"},
      {ttPLUS, w.VariantType.get(), w.Integer.get(), "TAddVariantExpr"},
      {ttPLUS, colour.get(), colour.get(), "TAddIntExpr"},  // enumerations pass as Integer
      {ttPLUS, real.get(), w.Integer.get(), "TAddFloatExpr"},
      {ttPLUS, w.Boolean.get(), w.Boolean.get(), "none"},
      {ttDIVIDE, w.Integer.get(), w.Integer.get(), "TDivideExpr"},
      {ttEQ, colour.get(), w.Integer.get(), "TRelEqualIntExpr"},
      {ttEQ, w.Boolean.get(), w.VariantType.get(), "TRelEqualBoolExpr"},
      {ttEQ, w.ClassRef.get(), w.ClassRef.get(), "TRelEqualMetaExpr"},
      {ttLESS, w.Float.get(), colour.get(), "TRelLessFloatExpr"},
      {ttSAR, w.VariantType.get(), w.Integer.get(), "TSarExpr"},
      {ttIMPLIES, w.Integer.get(), w.Integer.get(), "none"},
      {ttNOT, w.Boolean.get(), w.Boolean.get(), "none"},
  };
  for (auto& c : cases)
    EXPECT_EQ(first(c.token, c.l, c.r), c.expected)
        << Utf16ToUtf8(TokenDisplayText(c.token)) << " " << Utf16ToUtf8(c.l->Name()) << ", "
        << Utf16ToUtf8(c.r->Name());

  // The symbol builds a working node of its class.
  TOperatorSymbol* plus = nullptr;
  ops->ForEachRegistered(ttPLUS, w.Integer.get(), w.Float.get(), [&](TOperatorSymbol* s) {
    plus = s;
    return true;
  });
  ASSERT_NE(plus, nullptr);
  // 1, 2.5 and their sum 3.5 have exact binary forms, so the result can be compared without a
  // tolerance.
  Ref<TBinaryOpExpr> sum = plus->BinaryNodeClass()(*w.Prog, IntC(w, 1), FloatC(w, 2.5));
  EXPECT_EQ(sum->EvaluateFloat(*w.Exec), 3.5);
  EXPECT_EQ(sum->ExprType(), w.Float.get());
}

TEST(OperatorRegistry, ScriptOperatorsAreWalkedAfterEarlierOnesAndNotOwned) {
  TRegistryWorld w;
  // This symbol stands for an operator declared in a script. It gets no node builder, and the test
  // itself holds its one reference.
  auto script = MakeRef<TOperatorSymbol>(ttPLUS, w.Integer.get(), w.Integer.get());
  // Declared outside the block so that it outlives the registry and can show which references the
  // registry gave up.
  Ref<TOperatorSymbol> kept;
  {
    auto ops = MakeRef<TSystemOperators>(w.Types());
    ops->RegisterOperator(script.get());
    EXPECT_EQ(ops->Count(), 165);
    EXPECT_FALSE(ops->Registered(ttPLUS).back().Owned);
    // Registering adds no reference, so whoever declared the symbol must keep it alive as long as
    // the registry may walk it.
    EXPECT_EQ(script->RefCount(), 1);
    std::vector<TOperatorSymbol*> seen;
    // Answering false asks for the next match, so the walk visits both symbols for the pair, the
    // built-in one first, and reports that nobody stopped it.
    bool stopped = ops->ForEachRegistered(ttPLUS, w.Integer.get(), w.Integer.get(), [&](TOperatorSymbol* s) {
      seen.push_back(s);
      return false;
    });
    EXPECT_FALSE(stopped);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], ops->Registered(ttPLUS)[0].Symbol);
    EXPECT_EQ(seen[1], script.get());
    // The walk stops at the first answer of true.
    seen.clear();
    EXPECT_TRUE(ops->ForEachRegistered(ttPLUS, w.Integer.get(), w.Integer.get(), [&](TOperatorSymbol* s) {
      seen.push_back(s);
      return true;
    }));
    EXPECT_EQ(seen.size(), 1u);
    // One reference belongs to the registry and one to kept, which makes 2; after the block only
    // the one in kept remains.
    kept = Ref<TOperatorSymbol>(ops->Registered(ttMINUS)[0].Symbol);
    EXPECT_EQ(kept->RefCount(), 2);
  }
  // The registry released what it made and left the script's symbol alone.
  EXPECT_EQ(kept->RefCount(), 1);
  EXPECT_EQ(script->RefCount(), 1);
}

}  // namespace
