// The engine object: its unit list, attaching and detaching units, units
// that leave the list when destroyed, and the engine's own unit "Default".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/internal_unit.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"

using namespace zym;

namespace {

// Gives the otherwise empty unit a name the tests can recognise in a list. It is a component, so
// it can take an owner and be linked to engines; with the default null owner the test itself must
// free or adopt it.
class TNamedUnit : public TzymEmptyUnit {
 public:
  explicit TNamedUnit(const char16_t* name, TzymComponent* owner = nullptr) : TzymEmptyUnit(owner) {
    SetUnitName(UnicodeString(name));
  }
};

// A unit that is no component: counted only.
class TPlainUnit final : public IzymUnit {
 public:
  UnicodeString NameOfUnit() override { return UnicodeString(u"Plain"); }
  // An empty reference is enough here, because the test using this unit only lists it and never
  // builds its table.
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable*, TUnitMainSymbolList*, TOperators*) override {
    return {};
  }
  std::vector<UnicodeString> RequiredUnits() override { return {}; }
  TzymUnitFlags UnitFlags() override { return 0; }
};

// Joins the names in list order, so one string comparison checks order, missing entries and
// duplicates together. An empty list gives an empty string.
std::string Names(const TIzymUnitList& units) {
  std::string s;
  for (IzymUnit* u : units) {
    if (!s.empty()) s += ",";
    s += u->NameOfUnit().ToUtf8();
  }
  return s;
}

TEST(Engine, AFreshEngineListsTheInternalUnitThenItsOwnUnit) {
  auto engine = MakeRef<TZymScript>();
  const TIzymUnitList& units = engine->Config().UnitList();
  ASSERT_EQ(units.Count(), 2);
  // The list holds IzymUnit pointers, so the object is converted to that base before the addresses
  // are compared.
  EXPECT_EQ(units[0], static_cast<IzymUnit*>(&InternalUnit()));
  EXPECT_EQ(units[1], static_cast<IzymUnit*>(engine.get()));
  EXPECT_EQ(Names(units), "Internal,Default");
  EXPECT_EQ(engine->UnitName(), UnicodeString(u"Default"));
  EXPECT_EQ(engine->Config().Engine(), engine.get());
  EXPECT_EQ(engine->UnitFlags(), TzymUnitFlags(ufImplicitUse));
  EXPECT_TRUE(engine->RequiredUnits().empty());
  EXPECT_EQ(engine->Extensions().Count(), 0);
}

TEST(Engine, VersionIsFixedAndEventsLiveInTheConfiguration) {
  auto engine = MakeRef<TZymScript>();
  EXPECT_EQ(engine->Version(), UnicodeString(u"2.3"));
  // The setter accepts the call but must leave the version alone: after writing 9.9 the getter
  // still answers 2.3.
  engine->SetVersion(UnicodeString(u"9.9"));
  EXPECT_EQ(engine->Version(), UnicodeString(u"2.3"));

  int included = 0;
  // Set through the engine and fetched below from the configuration, which shows that both reach
  // the same handler. The lambda captures a local by reference, so it may only run within this
  // test.
  engine->SetOnInclude([&](const UnicodeString&, UnicodeString& text) {
    ++included;
    text = UnicodeString(u"x");
  });
  ASSERT_TRUE(engine->Config().OnInclude());
  UnicodeString text;
  engine->Config().OnInclude()(UnicodeString(u"f.inc"), text);
  EXPECT_EQ(included, 1);
  EXPECT_EQ(text, UnicodeString(u"x"));
  // The opposite direction: set on the configuration, then seen through the engine. The resource
  // event was never set, so it must still test as empty.
  engine->Config().SetOnNeedUnit([](const UnicodeString&, UnicodeString&) { return Ref<IzymUnit>(); });
  EXPECT_TRUE(engine->OnNeedUnit());
  EXPECT_FALSE(engine->OnResource());
}

TEST(Engine, WritingConfigCopiesIntoTheOwnedConfiguration) {
  auto engine = MakeRef<TZymScript>();
  TzymConfiguration& owned = engine->Config();
  TzymConfiguration other;
  other.SetMaxDataSize(64);
  other.SetMaxRecursionDepth(5);
  // Only part of the source is taken over: the data size 64 arrives, while the recursion depth 5
  // does not and the owned value stays 1024. The engine's unit list must survive the copy too.
  engine->SetConfig(other);
  // The configuration object is written in place, not replaced, so references taken before the
  // call stay valid.
  EXPECT_EQ(&engine->Config(), &owned);
  EXPECT_EQ(owned.MaxDataSize(), 64);
  EXPECT_EQ(owned.MaxRecursionDepth(), 1024);
  EXPECT_EQ(Names(owned.UnitList()), "Internal,Default");
}

