// The configuration: its defaults, what Assign copies and what it leaves,
// the time-out view, the list setters, and the references that clear
// themselves when the component they point at is destroyed.
#include <gtest/gtest.h>

#include <functional>

#include "zym/front/configuration.h"
#include "zym/front/compile_backend.h"
#include "zym/front/filter.h"
#include "zym/front/host_components.h"
#include "zym/front/internal_unit.h"
#include "zym/symbols/symbol_table.h"

using namespace zym;

namespace {

// Answers an empty reference, which is enough because these tests only link the component and
// compare its address; nothing here opens a file through it.
class TTestFileSystem : public TzymCustomFileSystem {
 public:
  using TzymCustomFileSystem::TzymCustomFileSystem;
  Ref<TRefCountedObject> AllocateFileSystem() override { return {}; }
};

class TTestLocalizerComponent : public TzymLocalizerComponent {
 public:
  using TzymLocalizerComponent::TzymLocalizerComponent;
  Ref<IzymLocalizer> GetLocalizer() override { return {}; }
};

// Stands for a result type other than the configuration's own. It makes no output object, so it
// serves for set, compare and destroy, not for running a program.
class TTestResultType : public TzymResultTypeComponent {
 public:
  using TzymResultTypeComponent::TzymResultTypeComponent;
  Ref<TzymResult> NewOutput() override { return {}; }
};

TEST(Configuration, DefaultsAreThoseOfAFreshEngine) {
  TzymConfiguration c;
  EXPECT_EQ(c.Filter(), nullptr);
  // Unlike the other references a fresh configuration has a result type from the start: an object
  // held by the configuration itself, hence the comparison by address and not with null.
  EXPECT_EQ(c.ResultType(), &c.DefaultResultType());
  EXPECT_TRUE(c.CompilerOptions() == (TCompilerOptions{coOptimize, coAssertions}));
  EXPECT_EQ(c.HintsLevel(), hlStrict);
  EXPECT_EQ(c.MaxDataSize(), 0);
  EXPECT_EQ(c.MaxRecursionDepth(), 1024);
  EXPECT_EQ(c.MaxExceptionDepth(), 10);
  EXPECT_TRUE(c.Conditionals().empty());
  EXPECT_TRUE(c.ScriptPaths().empty());
  EXPECT_EQ(c.CompileFileSystem(), nullptr);
  EXPECT_EQ(c.RuntimeFileSystem(), nullptr);
  EXPECT_EQ(c.Localizer(), nullptr);
  EXPECT_EQ(c.TimeoutMilliseconds(), 0);
  EXPECT_EQ(c.StackChunkSize(), 4096);
  EXPECT_FALSE(c.OnInclude());
  EXPECT_FALSE(c.OnNeedUnit());
  EXPECT_FALSE(c.OnResource());
  EXPECT_EQ(c.Formats().DecimalSeparator, u'.');
  EXPECT_EQ(c.Formats().ShortDateFormat, UnicodeString(u"yyyy-mm-dd"));
  EXPECT_EQ(c.Formats().LongTimeFormat, UnicodeString(u"hh:nn:ss"));
  // A standalone configuration lists only the internal unit.
  ASSERT_EQ(c.UnitList().Count(), 1);
  // The list holds interface pointers, so the internal unit is cast to the same interface before
  // the addresses are compared.
  EXPECT_EQ(c.UnitList()[0], static_cast<IzymUnit*>(&InternalUnit()));
  EXPECT_EQ(c.UnitList()[0]->NameOfUnit(), UnicodeString(u"Internal"));
}

// Option number 8 is the first that no longer fits in one byte: its bit is 1 << 8 = 256, the
// lowest bit of the second byte. That makes it the telling choice for a set that must be two bytes
// wide. The numbers themselves are pinned too, since inserting an option in the middle would move
// the bits of those after it.
TEST(Configuration, CompilerOptionsTakeTwoBytesWithBitNForTheNthOption) {
  TCompilerOptions o{coAllowClosures};
  EXPECT_EQ(sizeof(o), 2u);
  EXPECT_TRUE(o.Has(coAllowClosures));
  EXPECT_EQ(int(coAllowClosures), 8);
  EXPECT_EQ(int(coHintsDisabled), 4);
}

// Every value set on the source differs from the default, so a property that is copied by mistake,
// or forgotten, shows in the target. The components are declared before both configurations and
// therefore outlive them.
TEST(Configuration, AssignCopiesExactlyItsSixPropertiesAndLeavesTheRest) {
  TTestFileSystem compileFs, runtimeFs;
  TzymFilter filter;
  TTestLocalizerComponent localizer;
  TTestResultType results;

  TzymConfiguration source;
  source.SetCompilerOptions(TCompilerOptions{coSymbolDictionary});
  source.SetMaxDataSize(1 << 20);
  source.SetScriptPaths({UnicodeString(u"lib"), UnicodeString(u"inc")});
  source.SetTimeoutMilliseconds(2500);
  source.SetCompileFileSystem(&compileFs);
  source.SetRuntimeFileSystem(&runtimeFs);
  // Not copied:
  source.SetMaxRecursionDepth(7);
  source.SetMaxExceptionDepth(3);
  source.SetHintsLevel(hlPedantic);
  source.SetStackChunkSize(16);
  source.SetConditionals({UnicodeString(u"DEBUG")});
  source.SetFilter(&filter);
  source.SetLocalizer(&localizer);
  source.SetResultType(&results);
  source.Formats().DecimalSeparator = u',';

  TzymConfiguration target;
  target.Assign(source);
  EXPECT_TRUE(target.CompilerOptions() == TCompilerOptions{coSymbolDictionary});
  EXPECT_EQ(target.MaxDataSize(), 1 << 20);
  ASSERT_EQ(target.ScriptPaths().size(), 2u);
  EXPECT_EQ(target.ScriptPaths()[1], UnicodeString(u"inc"));
  EXPECT_EQ(target.TimeoutMilliseconds(), 2500);
  EXPECT_EQ(target.CompileFileSystem(), &compileFs);
  EXPECT_EQ(target.RuntimeFileSystem(), &runtimeFs);

  // From here on the target must still show the defaults, although the source holds other values
  // for each of these.
  EXPECT_EQ(target.MaxRecursionDepth(), 1024);
  EXPECT_EQ(target.MaxExceptionDepth(), 10);
  EXPECT_EQ(target.HintsLevel(), hlStrict);
  EXPECT_EQ(target.StackChunkSize(), 4096);
  EXPECT_TRUE(target.Conditionals().empty());
  EXPECT_EQ(target.Filter(), nullptr);
  EXPECT_EQ(target.Localizer(), nullptr);
  EXPECT_EQ(target.ResultType(), &target.DefaultResultType());
  EXPECT_EQ(target.Formats().DecimalSeparator, u'.');
  EXPECT_EQ(target.UnitList().Count(), 1);

  // The copied paths are the target's own list.
  source.ScriptPaths().clear();
  EXPECT_EQ(target.ScriptPaths().size(), 2u);
}

// Copying the pointers alone would not do: the target must also be linked to the file system, or
// it would keep pointing at freed memory after the Free. One component sits in both properties of
// both configurations, so a single destruction has to clear them all.
TEST(Configuration, AssignedFileSystemsAreLinkedLikeSetOnes) {
  TzymConfiguration source, target;
  auto* fs = new TTestFileSystem();
  source.SetCompileFileSystem(fs);
  source.SetRuntimeFileSystem(fs);
  target.Assign(source);
  fs->Free();
  EXPECT_EQ(target.CompileFileSystem(), nullptr);
  EXPECT_EQ(target.RuntimeFileSystem(), nullptr);
  EXPECT_EQ(source.CompileFileSystem(), nullptr);
}

// The setter multiplies by 1000 and limits the result to 32 bits. 3000000 seconds would be
// 3000000000 ms, more than 2147483647, so the largest value is stored; the negative counterpart
// stops at the smallest one. Negative seconds are not raised to 0: -2 gives -2000.
TEST(Configuration, TimeOutIsAWriteOnlyViewInSeconds) {
  struct Case {
    int32_t seconds;
    int32_t expectMs;
  };
  const Case cases[] = {
      {3, 3000},
      {0, 0},
      {-2, -2000},
      // Beyond the Integer range of milliseconds: clamped, never wrapped.
      {3000000, 2147483647},
      {-3000000, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    TzymConfiguration config;
    config.SetTimeOut(c.seconds);
    EXPECT_EQ(config.TimeoutMilliseconds(), c.expectMs) << c.seconds;
  }
}

// The list grows after both setters have run; a configuration that kept a reference to it would
// then count two entries instead of one.
TEST(Configuration, ListSettersCopyTheGivenList) {
  std::vector<UnicodeString> list{UnicodeString(u"A")};
  TzymConfiguration c;
  c.SetConditionals(list);
  c.SetScriptPaths(list);
  list.push_back(UnicodeString(u"B"));
  EXPECT_EQ(c.Conditionals().size(), 1u);
  EXPECT_EQ(c.ScriptPaths().size(), 1u);
}

// Each reference property: set it to a component, destroy the component,
// the property is empty again (ResultType: the own default result type).
TEST(Configuration, DestroyingAReferencedComponentClearsTheReference) {
  // One row per property. The set function casts the plain component back to its concrete type
  // without a check, so make and set in a row must name the same class.
  struct Case {
    const char* name;
    std::function<TzymComponent*()> make;
    std::function<void(TzymConfiguration&, TzymComponent*)> set;
    std::function<bool(TzymConfiguration&)> cleared;
  };
  const Case cases[] = {
      {"Filter", [] { return new TzymFilter(); },
       [](TzymConfiguration& c, TzymComponent* x) { c.SetFilter(static_cast<TzymFilter*>(x)); },
       [](TzymConfiguration& c) { return c.Filter() == nullptr; }},
      {"ResultType", [] { return new TTestResultType(); },
       [](TzymConfiguration& c, TzymComponent* x) { c.SetResultType(static_cast<TTestResultType*>(x)); },
       [](TzymConfiguration& c) { return c.ResultType() == &c.DefaultResultType(); }},
      {"Localizer", [] { return new TTestLocalizerComponent(); },
       [](TzymConfiguration& c, TzymComponent* x) { c.SetLocalizer(static_cast<TTestLocalizerComponent*>(x)); },
       [](TzymConfiguration& c) { return c.Localizer() == nullptr; }},
      {"CompileFileSystem", [] { return new TTestFileSystem(); },
       [](TzymConfiguration& c, TzymComponent* x) { c.SetCompileFileSystem(static_cast<TTestFileSystem*>(x)); },
       [](TzymConfiguration& c) { return c.CompileFileSystem() == nullptr; }},
      {"RuntimeFileSystem", [] { return new TTestFileSystem(); },
       [](TzymConfiguration& c, TzymComponent* x) { c.SetRuntimeFileSystem(static_cast<TTestFileSystem*>(x)); },
       [](TzymConfiguration& c) { return c.RuntimeFileSystem() == nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TzymConfiguration config;
    TzymComponent* component = c.make();
    c.set(config, component);
    // Makes sure the setter stored the component at all; otherwise the check after Free would pass
    // for a property that was empty from the beginning.
    ASSERT_FALSE(c.cleared(config));
    component->Free();
    EXPECT_TRUE(c.cleared(config));

    // A replaced component is no longer linked: destroying it later leaves
    // the new one in place.
    TzymComponent* first = c.make();
    // Both components exist before either is freed, so their addresses differ. If the second were
    // created after the first was gone, it could land at the same address and hide a stale link.
    TzymComponent* second = c.make();
    c.set(config, first);
    c.set(config, second);
    first->Free();
    EXPECT_FALSE(c.cleared(config));
    second->Free();
    EXPECT_TRUE(c.cleared(config));
  }
}

// The compile property lets go of the shared file system first, but the runtime property still
// points at it, so the replacement must not cut the link. If it did, the Free would go unnoticed
// and the runtime property would dangle.
TEST(Configuration, AComponentInTwoPropertiesStaysWatchedUntilBothLetGo) {
  TzymConfiguration config;
  auto* shared = new TTestFileSystem();
  // Declared after the configuration and so destroyed before it: the configuration is still alive
  // when it is told of this end.
  TTestFileSystem other;
  config.SetCompileFileSystem(shared);
  config.SetRuntimeFileSystem(shared);
  config.SetCompileFileSystem(&other);
  shared->Free();
  EXPECT_EQ(config.RuntimeFileSystem(), nullptr);
  EXPECT_EQ(config.CompileFileSystem(), &other);
}

TEST(Configuration, ResultTypeNilPointsBackToTheOwnDefault) {
  TzymConfiguration config;
  TTestResultType results;
  config.SetResultType(&results);
  EXPECT_EQ(config.ResultType(), &results);
  // Null is not stored as such; it selects the configuration's own result type, so ResultType does
  // not answer null here.
  config.SetResultType(nullptr);
  EXPECT_EQ(config.ResultType(), &config.DefaultResultType());
}

// The link is held on both sides. The inner block ends the configuration while the filter lives
// on, and the filter's count must fall from 1 back to 0.
TEST(Configuration, AConfigurationThatGoesFirstLeavesNoLinkBehind) {
  TzymFilter filter;
  {
    TzymConfiguration config;
    config.SetFilter(&filter);
    EXPECT_EQ(filter.LinkCount(), 1);
  }
  // Destroying the filter now must not reach the freed configuration.
  EXPECT_EQ(filter.LinkCount(), 0);
}

// The system table is built once, on first need, and again after a drop.
TEST(Configuration, SystemScopeIsBuiltOnceAndRebuiltAfterADrop) {
  // The hook's lambda captures nothing, so its body can reach the counter only because it is
  // static. The initialiser of a static runs once per process, which is why the counter is also
  // set to 0 on each run of the test.
  static int built = 0;
  built = 0;
  // The hook is shared by the whole process, so the previous one is put back at the end. The inner
  // block destroys the configuration before that happens.
  auto saved = FrontHooks().BuildSystemTable;
  FrontHooks().BuildSystemTable = [](TzymConfiguration&) {
    ++built;
    return MakeRef<TSystemSymbolTable>();
  };
  {
    TzymConfiguration config;
    // Asking whether there is a table must not build one; only SystemScope does that.
    EXPECT_FALSE(config.HasSystemScope());
    TSystemSymbolTable* first = config.SystemScope();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(config.SystemScope(), first);
    EXPECT_EQ(built, 1);
    config.DropSystemScope();
    EXPECT_FALSE(config.HasSystemScope());
    // The new table is only compared with null, not with the first one, because it may be given
    // the address the dropped table had. The counter going from 1 to 2 is what proves the rebuild.
    EXPECT_NE(config.SystemScope(), nullptr);
    EXPECT_EQ(built, 2);
  }
  FrontHooks().BuildSystemTable = saved;
}

}  // namespace
