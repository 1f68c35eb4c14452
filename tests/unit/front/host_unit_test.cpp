// Host units as units: attaching to an engine, the unit name rule, the
// flags, dependencies, and the static (shared) table.
#include <gtest/gtest.h>

#include "zym/front/engine.h"
#include "zym/front/host_unit.h"
#include "host_unit_fixture.h"
#include "zym/symbols/unit_symbols.h"

using namespace zym;
using namespace zym::hosttest;

namespace {

// The tests attach host units to engines and follow the link from both ends, through the unit's
// Script() and its position in the engine's unit list, where -1 means absent. The rest build
// symbol tables through the THostWorld fixture, whose Failure gives the message of a failed build
// or "no failure". With static symbols on, a build fills a shared table once and returns linked
// views of it; otherwise each build fills its own table.
int32_t IndexIn(TZymScript& engine, IzymUnit* unit) { return engine.Config().UnitList().IndexOf(unit); }

TEST(HostUnitScript, AttachingAppendsOnceAndDetachingRemoves) {
  auto engine = MakeRef<TZymScript>();
  auto a = MakeRef<TzymUnit>();
  auto b = MakeRef<TzymUnit>();
  a->SetScript(engine.get());
  b->SetScript(engine.get());
  // A new engine already lists two units, so the first one attached gets index 2 and the next one
  // index 3.
  EXPECT_EQ(engine->Config().UnitList().Count(), 4);
  EXPECT_EQ(IndexIn(*engine, a.get()), 2);
  EXPECT_EQ(IndexIn(*engine, b.get()), 3);
  // Setting the same engine again changes nothing.
  a->SetScript(engine.get());
  EXPECT_EQ(IndexIn(*engine, a.get()), 2);
  a->SetScript(nullptr);
  EXPECT_EQ(a->Script(), nullptr);
  EXPECT_EQ(IndexIn(*engine, a.get()), -1);
  // Removing a unit closes the gap, so b moves from 3 to 2; an index is not a lasting handle on a
  // unit.
  EXPECT_EQ(IndexIn(*engine, b.get()), 2);
}

TEST(HostUnitScript, MovingToAnotherEngineLeavesTheFirst) {
  auto first = MakeRef<TZymScript>();
  auto second = MakeRef<TZymScript>();
  auto unit = MakeRef<TzymUnit>();
  unit->SetScript(first.get());
  // There is no detach in between: attaching to the second engine must itself take the unit out of
  // the first one's list.
  unit->SetScript(second.get());
  EXPECT_EQ(IndexIn(*first, unit.get()), -1);
  EXPECT_EQ(IndexIn(*second, unit.get()), 2);
  EXPECT_FALSE(unit->IsLinkedTo(first.get()));
}

TEST(HostUnitScript, ADestroyedEngineLeavesScriptEmpty) {
  auto unit = MakeRef<TzymUnit>();
  {
    // The inner scope makes the engine die before the unit, which must then drop its pointer to
    // the engine, or Script() would dangle.
    auto engine = MakeRef<TZymScript>();
    unit->SetScript(engine.get());
  }
  EXPECT_EQ(unit->Script(), nullptr);
  // With no engine the name is free to change.
  unit->SetUnitName(UnicodeString(u"Other"));
  EXPECT_EQ(unit->UnitName(), UnicodeString(u"Other"));
}

TEST(HostUnitScript, ADestroyedUnitLeavesTheEnginesList) {
  auto engine = MakeRef<TZymScript>();
  auto* unit = new TzymUnit(engine.get());  // owned by the engine component
  unit->SetScript(engine.get());
  ASSERT_EQ(engine->Config().UnitList().Count(), 3);
  // The engine outlives the unit here, so freeing the unit must also take it out of the list, from
  // 3 entries back to 2.
  unit->Free();
  EXPECT_EQ(engine->Config().UnitList().Count(), 2);
}

TEST(HostUnitName, ChangingItWhileAttachedIsRefusedUnlessOnlyTheCaseDiffers) {
  auto engine = MakeRef<TZymScript>();
  auto unit = MakeRef<TzymUnit>();
  unit->SetUnitName(UnicodeString(u"CustomFunctions"));
  unit->SetScript(engine.get());
  try {
    unit->SetUnitName(UnicodeString(u"Other"));
    // Reached only when the rename did not throw.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), UnicodeString(u"Can't change UnitName while property \"Script\" is assigned!"));
  }
  // A refused change leaves the old name in place.
  EXPECT_EQ(unit->UnitName(), UnicodeString(u"CustomFunctions"));
  // The names are compared without regard to case, but the new spelling is still stored.
  unit->SetUnitName(UnicodeString(u"CUSTOMFUNCTIONS"));
  EXPECT_EQ(unit->UnitName(), UnicodeString(u"CUSTOMFUNCTIONS"));
}

TEST(HostUnitName, AnEmptyNameFailsTheTableWithTheComponentsName) {
  THostWorld w;
  w.Unit->SetUnitName(UnicodeString());
  // Without a component name the message falls back on the class name; once SetName is called,
  // that name is used.
  EXPECT_EQ(w.Failure(), "Property TzymUnit.UnitName is undefined!");
  w.Unit->SetName(UnicodeString(u"HostUnit1"));
  EXPECT_EQ(w.Failure(), "Property HostUnit1.UnitName is undefined!");
}

TEST(HostUnitInterface, AnswersNameDependenciesAndNoFlags) {
  THostWorld w;
  w.Unit->Dependencies().push_back(UnicodeString(u"Other"));
  EXPECT_EQ(w.Unit->NameOfUnit(), UnicodeString(u"U"));
  ASSERT_EQ(w.Unit->RequiredUnits().size(), 1u);
  EXPECT_EQ(w.Unit->RequiredUnits()[0], UnicodeString(u"Other"));
  // Not implicitly used: with explicit unit uses a script must name it.
  EXPECT_EQ(w.Unit->UnitFlags(), TzymUnitFlags(0));
}

TEST(HostUnitDependencies, AMissingDependencyFailsAndAPresentOneIsVisible) {
  THostWorld w;
  w.Unit->Dependencies().push_back(UnicodeString(u"Shapes"));
  EXPECT_EQ(w.Failure(), "Unit \"Shapes\" referenced in unit \"U\" not found");

  // A dependency's types can be named by the unit's items.
  auto shapesTable = MakeRef<TUnitSymbolTable>(w.System.get());
  auto point = MakeRef<TRecordSymbol>(u"TPoint", nullptr);
  shapesTable->AddSymbol(point.get());
  TUnitMainSymbolList mains;
  // The dependency is looked up in this list by the unit name given here, so it must match the
  // "Shapes" added above.
  mains.Add(MakeRef<TUnitMainSymbol>(u"Shapes", shapesTable.get()).get());
  w.Unit->Synonyms().Add(UnicodeString(u"TSpot")).SetDataType(UnicodeString(u"TPoint"));
  Ref<TUnitSymbolTable> table = w.Unit->BuildUnitTable(w.System.get(), &mains, w.Ops.get());
  auto* spot = Find<TAliasSymbol>(*table, u"TSpot");
  ASSERT_TRUE(spot);
  // The alias leads to the same symbol object that the other unit's table holds, not to a copy
  // with an equal name.
  EXPECT_EQ(spot->WithoutAlias(), point.get());
}

TEST(HostUnitStatic, BuildsOneSharedSealedTableAndHandsOutLinkedViews) {
  THostWorld w;
  int fills = 0;
  // Counts real fills, as opposed to builds; Table() is set while this handler runs.
  w.Unit->SetOnAfterInitUnitTable([&](TzymUnit& u) {
    ++fills;
    EXPECT_NE(u.Table(), nullptr);
  });
  w.Unit->AddConstant(UnicodeString(u"Answer"), UnicodeString(u"Integer"), Variant::Int(42));

  // Without static symbols every build fills a fresh table.
  Ref<TUnitSymbolTable> a = w.Build();
  Ref<TUnitSymbolTable> b = w.Build();
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(fills, 2);
  EXPECT_EQ(w.Unit->SharedTable(), nullptr);
  EXPECT_EQ(w.Unit->Table(), nullptr);  // only set while filling

  w.Unit->SetStaticSymbols(true);
  Ref<TUnitSymbolTable> c = w.Build();
  Ref<TUnitSymbolTable> d = w.Build();
  // Two fills came from the separate tables above, so the two static builds added just one.
  EXPECT_EQ(fills, 3);
  TStaticSymbolTable* shared = w.Unit->SharedTable();
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->Sealed());
  for (TUnitSymbolTable* view : {c.get(), d.get()}) {
    // The cast below does no check of its own, so a table of another class must end the test here.
    ASSERT_TRUE(view->Class().InheritsFrom(TLinkedSymbolTable::StaticClass()));
    EXPECT_EQ(static_cast<TLinkedSymbolTable*>(view)->StaticTable(), shared);
    EXPECT_TRUE(view->LookupHere(u"Answer"));
  }
  // Dropping the shared table leaves the views working.
  w.Unit->SetStaticSymbols(false);
  EXPECT_EQ(w.Unit->SharedTable(), nullptr);
  // The unit has let go of the shared table, so the view must keep it alive by itself.
  EXPECT_TRUE(c->LookupHere(u"Answer"));
}

TEST(HostUnitStatic, AFailedFillLeavesNoSharedTable) {
  THostWorld w;
  w.Unit->SetStaticSymbols(true);
  w.Unit->AddConstant(UnicodeString(u"Bad"), UnicodeString(u"Nope"), Variant::Int(1));
  EXPECT_EQ(w.Failure(), "TzymUnit: \"U\" -- TzymConstant: \"Bad\" -- DataType \"Nope\" not found");
  // A partly filled table must not be kept, or the next build would hand it out.
  EXPECT_EQ(w.Unit->SharedTable(), nullptr);
  // Item 0 is the constant "Bad". Correcting its type is enough for the same unit to build, so a
  // failure is not remembered.
  w.Unit->Constants()[0].SetDataType(UnicodeString(u"Integer"));
  EXPECT_EQ(w.Failure(), "no failure");
  EXPECT_NE(w.Unit->SharedTable(), nullptr);
}

}  // namespace
