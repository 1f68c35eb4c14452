// Components: owners free what they own, linked components learn of each
// other's end, and counted components (units) tell their links only when
// the last reference goes.
#include <gtest/gtest.h>

#include <vector>

#include "zym/front/component.h"
#include "zym/front/empty_unit.h"

using namespace zym;

namespace {

// What a probe was told and how many probes were destroyed.
struct TLog {
  std::vector<const TzymComponent*> removed;  // Notification(opRemove) targets, in order
  int destroyed = 0;
};

class TProbe : public TzymComponent {
 public:
  TProbe(TLog& log, TzymComponent* owner = nullptr) : TzymComponent(owner), log_(log) {}
  ~TProbe() override { ++log_.destroyed; }

 protected:
  void Notification(TzymComponent* c, TzymOperation op) noexcept override {
    if (op == opRemove) log_.removed.push_back(c);
  }

 private:
  TLog& log_;
};

// A plain counted unit.
class TProbeUnit : public TzymEmptyUnit {
 public:
  using TzymEmptyUnit::TzymEmptyUnit;
};

class TUnitWatcher : public TzymComponent {
 public:
  IzymUnit* seenUnit = nullptr;
  int told = 0;

 protected:
  void Notification(TzymComponent* c, TzymOperation op) noexcept override {
    if (op != opRemove) return;
    ++told;
    seenUnit = c->ComponentUnit();
  }
};

TEST(Component, OwnerFreesWhatItOwnsAndAnOwnedOneThatGoesFirstLeavesIt) {
  TLog log;
  auto* owner = new TProbe(log);
  auto* a = new TProbe(log, owner);
  auto* b = new TProbe(log, owner);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);

  b->Free();
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), a);
  // The owner hears that b left it.
  ASSERT_EQ(log.removed.size(), 1u);
  EXPECT_EQ(log.removed[0], b);
  EXPECT_EQ(log.destroyed, 1);

  owner->Free();
  EXPECT_EQ(log.destroyed, 3);  // a once, the owner once: no double free of b
}

TEST(Component, LinkedComponentsAreToldOfEachOthersEndBothWays) {
  struct Case {
    const char* name;
    bool destroyFirst;   // destroy `first` (else `second`)
    bool cut;            // RemoveFreeNotification before
    bool linkTwice;      // FreeNotification twice
    int expectTold;
  };
  const Case cases[] = {
      {"first goes, second is told", true, false, false, 1},
      {"second goes, first is told", false, false, false, 1},
      {"a cut link tells nobody", true, true, false, 0},
      {"a pair is linked once", true, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLog firstLog, secondLog;
    auto* first = new TProbe(firstLog);
    auto* second = new TProbe(secondLog);
    first->FreeNotification(second);
    if (c.linkTwice) second->FreeNotification(first);
    if (c.cut) second->RemoveFreeNotification(first);
    EXPECT_EQ(first->IsLinkedTo(second), !c.cut);
    TProbe* gone = c.destroyFirst ? first : second;
    TProbe* stays = c.destroyFirst ? second : first;
    TLog& staysLog = c.destroyFirst ? secondLog : firstLog;
    gone->Free();
    ASSERT_EQ(int(staysLog.removed.size()), c.expectTold);
    if (c.expectTold) {
      EXPECT_EQ(staysLog.removed[0], gone);
    }
    EXPECT_FALSE(stays->IsLinkedTo(gone));
    stays->Free();  // must not touch the freed one
  }
}

TEST(Component, SelfAndNullLinksAreIgnored) {
  TLog log;
  TProbe p(log);
  p.FreeNotification(&p);
  p.FreeNotification(nullptr);
  EXPECT_FALSE(p.IsLinkedTo(&p));
}

TEST(Component, ACountedUnitTellsItsLinksWhenTheLastReferenceGoesWhileStillWhole) {
  TUnitWatcher watcher;
  auto* unit = new TProbeUnit();
  watcher.FreeNotification(unit);
  Ref<IzymUnit> extra(unit);

  unit->Free();  // the creation reference
  EXPECT_EQ(watcher.told, 0) << "still referenced";
  EXPECT_EQ(extra->RefCount(), 1);

  extra.reset();
  EXPECT_EQ(watcher.told, 1);
  EXPECT_EQ(watcher.seenUnit, static_cast<IzymUnit*>(unit));
}

TEST(Component, AnOwnerReleasesAnOwnedUnitInsteadOfDeletingIt) {
  TUnitWatcher watcher;
  auto* owner = new TUnitWatcher();
  auto* unit = new TProbeUnit(owner);
  watcher.FreeNotification(unit);
  Ref<IzymUnit> kept(unit);
  owner->Free();
  EXPECT_EQ(watcher.told, 0);
  EXPECT_EQ(unit->Owner(), nullptr);
  kept.reset();
  EXPECT_EQ(watcher.told, 1);
}

}  // namespace
