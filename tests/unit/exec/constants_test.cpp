// Constant nodes, their sharing through the program's list, and the
// constant factories.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "op_test_nodes.h"

using namespace zym;
using namespace zym::testing;

namespace {

// Builds literal and typed constants through the unifying factory and compares node addresses,
// because sharing shows as two uses holding the same object. Each test makes its own world, so a
// list starts from its seeded entries and absolute counts can be checked. The helper here creates
// the program's list on first use and returns the existing one after that. Reference counts show
// who holds a node: the list, the test, or both.
TUnifiedConstList& List(TTestWorld& w) {
  if (!w.Prog->UnifiedConstants) w.Prog->UnifiedConstants = MakeRef<TUnifiedConstList>(*w.Prog);
  return *w.Prog->UnifiedConstants;
}

TEST(Constants, ListIsSeededWithTheCommonConstants) {
  TTestWorld w;
  TUnifiedConstList& list = List(w);
  // The six entries match the six rows of the table below, so an added seed needs a new row and a
  // new count here and in ManyDistinctConstantsStayShared.
  ASSERT_EQ(list.Count(), 6);
  struct {
    TConstFactory factory;
    TTypeSymbol* type;
    Variant value;
  } seeds[] = {
      {TConstStringExpr::Create, w.String.get(), Variant::Str(UnicodeString())},
      {TConstIntExpr::Create, w.Integer.get(), Variant::Int(-1)},
      {TConstIntExpr::Create, w.Integer.get(), Variant::Int(0)},
      {TConstIntExpr::Create, w.Integer.get(), Variant::Int(1)},
      {TConstIntExpr::Create, w.Integer.get(), Variant::Int(2)},
      {TConstFloatExpr::Create, w.Float.get(), Variant::Float(0.0)},
  };
  for (auto& s : seeds) {
    // Calling the factory directly bypasses the list. The probe is therefore a separate node with
    // equal contents, and Find must answer with the list's own node instead.
    Ref<TUnifiedConstExpr> probe = s.factory(*w.Prog, s.type, s.value);
    TUnifiedConstExpr* kept = list.Find(*probe);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, probe.get());
    EXPECT_EQ(UnifiedConstant(s.factory, *w.Prog, s.type, s.value).get(), kept);
  }
  // Meeting an existing constant must not add an entry, so the count is the same after six
  // lookups.
  EXPECT_EQ(list.Count(), 6);
}

TEST(Constants, EqualLiteralsAreOneNode) {
  TTestWorld w;
  Ref<TTypedExpr> a = IntC(w, 7);
  Ref<TTypedExpr> b = IntC(w, 7);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(IsExactly<TConstIntExpr>(*a));
  EXPECT_EQ(a->RefCount(), 3);  // the list and the two uses
  EXPECT_EQ(StrC(w, u"abc").get(), StrC(w, u"abc").get());
  EXPECT_EQ(FloatC(w, 2.5).get(), FloatC(w, 2.5).get());
  EXPECT_EQ(BoolC(w, true).get(), BoolC(w, true).get());
  // Null-typed construction falls back to the base type and still meets
  // the explicitly typed node.
  EXPECT_EQ(UnifiedConstant(TConstIntExpr::Create, *w.Prog, nullptr, Variant::Int(7)).get(), a.get());
}

TEST(Constants, SharingNeedsSameClassTypeKindAndValue) {
  TTestWorld w;
  // The enumeration is based on Integer, so the second pair below has the same class and the same
  // value 3 and differs in its type symbol alone.
  Ref<TEnumerationSymbol> colour = MakeRef<TEnumerationSymbol>(u"TColour", w.Integer.get(), enumClassic);
  TzymProgram& p = *w.Prog;
  struct {
    Ref<TUnifiedConstExpr> a, b;
  } distinct[] = {
      {UnifiedConstant(TConstIntExpr::Create, p, w.Integer.get(), Variant::Int(1)),
       UnifiedConstant(TConstFloatExpr::Create, p, w.Float.get(), Variant::Float(1.0))},
      {UnifiedConstant(TConstIntExpr::Create, p, w.Integer.get(), Variant::Int(3)),
       UnifiedConstant(TConstIntExpr::Create, p, colour.get(), Variant::Int(3))},
      {UnifiedConstant(TConstStringExpr::Create, p, w.String.get(), Variant::Str(UnicodeString(u"a"))),
       UnifiedConstant(TConstStringExpr::Create, p, w.String.get(), Variant::Str(UnicodeString(u"A")))},
      {UnifiedConstant(TConstFloatExpr::Create, p, w.Float.get(), Variant::Float(0.0)),
       UnifiedConstant(TConstFloatExpr::Create, p, w.Float.get(), Variant::Float(-0.0))},
      {UnifiedConstant(TUnifiedConstExpr::Create, p, w.VariantType.get(), Variant::Int(5)),
       UnifiedConstant(TUnifiedConstExpr::Create, p, w.VariantType.get(), Variant::Float(5.0))},
  };
  for (auto& d : distinct) EXPECT_NE(d.a.get(), d.b.get()) << Utf16ToUtf8(d.a->ClassName());
  // The second of each pair went into the list too.
  EXPECT_EQ(UnifiedConstant(TConstIntExpr::Create, p, colour.get(), Variant::Int(3)).get(), distinct[1].b.get());
  // 0.0 and -0.0 compare equal, so an ordinary comparison could not show a mix-up. The seeded list
  // already holds 0.0; matching by == would return that node here and lose the sign.
  EXPECT_TRUE(std::signbit(static_cast<TConstFloatExpr*>(distinct[3].b.get())->Value));
  // Variant-typed constants share by kind and value.
  EXPECT_EQ(UnifiedConstant(TUnifiedConstExpr::Create, p, w.VariantType.get(), Variant::Null()).get(),
            UnifiedConstant(TUnifiedConstExpr::Create, p, w.VariantType.get(), Variant::Null()).get());
}