TEST(Engine, AttachAndDetachKeepEachUnitListedOnceAtTheEnd) {
  // One call on the engine. Index 0 is unit A, 1 is B and 2 is the plain unit; expectFound is read
  // only for detach steps.
  struct Step {
    enum Kind { attach, detach } kind;
    int unit;  // index into the units below; -1 = nil
    bool expectFound;  // for detach
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string expect;
  };
  // Attaching removes an existing entry before appending. Attaching A, B and A again therefore
  // goes from "A" to "A,B" to "B,A" behind the two built-in units, and attaching nil adds nothing.
  const Case cases[] = {
      {"attach once", {{Step::attach, 0, false}}, "Internal,Default,A"},
      {"attach twice: listed once", {{Step::attach, 0, false}, {Step::attach, 0, false}}, "Internal,Default,A"},
      {"re-attaching moves to the end",
       {{Step::attach, 0, false}, {Step::attach, 1, false}, {Step::attach, 0, false}},
       "Internal,Default,B,A"},
      {"nil is only removed", {{Step::attach, 0, false}, {Step::attach, -1, false}}, "Internal,Default,A"},
      {"detach a listed unit", {{Step::attach, 0, false}, {Step::detach, 0, true}}, "Internal,Default"},
      {"detach an unlisted unit", {{Step::detach, 1, false}}, "Internal,Default"},
      {"detach nil", {{Step::detach, -1, false}}, "Internal,Default"},
      {"a unit that is no component", {{Step::attach, 2, false}}, "Internal,Default,Plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh engine and fresh units, so no list entry carries over from the case
    // before.
    auto engine = MakeRef<TZymScript>();
    auto a = Ref<TNamedUnit>::Adopt(new TNamedUnit(u"A"));
    auto b = Ref<TNamedUnit>::Adopt(new TNamedUnit(u"B"));
    auto plain = MakeRef<TPlainUnit>();
    IzymUnit* units[] = {a.get(), b.get(), plain.get()};
    for (const Step& s : c.steps) {
      IzymUnit* u = s.unit < 0 ? nullptr : units[s.unit];
      if (s.kind == Step::attach)
        engine->AttachUnit(u);
      else
        EXPECT_EQ(engine->DetachUnit(u), s.expectFound);
    }
    EXPECT_EQ(Names(engine->Config().UnitList()), c.expect);
  }
}

TEST(Engine, ADestroyedUnitLeavesTheList) {
  auto engine = MakeRef<TZymScript>();
  auto* a = new TNamedUnit(u"A");
  auto* b = new TNamedUnit(u"B");
  engine->AttachUnit(a);
  engine->AttachUnit(b);
  // The engine must drop its entry during this call, as the list would otherwise keep a pointer to
  // a dead unit. B has to keep its place.
  a->Free();
  EXPECT_EQ(Names(engine->Config().UnitList()), "Internal,Default,B");

  // A detached unit stays linked: destroying it later is harmless.
  EXPECT_TRUE(engine->DetachUnit(b));
  b->Free();
  EXPECT_EQ(Names(engine->Config().UnitList()), "Internal,Default");

  // A unit listed by two engines leaves both.
  auto other = MakeRef<TZymScript>();
  // One unit can be linked to several engines at once, and its end has to reach each of them, not
  // just the first or last one attached.
  auto* shared = new TNamedUnit(u"S");
  engine->AttachUnit(shared);
  other->AttachUnit(shared);
  shared->Free();
  EXPECT_EQ(Names(engine->Config().UnitList()), "Internal,Default");
  EXPECT_EQ(Names(other->Config().UnitList()), "Internal,Default");
}

// Counts the ends it is told of.
class TWatcher : public TzymComponent {
 public:
  int told = 0;

 protected:
  // The comparison adds 1 for a removal and 0 for any other operation, so told counts ends only.
  void Notification(TzymComponent*, TzymOperation op) noexcept override { told += op == opRemove; }
};

TEST(Engine, AUnitOwnedByTheEngineGoesWithIt) {
  TWatcher watcher;
  // A raw pointer is used so that the test decides when the engine ends, while the watcher is
  // still alive to be told.
  auto* engine = new TZymScript();
  auto* owned = new TNamedUnit(u"Owned", engine);
  engine->AttachUnit(owned);
  // Links the watcher to the unit, which is how the unit's end becomes visible without touching
  // the unit after it is gone.
  watcher.FreeNotification(owned);
  EXPECT_EQ(engine->ComponentCount(), 1);
  // Frees the owned unit as well, so the test must not free it again. The watcher hears of it
  // exactly once and its link is dropped.
  engine->Free();
  EXPECT_EQ(watcher.told, 1);
  EXPECT_EQ(watcher.LinkCount(), 0);
}

TEST(Engine, AUnitThatOutlivesItsEngineIsUnlinked) {
  auto unit = Ref<TNamedUnit>::Adopt(new TNamedUnit(u"A"));
  {
    // The inner block ends the engine first while the unit lives on. A link left behind would make
    // the unit refer to a destroyed engine.
    auto engine = MakeRef<TZymScript>();
    engine->AttachUnit(unit.get());
    EXPECT_TRUE(unit->IsLinkedTo(engine.get()));
  }
  EXPECT_EQ(unit->LinkCount(), 0);
}

// ---------------------------------------------------------------- the engine's unit table

struct TSystemWithVariant {
  Ref<TSystemSymbolTable> System = MakeRef<TSystemSymbolTable>();
  TSystemWithVariant() {
    auto variant = MakeRef<TBaseVariantSymbol>();
    // The same symbol is entered in the table and set as TypVariant, so both ways of reaching the
    // variant type give one object.
    System->AddSymbol(variant.get());
    System->TypVariant = variant.get();
  }
};

TEST(Engine, ItsUnitTableHoldsTheResultTypesRoutinesOverTheSystemTable) {
  TSystemWithVariant sys;
  auto engine = MakeRef<TZymScript>();
  TUnitMainSymbolList mains;
  // The list of main symbols can stay empty because the engine requires no other units.
  Ref<TUnitSymbolTable> table = engine->BuildUnitTable(sys.System.get(), &mains, nullptr);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->ParentTotal(), 1);
  EXPECT_EQ(table->Parents(0), sys.System.get());
  EXPECT_EQ(table->SymbolTotal(), 2);
  // The spellings "print" and "PRINTLN" differ from the declared case on purpose: lookup ignores
  // case.
  EXPECT_NE(table->LookupHere(u"print"), nullptr);
  EXPECT_NE(table->LookupHere(u"PRINTLN"), nullptr);
}

