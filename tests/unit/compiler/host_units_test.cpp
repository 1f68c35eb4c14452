// The configured units: ordered after their dependencies and made visible
// in every program, each under its own name.
#include <gtest/gtest.h>

#include "support/compile_world.h"
#include "zym/symbols/unit_symbols.h"

namespace zym::testing {
namespace {

// A unit whose table holds one Integer constant.
class TFakeUnit final : public IzymUnit {
 public:
  TFakeUnit(UnicodeString name, std::vector<UnicodeString> deps, UnicodeString constName, int64_t value,
            TzymUnitFlags flags = ufImplicitUse)
      : name_(std::move(name)), deps_(std::move(deps)), const_(std::move(constName)), value_(value),
        flags_(flags) {}
  UnicodeString NameOfUnit() override { return name_; }
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* system, TUnitMainSymbolList* mains,
                                       TOperators*) override {
    // Counts the builds over all compiles, so a test can tell whether a compile built this unit at
    // all.
    ++Built;
    // Every unit it depends on is there before it.
    for (const UnicodeString& dep : deps_) SeenDependencies += mains->Find(dep.view()) ? 1 : 0;
    auto table = MakeRef<TUnitSymbolTable>();
    auto c = MakeRef<TConstSymbol>(const_, system->TypInteger, Variant::Int(value_));
    table->AddSymbol(c.get());
    return table;
  }
  // The compiler learns the dependencies from here; BuildUnitTable checks the same list against
  // the units already present.
  std::vector<UnicodeString> RequiredUnits() override { return deps_; }
  TzymUnitFlags UnitFlags() override { return flags_; }

  int Built = 0;
  int SeenDependencies = 0;

 private:
  UnicodeString name_;
  std::vector<UnicodeString> deps_;
  UnicodeString const_;
  int64_t value_;
  TzymUnitFlags flags_;
};

// Shortens the set-up of a fake unit; leaving out flags makes it visible without a uses clause.
Ref<TFakeUnit> Unit(const char16_t* name, std::vector<UnicodeString> deps, const char16_t* c, int64_t v,
                    TzymUnitFlags flags = ufImplicitUse) {
  return MakeRef<TFakeUnit>(UnicodeString(name), std::move(deps), UnicodeString(c), v, flags);
}

TEST(HostUnits, UnitsComeAfterTheirDependenciesAndAreVisible) {
  TCompileWorld w;
  Ref<TFakeUnit> a = Unit(u"A", {UnicodeString(u"B")}, u"FromA", 1);
  Ref<TFakeUnit> b = Unit(u"B", {}, u"FromB", 20);
  // A stands before B although it requires B, so the order checked below can't simply be the order
  // of this list.
  w.Setup.Units = {a, b};
  // The constants are reached both by bare name and through the unit name: 1 + 20 + 1 * 300 = 321.
  Ref<TzymMainProgram> prog = w.Compile(u"var r := FromA + FromB + A.FromA * 300;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  // One dependency was found, so B was already in the main list when A built its table.
  EXPECT_EQ(a->SeenDependencies, 1);
  TUnitMainSymbolList& mains = prog->UnitMainList();
  // System takes the first place ahead of the two configured units.
  ASSERT_EQ(mains.Count(), 3);
  EXPECT_EQ(mains.Items(0)->Name().ToUtf8(), "System");
  EXPECT_EQ(mains.Items(1)->Name().ToUtf8(), "B");
  EXPECT_EQ(mains.Items(2)->Name().ToUtf8(), "A");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 321);
}

TEST(HostUnits, MissingAndCircularDependenciesStop) {
  TCompileWorld w;
  // The message names both the missing unit and the one that requires it. Its position is 0:0
  // because the fault lies in the configured units, not in the source, which is empty here.
  w.Setup.Units = {Unit(u"A", {UnicodeString(u"Nowhere")}, u"X", 1)};
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"")), "E 0:0 Unit \"Nowhere\" referenced in unit \"A\" not found");
  // Each unit requires the other, so no order puts both after their dependencies, and the compile
  // reports an error instead of looping.
  w.Setup.Units = {Unit(u"A", {UnicodeString(u"B")}, u"X", 1), Unit(u"B", {UnicodeString(u"A")}, u"Y", 2)};
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"")), "E 0:0 Circular referencing units detected!");
}

TEST(HostUnits, ExplicitUsesLeavesOutUnitsNotMarkedImplicit) {
  TCompileWorld w;
  Ref<TFakeUnit> implicit = Unit(u"Always", {}, u"One", 1);
  // Flags of 0 leave out ufImplicitUse, which is all that sets this unit apart from the other.
  Ref<TFakeUnit> onRequest = Unit(u"Sometimes", {}, u"Two", 2, 0);
  w.Setup.Units = {implicit, onRequest};
  w.Setup.Options.ExplicitUnitUses = true;
  // Column 10 is where Two starts: the unit's constant is unknown, not merely hidden behind its
  // unit name.
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"var r := Two;")), "E 1:10 Unknown name \"Two\"");
  // A unit that is left out is not even asked for its table.
  EXPECT_EQ(onRequest->Built, 0);
  // Named in a uses clause, it enters.
  Ref<TzymMainProgram> prog = w.Compile(u"uses Sometimes; var r := Two + One;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  // The uses clause caused exactly one build, while One still came from the implicit unit without
  // being named.
  EXPECT_EQ(onRequest->Built, 1);
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 3);
  // A uses clause of a unit already visible only moves it forward.
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"uses Always; var r := One;")), "");
  // Three compiles have run so far, the failed one included, and each built the implicit unit
  // once. Naming it in the uses clause of the third added no second build.
  EXPECT_EQ(implicit->Built, 3);
  w.Setup.Options.ExplicitUnitUses = false;
  // With the option off, the unit without the implicit flag is visible too, and no uses clause is
  // needed.
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"var r := One + Two;")), "");
}

}  // namespace
}  // namespace zym::testing