TEST(Constants, NaNIsNeverShared) {
  TTestWorld w;
  double nan = std::numeric_limits<double>::quiet_NaN();
  // Read after the list has been created and seeded, so the later comparison measures nothing but
  // what the two NaN constants add.
  int32_t before = List(w).Count();
  Ref<TTypedExpr> a = FloatC(w, nan);
  Ref<TTypedExpr> b = FloatC(w, nan);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(List(w).Count(), before);
  // NaN is unequal to itself, so an equality check could not confirm the value.
  EXPECT_TRUE(std::isnan(a->EvaluateFloat(*w.Exec)));
  EXPECT_EQ(a->RefCount(), 1);  // only our use holds it
}

TEST(Constants, TypedOperationsAnswerWithoutConversionFaults) {
  TTestWorld w;
  TzymExecution& e = *w.Exec;
  Ref<TTypedExpr> t = BoolC(w, true), f = BoolC(w, false);
  EXPECT_EQ(t->EvaluateInteger(e), 1);
  EXPECT_EQ(f->EvaluateInteger(e), 0);
  EXPECT_EQ(t->EvaluateFloat(e), 1.0);
  // 2^53 + 1 is 9007199254740993, which a double cannot hold exactly. The expected value goes
  // through the same conversion, so both sides round alike.
  Ref<TTypedExpr> big = IntC(w, (int64_t(1) << 53) + 1);
  EXPECT_EQ(big->EvaluateFloat(e), double((int64_t(1) << 53) + 1));
  Variant v = IntC(w, 42)->Evaluate(e);
  EXPECT_TRUE(v.IsInt());
  EXPECT_EQ(v.AsInt(), 42);
  UnicodeString s;
  StrC(w, u"x")->EvaluateString(e, s);
  EXPECT_EQ(s, u"x");
  // A typed constant converts its value once, when it is built, and its
  // cell agrees with the typed answer.
  auto fromText = MakeRef<TConstIntExpr>(*w.Prog, nullptr, Variant::Str(UnicodeString(u"12")));
  // The text "12" was converted in the constructor: Value is the number, and the cell below holds
  // an integer rather than the original string.
  EXPECT_EQ(fromText->Value, 12);
  EXPECT_TRUE(fromText->Data[0].IsInt());
  // The null type passed to the constructor falls back to the world's Integer.
  EXPECT_EQ(fromText->ExprType(), w.Integer.get());
  EXPECT_TRUE(fromText->HasConstantValue());
}

TEST(Constants, ConstantsCannotBeAssigned) {
  TTestWorld w;
  Ref<TTypedExpr> c = IntC(w, 9);
  try {
    // The node is shared, so a write that got through would change the literal 9 for its other
    // users as well.
    c->AssignInteger(*w.Exec, 1);
    FAIL();
  } catch (const EScriptError& e) {
    // The message carries the class name of the node that refused the assignment.
    EXPECT_EQ(e.Message(), u"Cannot assign to TConstIntExpr");
  }
  EXPECT_EQ(c->EvaluateInteger(*w.Exec), 9);
}