class TCountingResultType : public TzymResultTypeComponent {
 public:
  using TzymResultTypeComponent::TzymResultTypeComponent;
  // Declares nothing and only counts the call, so the table built with it must end up with 0
  // symbols instead of the usual 2.
  void DeclareOutputRoutines(TSymbolTable&) override { ++declared; }
  Ref<TzymResult> NewOutput() override { return {}; }
  int declared = 0;
};

TEST(Engine, ItsUnitTableFollowsTheConfiguredResultType) {
  TSystemWithVariant sys;
  auto engine = MakeRef<TZymScript>();
  TCountingResultType results;
  // The configuration is given the address of a local, which is declared after the engine and so
  // is destroyed before it.
  engine->Config().SetResultType(&results);
  Ref<TUnitSymbolTable> table = engine->BuildUnitTable(sys.System.get(), nullptr, nullptr);
  EXPECT_EQ(results.declared, 1);
  EXPECT_EQ(table->SymbolTotal(), 0);
}

TEST(Engine, DependenciesAreMadeVisibleAndAMissingOneRaises) {
  TSystemWithVariant sys;
  auto other = MakeRef<TUnitSymbolTable>();
  auto otherMain = MakeRef<TUnitMainSymbol>(UnicodeString(u"Other"), other.get());
  TUnitMainSymbolList mains;
  mains.Add(otherMain.get());

  auto unit = Ref<TNamedUnit>::Adopt(new TNamedUnit(u"Mine"));
  // Lower case on purpose: the dependency "other" must still match the main symbol named "Other".
  unit->Dependencies().push_back(UnicodeString(u"other"));
  EXPECT_EQ(unit->RequiredUnits().size(), 1u);
  Ref<TUnitSymbolTable> table = unit->BuildUnitTable(sys.System.get(), &mains, nullptr);
  ASSERT_TRUE(table);
  // The class argument narrows the lookup to unit symbols, so a different kind of symbol with that
  // name would not satisfy the check.
  EXPECT_NE(table->LookupHere(u"Other", &TUnitSymbol::StaticClass()), nullptr);

  // The list now holds "other" and "Missing". The first still resolves, so the error must name the
  // second, together with the unit that asked for it.
  unit->Dependencies().push_back(UnicodeString(u"Missing"));
  try {
    (void)unit->BuildUnitTable(sys.System.get(), &mains, nullptr);
    // Reached only when the build did not raise; without it a silent success would pass the test.
    FAIL() << "expected the not-found error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), UnicodeString(u"Unit \"Missing\" referenced in unit \"Mine\" not found"));
  }
}

}  // namespace
