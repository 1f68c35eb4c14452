// What a host unit's items generate: the order of the collections, type
// names resolved against the table and the other items in any order,
// circular references, and the symbols of each kind of item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/front/host_unit.h"
#include "zym/front/host_unit_callable.h"
#include "host_unit_fixture.h"
#include "zym/symbols/operator_symbol.h"

using namespace zym;
using namespace zym::hosttest;

namespace {

// One item named `name` in collection `order` (with a valid type where the
// kind needs one).
void AddNamed(TzymUnit& u, int order, const char16_t* name) {
  const UnicodeString n(name);
  const UnicodeString integer(u"Integer");
  // The numbers stand for positions in the generation order, not for collection counts. There is
  // no case 5, so passing it ends in the default branch.
  switch (order) {
    case 0: u.Forwards().Add(n); break;
    case 1: u.Enumerations().Add(n); break;
    case 2: u.Arrays().Add(n).SetDataType(integer); break;
    case 3: u.Records().Add(n); break;
    case 4: u.Interfaces().Add(n); break;
    case 6: u.Synonyms().Add(n).SetDataType(integer); break;
    case 7: u.Functions().Add(n); break;
    case 8: u.Variables().Add(n).SetDataType(integer); break;
    case 9: u.Constants().Add(n).SetDataType(integer); break;
    case 10: u.Instances().Add(n).SetDataType(integer); break;
    // FAIL() returns from this helper without a value, which is why AddNamed must stay void. The
    // calling test carries on after it.
    default: FAIL() << "no such collection";
  }
}

// Two items of one name in neighbouring collections: the one generated
// second meets the first's symbol, so the message names the later kind.
TEST(HostUnitOrder, CollectionsAreGeneratedInTheirFixedOrder) {
  // first and second are AddNamed numbers, and expected is the kind of item whose generation must
  // hit the name clash.
  struct TCase {
    int first, second;
    const char* expected;
  };
  // The pairs form a chain from 0 to 10, so together they fix the whole order of these kinds. In
  // {2, 3} the array takes the name "Dup" first and the record then fails, so the message names
  // TzymRecord. Were the order swapped, it would name TzymArray. The pair {4, 6} steps over the
  // number AddNamed does not handle.
  const TCase cases[] = {
      {0, 1, "TzymEnumeration"}, {1, 2, "TzymArray"},  {2, 3, "TzymRecord"},   {3, 4, "TzymInterface"},
      {4, 6, "TzymSynonym"},     {6, 7, "TzymFunction"}, {7, 8, "TzymGlobal"}, {8, 9, "TzymConstant"},
      {9, 10, "TzymInstance"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each pair needs its own world, because a "Dup" left over from an earlier pair would clash
    // first and change the message.
    THostWorld w;
    // Added later-first, so list order cannot explain the result.
    AddNamed(*w.Unit, c.second, u"Dup");
    AddNamed(*w.Unit, c.first, u"Dup");
    EXPECT_EQ(w.Failure(), std::string("TzymUnit: \"U\" -- ") + c.expected + ": \"Dup\" -- Name \"Dup\" already exists!");
  }
}

// One item of each kind goes into a single unit, and each is then looked up by the symbol class it
// should have become. Build() is called directly, so a generation fault ends the test as an
// uncaught exception.
TEST(HostUnitOrder, EveryCollectionContributesItsSymbol) {
  THostWorld w;
  TzymUnit& u = *w.Unit;
  // The forward and the class share a name on purpose: the class must complete the forward's
  // symbol instead of clashing with it. HasForwardDecl() being false afterwards shows that it did.
  u.Forwards().Add(UnicodeString(u"TLater"));
  u.Classes().Add(UnicodeString(u"TLater"));
  u.Enumerations().Add(UnicodeString(u"TColour")).Elements().Add(UnicodeString(u"clRed"));
  u.Arrays().Add(UnicodeString(u"TInts")).SetDataType(UnicodeString(u"Integer"));
  u.Records().Add(UnicodeString(u"TPair")).Members().Add(UnicodeString(u"a")).SetDataType(UnicodeString(u"Integer"));
  u.Interfaces().Add(UnicodeString(u"IThing"));
  // This class has no forward from the host. Generation adds one behind the TLater entry, hence
  // the index 1 expected at the end.
  u.Classes().Add(UnicodeString(u"TThing"));
  u.Synonyms().Add(UnicodeString(u"TCount")).SetDataType(UnicodeString(u"Integer"));
  u.AddFunction(UnicodeString(u"Add"), {{u"a", u"Integer"}, {u"b", u"Integer"}}, UnicodeString(u"Integer"), {});
  u.Variables().Add(UnicodeString(u"Level")).SetDataType(UnicodeString(u"Integer"));
  u.AddConstant(UnicodeString(u"Max"), UnicodeString(u"Integer"), Variant::Int(9));
  u.Instances().Add(UnicodeString(u"Thing")).SetDataType(UnicodeString(u"TThing"));
  // An operator item is added without a name, so it cannot be looked up in the unit's table. It is
  // checked through the operator registry that Build() passes in.
  TzymOperator& op = u.Operators().Add();
  op.SetOperator(ttPLUS);
  // TCount is a synonym of Integer while Add takes two Integers, so the operand check has to look
  // through the alias to accept Add.
  op.Params() = {UnicodeString(u"TCount"), UnicodeString(u"Integer")};
  op.SetResultType(UnicodeString(u"Integer"));
  op.SetUsesAccess(UnicodeString(u"Add"));

  Ref<TUnitSymbolTable> t = w.Build();
  EXPECT_TRUE(Find<TClassSymbol>(*t, u"TLater"));
  EXPECT_FALSE(Find<TClassSymbol>(*t, u"TLater")->HasForwardDecl());
  EXPECT_TRUE(Find<TEnumerationSymbol>(*t, u"TColour"));
  EXPECT_TRUE(Find<TElementSymbol>(*t, u"clRed"));
  EXPECT_TRUE(Find<TDynamicArraySymbol>(*t, u"TInts"));
  EXPECT_TRUE(Find<TRecordSymbol>(*t, u"TPair"));
  EXPECT_TRUE(Find<TInterfaceSymbol>(*t, u"IThing"));
  EXPECT_TRUE(Find<TClassSymbol>(*t, u"TThing"));
  EXPECT_TRUE(Find<TAliasSymbol>(*t, u"TCount"));
  EXPECT_TRUE(Find<TFuncSymbol>(*t, u"Add"));
  EXPECT_TRUE(Find<TExternalVarSymbol>(*t, u"Level"));
  EXPECT_TRUE(Find<TConstSymbol>(*t, u"Max"));
  EXPECT_TRUE(Find<TExternalVarSymbol>(*t, u"Thing"));
  // The registry belongs to the world and starts empty, so one entry means the operator was
  // registered once.
  ASSERT_EQ(w.Ops->Registered(ttPLUS).size(), 1u);
  // The class item got its forward.
  EXPECT_EQ(u.Forwards().IndexOf(u"TThing"), 1);
}

// The position of a symbol in the table shows when it was completed, which makes the on-demand
// recursion visible: TSpots needs TSpot, which needs TPoint, so they finish in the reverse order.
TEST(HostUnitResolve, ATypeOfALaterCollectionIsGeneratedOnDemand) {
  THostWorld w;
  // The array (collection 3) names a synonym (collection 7), which names a
  // record (collection 4).
  w.Unit->Arrays().Add(UnicodeString(u"TSpots")).SetDataType(UnicodeString(u"TSpot"));
  w.Unit->Synonyms().Add(UnicodeString(u"TSpot")).SetDataType(UnicodeString(u"TPoint"));
  TzymRecord& point = w.Unit->Records().Add(UnicodeString(u"TPoint"));
  point.Members().Add(UnicodeString(u"x")).SetDataType(UnicodeString(u"Integer"));
  point.Members().Add(UnicodeString(u"y")).SetDataType(UnicodeString(u"Integer"));

  Ref<TUnitSymbolTable> t = w.Build();
  // This must be an ASSERT, since the lines below index symbols 0 to 2. A count of 3 also shows
  // that no item was generated again when its own collection's turn came.
  ASSERT_EQ(t->SymbolTotal(), 3);
  // Each symbol joined the table when it was complete: innermost first.
  EXPECT_EQ(t->GetSymbol(0)->Name(), UnicodeString(u"TPoint"));
  EXPECT_EQ(t->GetSymbol(1)->Name(), UnicodeString(u"TSpot"));
  EXPECT_EQ(t->GetSymbol(2)->Name(), UnicodeString(u"TSpots"));
  auto* spots = Find<TDynamicArraySymbol>(*t, u"TSpots");
  ASSERT_TRUE(spots);
  // The array names the synonym, so the alias is stripped before comparing with the record at
  // index 0.
  EXPECT_EQ(spots->ElementType()->WithoutAlias(), t->GetSymbol(0));
  // The record holds two Integer fields of size 1 each, x and y, which gives 2.
  EXPECT_EQ(t->GetSymbol(0)->Size(), 2);
}

TEST(HostUnitResolve, NamesAreCaseInsensitiveAndTheTableWinsOverItems) {
  THostWorld w;
  // "integer" is the system's type when the array is generated, although a
  // later item (which then shadows it in the unit) has that name.
  w.Unit->Arrays().Add(UnicodeString(u"TNums")).SetDataType(UnicodeString(u"integer"));
  // Arrays are generated before synonyms, so this name is not yet in the unit's table when TNums
  // resolves its element type, and the lookup reaches the system's Integer. Looking among the
  // items first would have made TNums an array of Float.
  w.Unit->Synonyms().Add(UnicodeString(u"Integer")).SetDataType(UnicodeString(u"Float"));
  Ref<TUnitSymbolTable> t = w.Build();
  // The comparison is by symbol identity, so an alias that merely leads to a matching type would
  // not pass.
  EXPECT_EQ(Find<TDynamicArraySymbol>(*t, u"TNums")->ElementType(), w.SystemType(u"Integer"));
  EXPECT_TRUE(Find<TAliasSymbol>(*t, u"INTEGER"));
}

TEST(HostUnitResolve, CircularReferencesAreReportedWithTheItemInTheCircle) {
  // build is a plain function pointer, so the lambdas in the table must not capture anything.
  struct TCase {
    const char* name;
    void (*build)(TzymUnit&);
    const char* expected;
  };
  const TCase cases[] = {
      {"record naming itself",
       [](TzymUnit& u) {
         // The record is still being generated when its own field asks for it, so the wrapping
         // item and the item in the circle are the same.
         u.Records().Add(UnicodeString(u"R")).Members().Add(UnicodeString(u"next")).SetDataType(UnicodeString(u"R"));
       },
       "TzymUnit: \"U\" -- TzymRecord: \"R\" -- Circular reference to symbol \"TzymRecord:R\""},
      {"two records naming each other",
       [](TzymUnit& u) {
         // A starts first and its field has B generated on demand. B then asks for A, which is
         // still in progress, so the fault is raised inside B: the wrapping names B and the quoted
         // symbol is A.
         u.Records().Add(UnicodeString(u"A")).Members().Add(UnicodeString(u"b")).SetDataType(UnicodeString(u"B"));
         u.Records().Add(UnicodeString(u"B")).Members().Add(UnicodeString(u"a")).SetDataType(UnicodeString(u"A"));
       },
       "TzymUnit: \"U\" -- TzymRecord: \"B\" -- Circular reference to symbol \"TzymRecord:A\""},
      {"synonym of itself",
       [](TzymUnit& u) { u.Synonyms().Add(UnicodeString(u"S")).SetDataType(UnicodeString(u"S")); },
       "TzymUnit: \"U\" -- TzymSynonym: \"S\" -- Circular reference to symbol \"TzymSynonym:S\""},
      {"classes inheriting from each other",
       [](TzymUnit& u) {
         // An ancestor has to be complete before its descendant, so forwards do not help here as
         // they do for field types. TA asks for TB, and TB finds TA unfinished.
         u.Classes().Add(UnicodeString(u"TA")).SetAncestor(UnicodeString(u"TB"));
         u.Classes().Add(UnicodeString(u"TB")).SetAncestor(UnicodeString(u"TA"));
       },
       "TzymUnit: \"U\" -- TzymClass: \"TB\" -- Circular reference to symbol \"TzymClass:TA\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    THostWorld w;
    c.build(*w.Unit);
    EXPECT_EQ(w.Failure(), c.expected);
  }
}

TEST(HostUnitResolve, AFailureInsideAnItemGeneratedOnDemandIsReportedOnce) {
  THostWorld w;
  w.Unit->AddFunction(UnicodeString(u"F"), {{u"p", u"TBroken"}}, {});
  // Nope is neither a system type nor an item of the unit, so the synonym has nothing to resolve
  // to.
  w.Unit->Synonyms().Add(UnicodeString(u"TBroken")).SetDataType(UnicodeString(u"Nope"));
  // The synonym's own wrapping, not the function's around it.
  EXPECT_EQ(w.Failure(), "TzymUnit: \"U\" -- TzymSynonym: \"TBroken\" -- DataType \"Nope\" not found");
}

// Field types can point both ways between classes because a forward symbol is enough to refer to a
// class. TNode and TTree therefore form a loop that is legal, unlike a loop of ancestors.
TEST(HostUnitResolve, ClassesMayNameEachOtherInAnyOrder) {
  THostWorld w;
  TzymClass& node = w.Unit->Classes().Add(UnicodeString(u"TNode"));
  node.Fields().Add(UnicodeString(u"Owner")).SetDataType(UnicodeString(u"TTree"));
  TzymClass& tree = w.Unit->Classes().Add(UnicodeString(u"TTree"));
  tree.Fields().Add(UnicodeString(u"Root")).SetDataType(UnicodeString(u"TNode"));
  TzymClass& sub = w.Unit->Classes().Add(UnicodeString(u"TLeaf"));
  // TLeaf takes TNode as ancestor while TNode refers to TTree, so inheritance and mutual
  // references are exercised in one unit.
  sub.SetAncestor(UnicodeString(u"TNode"));

  // Built twice: the forwards added the first time are not added again.
  w.Build();
  // The symbols checked below come from this second table, so they also show that a unit which has
  // already been generated can be generated again.
  Ref<TUnitSymbolTable> t = w.Build();
  // One forward for each of the three classes. Without the check for existing entries the second
  // build would make it six.
  EXPECT_EQ(w.Unit->Forwards().Count(), 3);
  auto* nodeSym = Find<TClassSymbol>(*t, u"TNode");
  auto* treeSym = Find<TClassSymbol>(*t, u"TTree");
  auto* leafSym = Find<TClassSymbol>(*t, u"TLeaf");
  ASSERT_TRUE(nodeSym && treeSym && leafSym);
  // No ancestor was set on TNode, so it falls back to TObject, which the fixture registers in the
  // system table for this purpose.
  EXPECT_EQ(nodeSym->ParentClass(), w.SystemType(u"TObject"));
  EXPECT_EQ(leafSym->ParentClass(), nodeSym);
  // The leaf inherits the field of its ancestor.
  EXPECT_TRUE(leafSym->Members()->Lookup(u"Owner"));
  // LookupHere searches the class's own members, while the Lookup used for the leaf also reaches
  // the ancestor's. The field's type must be the very symbol of the finished TTree, not a separate
  // placeholder.
  EXPECT_EQ(static_cast<TFieldSymbol*>(nodeSym->Members()->LookupHere(u"Owner"))->SymType(), treeSym);
}

// The implicit flag separates forwards added by generation from those the host declared.
// Generation may drop the former when their class is gone, but must leave the latter alone.
TEST(HostUnitResolve, ARenamedClassLeavesNoForwardBehind) {
  THostWorld w;
  w.Unit->Forwards().Add(UnicodeString(u"TDeclared"));
  w.Unit->Classes().Add(UnicodeString(u"TDeclared"));
  w.Unit->Classes().Add(UnicodeString(u"TOld"));
  w.Build();
  // TDeclared already had a forward and gets no second one, so only TOld adds to the list.
  ASSERT_EQ(w.Unit->Forwards().Count(), 2);
  EXPECT_FALSE(w.Unit->Forwards()[0].IsImplicit());
  EXPECT_TRUE(w.Unit->Forwards()[1].IsImplicit());
  // The renaming leaves the implicit forward TOld without a class. If it survived the next build,
  // the unit would contain a class that is declared but never completed.
  w.Unit->Classes()[1].SetName(UnicodeString(u"TNew"));
  Ref<TUnitSymbolTable> t = w.Build();
  EXPECT_FALSE(t->LookupHere(u"TOld"));
  ASSERT_TRUE(Find<TClassSymbol>(*t, u"TNew"));
  EXPECT_FALSE(Find<TClassSymbol>(*t, u"TNew")->HasForwardDecl());
  // The count stays at 2 because the forward for TOld goes and one for TNew takes its place.
  EXPECT_EQ(w.Unit->Forwards().Count(), 2);
  EXPECT_EQ(w.Unit->Forwards().IndexOf(u"TOld"), -1);
  // A forward the host declared itself stays, class or not.
  w.Unit->Classes().Delete(0);
  w.Build();
  EXPECT_EQ(w.Unit->Forwards().IndexOf(u"TDeclared"), 0);
}

// The unnamed operator is the trap: its name is empty, just like the type name of G. A search of
// the items by name would match the two if the empty string were not excluded.
TEST(HostUnitResolve, AnEmptyTypeNameMatchesNoUnnamedItem) {
  THostWorld w;
  w.Unit->AddFunction(UnicodeString(u"Join"), {{u"a", u"Integer"}, {u"b", u"Integer"}}, UnicodeString(u"Integer"), {});
  TzymOperator& op = w.Unit->Operators().Add();
  // The operator is complete and its routine exists, so the missing type of G is the one fault in
  // the unit.
  op.Params() = {UnicodeString(u"Integer"), UnicodeString(u"Integer")};
  op.SetResultType(UnicodeString(u"Integer"));
  op.SetUsesAccess(UnicodeString(u"Join"));
  w.Unit->Variables().Add(UnicodeString(u"G"));  // no DataType
  EXPECT_EQ(w.Failure(), "TzymUnit: \"U\" -- TzymGlobal: \"G\" -- DataType \"\" not found");
  // A set flag would mean that the search for the empty type name had picked the operator and
  // begun to generate it.
  EXPECT_FALSE(op.InProgress());
}

// A classic element without a value of its own takes the previous one plus one, starting at 0, so
// kC after kB = 10 becomes 11. Flag elements take successive bits instead: 1, 2, 4.
TEST(HostUnitItems, EnumerationsNumberTheirElements) {
  THostWorld w;
  TzymEnumeration& e = w.Unit->Enumerations().Add(UnicodeString(u"TKind"));
  e.Elements().Add(UnicodeString(u"kA"));
  e.Elements().Add(UnicodeString(u"kB")).SetUserDefValue(10);
  e.Elements().Add(UnicodeString(u"kC"));
  TzymEnumeration& f = w.Unit->Enumerations().Add(UnicodeString(u"TFlags"));
  f.SetStyle(esFlags);
  for (const char16_t* n : {u"fA", u"fB", u"fC"}) f.Elements().Add(UnicodeString(n));
  Ref<TUnitSymbolTable> t = w.Build();
  // Elements are read from the type's own table, because flag elements are not entered in the
  // unit's table and could not be found there.
  auto value = [&](TEnumerationSymbol* type, const char16_t* name) {
    return static_cast<TElementSymbol*>(type->Elements()->LookupHere(name))->Value();
  };
  auto* kind = Find<TEnumerationSymbol>(*t, u"TKind");
  EXPECT_EQ(value(kind, u"kA"), 0);
  EXPECT_EQ(value(kind, u"kB"), 10);
  EXPECT_EQ(value(kind, u"kC"), 11);
  auto* flags = Find<TEnumerationSymbol>(*t, u"TFlags");
  EXPECT_EQ(flags->Style(), enumFlags);
  EXPECT_EQ(value(flags, u"fA"), 1);
  EXPECT_EQ(value(flags, u"fB"), 2);
  EXPECT_EQ(value(flags, u"fC"), 4);
  // Classic elements are also named without their type; flags are not.
  EXPECT_TRUE(Find<TElementSymbol>(*t, u"kB"));
  EXPECT_FALSE(t->LookupHere(u"fB"));
}

// The defaults are a low bound of 0 and a high bound of -1, and leaving both alone gives a dynamic
// array. Otherwise the size is high - low + 1, as in 3 - 1 + 1 = 3.
TEST(HostUnitItems, ArraysAreStaticExactlyWhenABoundLeavesItsDefault) {
  struct TCase {
    int32_t low, high;
    bool isStatic;
    int32_t size;
  };
  // {0, 0} moves just the high bound and {-1, -1} just the low one, and either is enough to make
  // the array static. The first case shows that a dynamic array has size 1.
  for (const TCase& c : {TCase{0, -1, false, 1}, TCase{0, 0, true, 1}, TCase{1, 3, true, 3}, TCase{-1, -1, true, 1}}) {
    SCOPED_TRACE(c.low);
    THostWorld w;
    TzymArray& a = w.Unit->Arrays().Add(UnicodeString(u"TA"));
    a.SetDataType(UnicodeString(u"Float"));
    a.SetLowBound(c.low);
    a.SetHighBound(c.high);
    Ref<TUnitSymbolTable> t = w.Build();
    TSymbol* sym = t->LookupHere(u"TA");
    ASSERT_TRUE(sym);
    EXPECT_EQ(sym->IsOfClass(TStaticArraySymbol::StaticClass()), c.isStatic);
    EXPECT_EQ(sym->Size(), c.size);
    // The index type is Integer for both kinds of array, so the cast goes to their common base
    // class.
    EXPECT_EQ(static_cast<TArraySymbol*>(sym)->IndexType(), w.SystemType(u"Integer"));
  }
}

// The parameters cover the ways of passing: plain, var, and var without write access, which
// becomes a const parameter.
TEST(HostUnitItems, FunctionsCarryParametersResultDeprecationAndTheirCallable) {
  THostWorld w;
  TzymFunction& f = w.Unit->AddFunction(UnicodeString(u"Area"), {{u"w", u"Integer"}, {u"h", u"Float"}},
                                        UnicodeString(u"Float"), [](TProgramInfo&) {});
  f.SetDeprecated(UnicodeString(u"use Size"));
  TzymParameter& v = f.Parameters().Add(UnicodeString(u"out"));
  v.SetDataType(UnicodeString(u"String"));
  v.SetIsVarParam(true);
  TzymParameter& c = f.Parameters().Add(UnicodeString(u"tag"));
  c.SetDataType(UnicodeString(u"String"));
  c.SetIsVarParam(true);
  // IsVarParam and IsWritable are read together. Clearing the second turns what would be a
  // TVarParamSymbol into a TConstParamSymbol.
  c.SetIsWritable(false);
  TSymbol* initSym = nullptr;
  // The callback writes to a local by reference, so the build has to run while initSym is in
  // scope.
  f.SetOnInitSymbol([&](TSymbol& s) { initSym = &s; });

  Ref<TUnitSymbolTable> t = w.Build();
  auto* sym = Find<TFuncSymbol>(*t, u"Area");
  ASSERT_TRUE(sym);
  EXPECT_EQ(initSym, sym);
  EXPECT_EQ(sym->Kind(), rkFunction);
  EXPECT_EQ(sym->SymType(), w.SystemType(u"Float"));
  EXPECT_EQ(sym->DeprecationText(), UnicodeString(u"use Size"));
  // Two parameters come from AddFunction and two were added later. The order is kept, which the
  // indexed checks below rely on.
  ASSERT_EQ(sym->ParamTotal(), 4);
  EXPECT_TRUE(IsExactly<TParamSymbol>(*sym->Param(0)));
  EXPECT_EQ(sym->Param(1)->SymType(), w.SystemType(u"Float"));
  EXPECT_TRUE(IsExactly<TVarParamSymbol>(*sym->Param(2)));
  EXPECT_TRUE(IsExactly<TConstParamSymbol>(*sym->Param(3)));
  // The symbol points at the callable inside the item and not at a copy, so the item has to stay
  // alive as long as the symbol may be executed.
  EXPECT_EQ(sym->Executable(), &f.Callable());
  // The routine's scope sees the unit's table.
  EXPECT_GE(sym->Params()->IndexOfParent(t.get()), 0);
}

// A default for an enumeration parameter may be given as an element name, a number or numeric
// text, and each ends up as an ordinal.
TEST(HostUnitItems, DefaultsOfEnumerationParametersAreElementOrdinals) {
  THostWorld w;
  TzymEnumeration& e = w.Unit->Enumerations().Add(UnicodeString(u"TMode"));
  e.Elements().Add(UnicodeString(u"mFast"));
  e.Elements().Add(UnicodeString(u"mSlow")).SetUserDefValue(7);
  TzymFunction& f = w.Unit->AddFunction(UnicodeString(u"Go"), {}, {});
  struct TCase {
    const char16_t* name;
    Variant value;
    int64_t expected;
  };
  // "MSLOW" matches mSlow regardless of case and gives its value 7, not its position 1. The number
  // 3 belongs to no element and is still taken as it is. "5" names no element and is read as a
  // number.
  const TCase cases[] = {{u"byName", Variant::Str(u"MSLOW"), 7}, {u"byNumber", Variant::Int(3), 3},
                         {u"byText", Variant::Str(u"5"), 5}};
  // The parameters are added in table order, so that Param(i) can be compared with cases[i] below.
  for (const TCase& c : cases) {
    TzymParameter& p = f.Parameters().Add(UnicodeString(c.name));
    p.SetDataType(UnicodeString(u"TMode"));
    p.SetDefaultValue(c.value);
  }
  Ref<TUnitSymbolTable> t = w.Build();
  auto* go = Find<TFuncSymbol>(*t, u"Go");
  for (int32_t i = 0; i < 3; ++i) {
    auto* p = go->Param(i);
    ASSERT_TRUE(p->IsOfClass(TParamSymbolWithDefaultValue::StaticClass()));
    EXPECT_EQ(static_cast<TParamSymbolWithDefaultValue*>(p)->DefaultValue()[0].ToInt64(), cases[i].expected);
  }
}

// The value is converted to the declared type whatever the host passed in: the text "12" becomes
// the integer 12, and the integer 3 becomes the text "3".
TEST(HostUnitItems, ConstantsTakeTheirTypesRepresentation) {
  THostWorld w;
  w.Unit->AddConstant(UnicodeString(u"N"), UnicodeString(u"Integer"), Variant::Str(u"12"));
  w.Unit->AddConstant(UnicodeString(u"S"), UnicodeString(u"String"), Variant::Int(3));
  Ref<TUnitSymbolTable> t = w.Build();
  EXPECT_TRUE(Find<TConstSymbol>(*t, u"N")->Data()[0].IsInt());
  EXPECT_EQ(Find<TConstSymbol>(*t, u"N")->Data()[0].AsInt(), 12);
  EXPECT_EQ(Find<TConstSymbol>(*t, u"S")->Data()[0].ToString(), UnicodeString(u"3"));
}

// The members refer to each other by name, so the checks compare symbol addresses to prove that
// each name was resolved to the member of the same class.
TEST(HostUnitItems, ClassMembersAreGenerated) {
  THostWorld w;
  TzymClass& c = w.Unit->Classes().Add(UnicodeString(u"TShape"));
  c.SetIsAbstract(true);
  c.Fields().Add(UnicodeString(u"FWidth")).SetDataType(UnicodeString(u"Integer"));
  TzymClassConstant& k = c.Constants().Add(UnicodeString(u"Sides"));
  k.SetDataType(UnicodeString(u"Integer"));
  k.SetValue(Variant::Int(4));
  c.Constructors().Add(UnicodeString(u"Create")).AddParameters({{u"w", u"Integer"}});
  TzymMethod& getter = c.Methods().Add(UnicodeString(u"GetArea"));
  getter.SetKind(mkFunction);
  getter.SetResultType(UnicodeString(u"Integer"));
  TzymMethod& add = c.Methods().Add(UnicodeString(u"Grow"));
  add.AddParameters({{u"by", u"Integer"}});
  TzymProperty& p = c.Properties().Add(UnicodeString(u"Width"));
  p.SetDataType(UnicodeString(u"Integer"));
  // Both accessors name the field directly, so no getter or setter method is needed for this
  // property.
  p.SetReadAccess(UnicodeString(u"FWidth"));
  p.SetWriteAccess(UnicodeString(u"FWidth"));
  // The method behind a class operator must take exactly one parameter that fits the operator's
  // DataType. Grow has the single Integer parameter "by".
  TzymClassOperator& op = c.Operators().Add();
  op.SetOperator(ttPLUS_ASSIGN);
  op.SetDataType(UnicodeString(u"Integer"));
  op.SetUsesAccess(UnicodeString(u"Grow"));

  Ref<TUnitSymbolTable> t = w.Build();
  auto* cls = Find<TClassSymbol>(*t, u"TShape");
  ASSERT_TRUE(cls);
  EXPECT_TRUE(cls->IsAbstract());
  EXPECT_TRUE(cls->Members()->LookupHere(u"FWidth")->IsOfClass(TFieldSymbol::StaticClass()));
  EXPECT_TRUE(cls->Members()->LookupHere(u"Sides")->IsOfClass(TClassConstSymbol::StaticClass()));
  auto* ctor = static_cast<TMethodSymbol*>(cls->Members()->LookupHere(u"Create"));
  // The item's kind was never set; being in the Constructors collection is what makes it a
  // constructor.
  EXPECT_EQ(ctor->Kind(), rkConstructor);
  EXPECT_EQ(ctor->Executable(), &c.Constructors()[0].Callable());
  auto* prop = static_cast<TPropertySymbol*>(cls->Members()->LookupHere(u"Width"));
  EXPECT_EQ(prop->ReadAccess(), cls->Members()->LookupHere(u"FWidth"));
  ASSERT_EQ(cls->ClassOperatorTotal(), 1);
  EXPECT_EQ(cls->ClassOperator(0)->ImplRoutine(), cls->Members()->LookupHere(u"Grow"));
}

TEST(HostUnitItems, InterfacesInheritAndDeclareTheirMethods) {
  THostWorld w;
  TzymInterface& base = w.Unit->Interfaces().Add(UnicodeString(u"IShape"));
  TzymMethod& area = base.Methods().Add(UnicodeString(u"Area"));
  // Setting a result type is enough to make the method a function, as the later check for
  // rkFunction shows without any SetKind call.
  area.SetResultType(UnicodeString(u"Float"));
  TzymInterface& sub = w.Unit->Interfaces().Add(UnicodeString(u"ISolid"));
  sub.SetAncestor(UnicodeString(u"IShape"));
  sub.Methods().Add(UnicodeString(u"Scale")).AddParameters({{u"by", u"Float"}});
  Ref<TUnitSymbolTable> t = w.Build();
  auto* shape = Find<TInterfaceSymbol>(*t, u"IShape");
  auto* solid = Find<TInterfaceSymbol>(*t, u"ISolid");
  ASSERT_TRUE(shape && solid);
  EXPECT_EQ(solid->Parent(), shape);
  auto* areaSym = static_cast<TMethodSymbol*>(shape->Members()->LookupHere(u"Area"));
  ASSERT_TRUE(areaSym);
  EXPECT_EQ(areaSym->Kind(), rkFunction);
  EXPECT_EQ(areaSym->SymType(), w.SystemType(u"Float"));
  EXPECT_TRUE(solid->Members()->Lookup(u"Area"));  // inherited
  EXPECT_EQ(static_cast<TMethodSymbol*>(solid->Members()->LookupHere(u"Scale"))->ParamTotal(), 1);

  // A separate world keeps the valid interfaces out of the failing build. Integer does exist in
  // the system table, but it is no interface and is therefore reported as not found.
  THostWorld bad;
  bad.Unit->Interfaces().Add(UnicodeString(u"IBad")).SetAncestor(UnicodeString(u"Integer"));
  EXPECT_EQ(bad.Failure(), "TzymUnit: \"U\" -- TzymInterface: \"IBad\" -- DataType \"Integer\" not found");
}

TEST(HostUnitItems, ClassFlagsIndexedAndDefaultProperties) {
  THostWorld w;
  TzymClass& list = w.Unit->Classes().Add(UnicodeString(u"TList"));
  list.SetIsSealed(true);
  TzymMethod& get = list.Methods().Add(UnicodeString(u"GetItem"));
  get.SetKind(mkFunction);
  get.SetResultType(UnicodeString(u"String"));
  get.AddParameters({{u"i", u"Integer"}});
  TzymProperty& items = list.Properties().Add(UnicodeString(u"Items"));
  items.SetDataType(UnicodeString(u"String"));
  // The lower-case spelling is deliberate: accessor names are matched to members without regard to
  // case.
  items.SetReadAccess(UnicodeString(u"getitem"));
  // The index parameter mirrors the one of GetItem, since an indexed property passes its index on
  // to the accessor.
  items.Parameters().Add(UnicodeString(u"i")).SetDataType(UnicodeString(u"Integer"));
  items.SetIsDefault(true);
  w.Unit->Classes().Add(UnicodeString(u"TTools")).SetIsStatic(true);
  Ref<TUnitSymbolTable> t = w.Build();
  auto* cls = Find<TClassSymbol>(*t, u"TList");
  EXPECT_TRUE(cls->IsSealed());
  auto* prop = static_cast<TPropertySymbol*>(cls->Members()->LookupHere(u"Items"));
  ASSERT_TRUE(prop);
  EXPECT_TRUE(prop->HasIndexParams());
  EXPECT_EQ(prop->ReadAccess(), cls->Members()->LookupHere(u"GetItem"));
  // SetIsDefault on the item has to register the property with the class, not just mark the
  // property itself.
  EXPECT_EQ(cls->DefaultProperty(), prop);
  EXPECT_TRUE(Find<TClassSymbol>(*t, u"TTools")->IsStatic());
}

// Nothing is built here. The collection accepts "A" and "a" side by side, because name clashes are
// detected when the unit is generated and not when an item is added.
TEST(HostUnitCollections, LookupIndexAndASortedViewThatKeepsDuplicates) {
  THostWorld w;
  auto& fs = w.Unit->Functions();
  for (const char16_t* n : {u"b", u"A", u"c", u"a"}) fs.Add(UnicodeString(n));
  EXPECT_EQ(fs.IndexOf(u"B"), 0);
  EXPECT_EQ(fs.IndexOf(u"a"), 1);  // first match
  EXPECT_EQ(fs.IndexOf(u"z"), -1);
  EXPECT_EQ(fs.Find(u"C"), &fs[2]);
  // The view holds pointers to the items and leaves the collection's own order untouched. Names
  // compare without case and equal ones keep the order they were added in, so the indices come out
  // as 1, 3, 0, 2.
  std::vector<TzymFunction*> sorted = fs.SortedByName();
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0], &fs[1]);
  EXPECT_EQ(sorted[1], &fs[3]);
  EXPECT_EQ(sorted[2], &fs[0]);
  EXPECT_EQ(sorted[3], &fs[2]);
  // Four items occupy indices 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(fs[4], ETightListOutOfBound);
}

}  // namespace