TEST(Constants, CreateConstantPicksTheClassByType) {
  TTestWorld w;
  Ref<TEnumerationSymbol> colour = MakeRef<TEnumerationSymbol>(u"TColour", w.Integer.get(), enumClassic);
  Ref<TAliasSymbol> name = MakeRef<TAliasSymbol>(u"TName", w.String.get());
  TzymProgram& p = *w.Prog;
  struct {
    TTypeSymbol* type;
    Variant value;
    const ClassInfo* cls;
    bool shared;
  } cases[] = {
      {w.String.get(), Variant::Str(UnicodeString(u"s")), &TConstStringExpr::StaticClass(), true},
      {w.Integer.get(), Variant::Int(5), &TConstIntExpr::StaticClass(), true},
      {colour.get(), Variant::Int(1), &TConstIntExpr::StaticClass(), true},
      {w.Boolean.get(), Variant::Bool(false), &TConstBooleanExpr::StaticClass(), true},
      {w.Float.get(), Variant::Float(1.5), &TConstFloatExpr::StaticClass(), true},
      {w.VariantType.get(), Variant::Int(5), &TConstExpr::StaticClass(), false},
      {name.get(), Variant::Str(UnicodeString(u"s")), &TConstExpr::StaticClass(), false},
  };
  for (auto& c : cases) {
    // The first node stays alive while the second is made. Different addresses therefore mean two
    // nodes, and equal ones cannot come from reused memory.
    Ref<TTypedExpr> a = CreateConstant(p, c.type, c.value);
    Ref<TTypedExpr> b = CreateConstant(p, c.type, c.value);
    EXPECT_EQ(&a->Class(), c.cls) << Utf16ToUtf8(c.type->Name());
    // The requested type is kept even where the class is chosen by its base: the enumeration case
    // is a TConstIntExpr whose type is still the enumeration.
    EXPECT_EQ(a->ExprType(), c.type);
    // Compares sameness with the expected flag, so unwanted sharing fails just as missing sharing
    // does.
    EXPECT_EQ(a.get() == b.get(), c.shared) << Utf16ToUtf8(c.type->Name());
    EXPECT_EQ(VarCompareValue(a->Evaluate(*w.Exec), c.value), TVariantRelationship::vrEqual);
  }
}

TEST(Constants, CreateConstantFromDataCopiesTheCells) {
  TTestWorld w;
  TzymProgram& p = *w.Prog;
  // Empty: Null of the type.
  Ref<TTypedExpr> none = CreateConstantFromData(p, w.VariantType.get(), TData(), 0);
  EXPECT_TRUE(none->Evaluate(*w.Exec).IsNull());
  // One cell: the shared constant of the type.
  TData one(1);
  one[0] = Variant::Int(11);
  EXPECT_EQ(CreateConstantFromData(p, w.Integer.get(), one, 0).get(), IntC(w, 11).get());
  // Several: the type's cells from the index, copied.
  Ref<TStaticArraySymbol> pair = MakeRef<TStaticArraySymbol>(u"TPair", w.Integer.get(), w.Integer.get(), 0, 1);
  // The cells are 10, 11, 12, 13. The array type has bounds 0 to 1 with one cell per element, so
  // starting at index 1 it takes 11 and 12.
  TData cells(4);
  for (int32_t i = 0; i < 4; ++i) cells[i] = Variant::Int(10 + i);
  Ref<TTypedExpr> c = CreateConstantFromData(p, pair.get(), cells, 1);
  ASSERT_TRUE(IsExactly<TConstExpr>(*c));
  auto* k = static_cast<TConstExpr*>(c.get());
  ASSERT_EQ(k->Data.Length(), 2);
  // Overwrites a source cell that was already taken. If the constant shared the block, its first
  // cell would now read 99.
  cells[1] = Variant::Int(99);
  EXPECT_EQ(k->Data[0].AsInt(), 11);
  EXPECT_EQ(k->Data[1].AsInt(), 12);
  TDataPtr at = k->DataPointer(*w.Exec);
  EXPECT_EQ(at[1].AsInt(), 12);
}

// Thousands of distinct constants of mixed kinds: each one stays findable
// as the list grows, and equal values keep meeting their first node.
TEST(Constants, ManyDistinctConstantsStayShared) {
  TTestWorld w;
  constexpr int kCount = 3000;
  std::vector<Ref<TTypedExpr>> ints, floats, strings;
  for (int i = 0; i < kCount; ++i) {
    // The ranges stay clear of the seeds: integers start at 1000, floats end in .25 and no string
    // is empty. Each loop pass therefore adds exactly three entries, which gives 6 + 9000.
    ints.push_back(IntC(w, 1000 + i));
    floats.push_back(FloatC(w, i + 0.25));
    strings.push_back(StrC(w, UnicodeString::FromInt(i).c_str()));
  }
  EXPECT_EQ(List(w).Count(), 6 + 3 * kCount);
  // The second pass asks for every value again after the list has grown. ASSERT stops at the first
  // miss instead of printing thousands.
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(IntC(w, 1000 + i).get(), ints[size_t(i)].get()) << i;
    ASSERT_EQ(FloatC(w, i + 0.25).get(), floats[size_t(i)].get()) << i;
    ASSERT_EQ(StrC(w, UnicodeString::FromInt(i).c_str()).get(), strings[size_t(i)].get()) << i;
  }
  EXPECT_EQ(List(w).Count(), 6 + 3 * kCount);
  EXPECT_NE(IntC(w, 0).get(), StrC(w, u"0").get());
}

TEST(Constants, SharedNodesOutliveTheirList) {
  // Declared outside the inner block so that it outlives the world and its list.
  Ref<TTypedExpr> kept;
  {
    TTestWorld w;
    kept = IntC(w, 123);
    // One reference belongs to the list and one to this variable.
    EXPECT_EQ(kept->RefCount(), 2);
  }
  EXPECT_EQ(kept->RefCount(), 1);
  // Value is read straight from the node, because the world's execution object no longer exists
  // here.
  EXPECT_EQ(static_cast<TConstIntExpr*>(kept.get())->Value, 123);
}

}  // namespace
