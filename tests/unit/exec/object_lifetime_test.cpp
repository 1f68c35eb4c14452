// Script objects: creation, the execution's object list, automatic
// destruction at the last reference, the destroyed mark and the stripping
// of live objects at the end of a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "object_fixture.h"

namespace zym::testing {
namespace {

// These tests follow script objects from creation to release, and check that the execution's
// object list, the reference counts, the destroy event and the Destroy method stay in step. The
// fixture supplies one execution, its list Objects, numbered cells that act as roots, and the
// counter Freed. An object can end in three ways: its last reference goes, it is marked with
// SetDestroyed, or ReleaseAll strips it at the end of a run. Tests that watch destructor calls
// create a TDestructorStandIn first, which records the calls and lets a lambda act as the
// destructor body. The final parts repeat the checks with a real program execution and with random
// object graphs.
struct ObjectLifetime : ::testing::Test, TObjectFixture {};

// Inherited fields come first in the cells, in declaration order: b is cell 0 and d is cell 1 from
// TBase, then s is 2, p takes 3 and 4, a is 5 and o is 6.
TEST_F(ObjectLifetime, CreationWritesEveryFieldDefaultIncludingInheritedOnes) {
  TRecordSymbol* pair = Record({{u"x", Float.get()}, {u"y", Float.get()}});
  TClassSymbol* base = Class(u"TBase");
  AddField(base, u"b", Integer.get());
  TFieldSymbol* withDefault = AddField(base, u"d", String.get());
  TData def(1);
  def[0].SetString(UnicodeString(u"preset"));
  withDefault->SetDefaultValue(def);
  TClassSymbol* derived = Class(u"TDerived", base);
  AddField(derived, u"s", String.get());
  // A default shorter than its record: the rest keeps the type's default.
  TData half(1);
  // Only the x half of the pair gets a value, so cell 3 must read 2.5 and cell 4 must keep the 0.0
  // of a Float.
  half[0].SetDouble(2.5);
  AddField(derived, u"p", pair)->SetDefaultValue(half);
  AddField(derived, u"a", Dynamic(Integer.get()));
  AddField(derived, u"o", derived);
  // Two cells from TBase plus 1 + 2 + 1 + 1 of its own make 7; the record counts twice because it
  // lies inline, while the array takes a single cell.
  ASSERT_EQ(derived->InstanceSize(), 7);

  auto obj = New(derived);
  ASSERT_EQ(obj->Data.Length(), 7);
  EXPECT_EQ(obj->ClassSymbol(), derived);
  EXPECT_FALSE(obj->Destroyed());
  struct Case {
    int32_t cell;
    uint16_t vt;
  } cases[] = {{0, varInt64}, {1, varString}, {2, varString}, {3, varDouble},
               {4, varDouble}, {5, varUnknown}, {6, varUnknown}};
  // Cells 5 and 6 both report varUnknown, so the tag alone does not tell an array from a nil
  // reference; the checks on CellValueAsObject further down do.
  for (const Case& c : cases) EXPECT_EQ(obj->Data[c.cell].vt, c.vt) << "cell " << c.cell;
  EXPECT_EQ(obj->CellValueAsString(1), u"preset");
  EXPECT_EQ(obj->CellValue(3).ToDouble(), 2.5);
  EXPECT_EQ(obj->CellValueAsInteger(0), 0);
  // The array field holds its own empty array; the object field nil.
  auto* arr = static_cast<TScriptDynamicArray*>(obj->CellValueAsObject(5));
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->ArrayLength(), 0);
  EXPECT_EQ(obj->CellValueAsObject(6), nullptr);
  // The three accesses fail for different reasons: cell 0 holds an integer and not an object, 7 is
  // one past the last cell, and -1 lies before the first.
  ExpectAssertion([&] { obj->CellValueAsObject(0); }, u"zymExprs");
  ExpectAssertion([&] { obj->CellValue(7); }, u"zymExprs");
  ExpectAssertion([&] { obj->CellValueAsInteger(-1); }, u"zymExprs");
  EXPECT_EQ(obj->CellValue(4).ToDouble(), 0.0);
  // SharedCells must give out the object's own block and not a copy, otherwise writes through it
  // would miss the object.
  EXPECT_TRUE(obj->SharedCells().SameBlock(obj->Data));
  EXPECT_EQ(obj->Implementor(), obj.get());
}

// The list is doubly linked through the objects themselves, so the checks read NextObject and
// PrevObject as well as the ends of the list.
TEST_F(ObjectLifetime, ObjectsAreListedInCreationOrderAndUnlinkedWhenFreed) {
  TClassSymbol* c = Class(u"TC");
  CountFrees(c);
  auto a = New(c);
  auto b = New(c);
  auto d = New(c);
  // With a null list the object works as usual but is not counted: four objects exist, yet
  // Objects.Count() is 3.
  auto unlisted = TScriptObjInstance::Create(c, nullptr);
  EXPECT_EQ(Objects.Count(), 3);
  EXPECT_EQ(Objects.First(), a.get());
  EXPECT_EQ(a->NextObject(), b.get());
  EXPECT_EQ(d->PrevObject(), b.get());
  EXPECT_EQ(Objects.Last(), d.get());
  EXPECT_EQ(a->Execution(), Exec.get());
  EXPECT_EQ(unlisted->Objects(), nullptr);

  // Freeing the middle object must join both neighbours; a link fixed on one side only would pass
  // one of the two checks below and fail the other.
  b.reset();
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(Objects.Count(), 2);
  EXPECT_EQ(a->NextObject(), d.get());
  EXPECT_EQ(d->PrevObject(), a.get());
  a.reset();
  d.reset();
  EXPECT_EQ(Objects.Count(), 0);
  EXPECT_EQ(Objects.First(), nullptr);
  EXPECT_EQ(Objects.Last(), nullptr);
  unlisted.reset();
  // The destroy event does not depend on being listed: three listed objects and the unlisted one
  // make 4.
  EXPECT_EQ(Freed, 4);
}

TEST_F(ObjectLifetime, NoObjectIsFreedWhileReferenced) {
  TClassSymbol* c = Class(u"TC");
  AddField(c, u"next", c);
  CountFrees(c);
  // Three kinds of holder are tried: an object's field, an array element and a stack cell. Each
  // must count as a reference of its own, since the local one ends with the inner block.
  auto holder = New(c);
  auto arr = TScriptDynamicArray::Create(c);
  arr->SetArrayLength(1);
  {
    auto target = New(c);
    holder->Data[0].SetObject(target.get());
    arr->ElementCells(0)->SetObject(target.get());
    Cell(3).SetObject(target.get());
  }
  EXPECT_EQ(Freed, 0);
  Cell(3).Clear();
  holder->Data[0].Clear();
  EXPECT_EQ(Freed, 0);
  // Holder and target are the two listed objects; the array is not in the list.
  EXPECT_EQ(Objects.Count(), 2);
  // Shortening the array drops its elements, and this one was the last reference to the target.
  arr->SetArrayLength(0);
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(Objects.Count(), 1);
}

// The order on the last release is: save the flow status, run the destructor with the object
// intact, restore the status, then fire the destroy event and unlink.
TEST_F(ObjectLifetime, TheLastReleaseRunsDestroyOnceWithTheObjectLive) {
  TDestructorStandIn destructors;
  TClassSymbol* base = Class(u"TBase");
  TMethodSymbol* destroy = Destroy(base);
  TClassSymbol* c = Class(u"TC", base);
  CountFrees(c);
  // A pending break stands for a release in the middle of a loop exit. The destructor must start
  // with fsNone, and fsBreak must be back afterwards, or the surrounding code would lose its jump.
  Exec->FlowStatus = fsBreak;
  destructors.OnDestroy = [&](TzymExecution& e, TScriptObjInstance& obj) {
    EXPECT_EQ(e.FlowStatus, fsNone);
    EXPECT_EQ(Freed, 0);
    // The count is 1 and not 0 during the call, so the destructor can take and drop references to
    // Self without starting a second release.
    EXPECT_EQ(obj.RefCount(), 1);
    e.FlowStatus = fsExit;  // an exit inside the destructor stays there
  };
  New(c).reset();
  EXPECT_EQ(destructors.calls, 1);
  EXPECT_EQ(destructors.methods, std::vector<TMethodSymbol*>{destroy});
  EXPECT_EQ(destructors.destroyedDuring, std::vector<bool>{false});
  EXPECT_EQ(Exec->FlowStatus, fsBreak);
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(Objects.Count(), 0);

  // Destroyed explicitly first: no second destructor call.
  auto explicitFree = New(c);
  // Marking stands in for a script that has already called the destructor, so the release that
  // follows skips the call but still unlinks the object.
  explicitFree->SetDestroyed(true);
  explicitFree.reset();
  EXPECT_EQ(destructors.calls, 1);
  EXPECT_EQ(Objects.Count(), 0);

  // Every instance gets its own call; a class without a destructor none.
  destructors.OnDestroy = nullptr;
  // The counter goes from 1 to 3: one call for TC, which inherits Destroy, one for TBase, and none
  // for TPlain.
  New(c).reset();
  New(base).reset();
  New(Class(u"TPlain")).reset();
  EXPECT_EQ(destructors.calls, 3);
  EXPECT_EQ(FindAutoDestructor(c), destroy);
  EXPECT_EQ(FindAutoDestructor(nullptr), nullptr);
}

// Each row changes one condition of the first: visibility, parameters or routine kind. The name
// alone is not enough, as the procedure row shows.
TEST_F(ObjectLifetime, OnlyAPublicParameterlessDestroyDestructorRunsAutomatically) {
  TDestructorStandIn destructors;
  struct Case {
    const char* what;
    TRoutineKind kind;
    TzymVisibility vis;
    bool withParam;
    int calls;
  } cases[] = {
      {"public destructor", rkDestructor, cvPublic, false, 1},
      {"published destructor", rkDestructor, cvPublished, false, 1},
      {"protected destructor", rkDestructor, cvProtected, false, 0},
      {"destructor with a parameter", rkDestructor, cvPublic, true, 0},
      {"procedure named Destroy", rkProcedure, cvPublic, false, 0},
  };
  for (const Case& k : cases) {
    TClassSymbol* c = Class(u"TC");
    std::vector<TTypeSymbol*> params;
    if (k.withParam) params.push_back(Integer.get());
    Method(c, u"Destroy", k.kind, k.vis, params);
    destructors.calls = 0;
    auto obj = New(c);
    obj.reset();
    EXPECT_EQ(destructors.calls, k.calls) << k.what;
    EXPECT_EQ(Objects.Count(), 0) << k.what;
  }
}

// Here the destructor stores a new reference to Self, so the object must outlive its own last
// release. It ends up marked as destroyed, with that one reference, and stays in the list until
// the reference goes.
TEST_F(ObjectLifetime, ADestructorThatKeepsSelfLeavesTheObjectDestroyedAndListed) {
  TDestructorStandIn destructors;
  TClassSymbol* c = Class(u"TC");
  Destroy(c);
  AddField(c, u"n", Integer.get());
  CountFrees(c);
  destructors.OnDestroy = [&](TzymExecution&, TScriptObjInstance& obj) { Cell(5).SetObject(&obj); };
  New(c).reset();
  EXPECT_EQ(destructors.calls, 1);
  EXPECT_EQ(Freed, 1);  // the destroy event fired when it was marked destroyed
  auto* kept = static_cast<TScriptObj*>(Cell(5).AsObject());
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Destroyed());
  EXPECT_EQ(kept->RefCount(), 1);
  EXPECT_EQ(Objects.Count(), 1);
  // The second last release finds the destroyed mark, so it frees the object without another
  // destructor call.
  Cell(5).Clear();
  EXPECT_EQ(destructors.calls, 1);
  EXPECT_EQ(Objects.Count(), 0);
}

// The release may happen anywhere in the host, so the exception must not leave it. It is turned
// into a message of the execution, and the object is freed all the same.
TEST_F(ObjectLifetime, AFailingDestructorBecomesARunTimeMessageAndDestructionGoesOn) {
  TDestructorStandIn destructors;
  TClassSymbol* c = Class(u"TC");
  Destroy(c);
  CountFrees(c);
  destructors.OnDestroy = [](TzymExecution& e, TScriptObjInstance&) {
    e.FlowStatus = fsExit;
    throw EScriptError(UnicodeString(u"boom in Destroy"));
  };
  // The destructor sets fsExit before it throws, so this value shows that the flow status is
  // restored on the failing path too.
  Exec->FlowStatus = fsContinue;
  EXPECT_NO_THROW(New(c).reset());
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(Objects.Count(), 0);
  EXPECT_EQ(Exec->FlowStatus, fsContinue);
  ASSERT_EQ(Exec->Msgs().Count(), 1);
  auto* msg = Exec->Msgs().Msgs(0);
  EXPECT_TRUE(msg->Class().InheritsFrom(TRuntimeErrorMessage::StaticClass()));
  EXPECT_EQ(msg->Text(), u"boom in Destroy");
  EXPECT_TRUE(Exec->Msgs().ErrorsFound());
}

TEST_F(ObjectLifetime, NoDestructorRunsOnceTheRunIsNoLongerRunning) {
  TDestructorStandIn destructors;
  TClassSymbol* c = Class(u"TC");
  Destroy(c);
  CountFrees(c);
  // In both states the object is still freed and unlinked; only the script call is left out.
  for (TRunState s : {psStopRequested, psEnding}) {
    Exec->SetProgramState(s);
    New(c).reset();
    EXPECT_EQ(destructors.calls, 0) << int(s);
    EXPECT_EQ(Objects.Count(), 0) << int(s);
  }
  Exec->SetProgramState(psRunning);
  EXPECT_EQ(Freed, 2);
}

// Reference counts cannot free cycles, so ReleaseAll walks the list and clears the cells of what
// it finds. Each cycle below needs only one listed object on it to be broken.
TEST_F(ObjectLifetime, TheEndOfARunStripsEveryListedObjectAndBreaksCycles) {
  TDestructorStandIn destructors;
  TClassSymbol* c = Class(u"TC");
  AddField(c, u"other", c);
  AddField(c, u"items", Dynamic(c));
  Destroy(c);
  CountFrees(c);
  {
    auto a = New(c);
    auto b = New(c);
    auto self = New(c);
    a->Data[0].SetObject(b.get());
    b->Data[0].SetObject(a.get());
    // The shortest cycle: the object's own field keeps its count above zero once the local
    // reference is gone.
    self->Data[0].SetObject(self.get());
    // A cycle through an array, which is never listed itself.
    auto* items = static_cast<TScriptDynamicArray*>(self->CellValueAsObject(1));
    items->SetArrayLength(2);
    items->ElementCells(0)->SetObject(self.get());
    items->ElementCells(1)->SetObject(a.get());
    // A cycle through an interface value over the object itself.
    auto intf = Interface(u"IFoo");
    auto viaIntf = New(c);
    // The interface value holds a reference to the object and the object's field holds the
    // interface value. The temporary reference ends with this statement, so the cycle is all that
    // keeps both alive.
    viaIntf->Data[0].SetObject(MakeRef<TScriptInterface>(intf, Ref<TScriptObj>(viaIntf), TMethodSymbolArray{}).get());
  }
  auto survivor = New(c);
  survivor->Data[0].SetObject(survivor.get());
  EXPECT_EQ(Objects.Count(), 5);
  EXPECT_EQ(Freed, 0);

  // Four of the five objects are held by cycles alone and go here; the host's reference keeps the
  // survivor, so Freed stops at 4.
  Objects.ReleaseAll();
  EXPECT_EQ(Objects.Count(), 0);
  EXPECT_EQ(Freed, 4);
  EXPECT_EQ(destructors.calls, 0);
  // Held by the host: still there, without cells, class or links.
  EXPECT_EQ(survivor->RefCount(), 1);
  EXPECT_EQ(survivor->Data.Length(), 0);
  EXPECT_EQ(survivor->ClassSymbol(), nullptr);
  EXPECT_EQ(survivor->Objects(), nullptr);
  EXPECT_EQ(survivor->NextObject(), nullptr);
  survivor.reset();
  EXPECT_EQ(Freed, 5);
  EXPECT_EQ(destructors.calls, 0);
}

// If each release called the next one directly, 200000 nodes would need as many nested calls and
// could exhaust the native stack.
TEST_F(ObjectLifetime, FreeingALongChainDoesNotRecurse) {
  TClassSymbol* c = Class(u"TNode");
  AddField(c, u"next", c);
  CountFrees(c);
  constexpr int kLength = 200000;
  auto head = New(c);
  // A plain pointer is enough, because the node before it, or head for the first node, holds the
  // reference.
  TScriptObj* tail = head.get();
  for (int i = 1; i < kLength; ++i) {
    auto n = New(c);
    tail->Data[0].SetObject(n.get());
    tail = n.get();
  }
  EXPECT_EQ(Objects.Count(), kLength);
  // This drops the one outside reference; every other node is held by its predecessor alone, so
  // the whole chain must go.
  head.reset();
  EXPECT_EQ(Freed, kLength);
  EXPECT_EQ(Objects.Count(), 0);
}

// The handler is set on TBase while the object is a TC, so the event is also found through the
// ancestor.
TEST_F(ObjectLifetime, MarkingDestroyedHandsTheHostObjectToTheEventOnce) {
  TClassSymbol* base = Class(u"TBase");
  std::vector<void*> seen;
  base->SetOnObjectDestroy([&](void* host) { seen.push_back(host); });
  TClassSymbol* c = Class(u"TC", base);
  int host = 0;
  auto obj = New(c);
  obj->SetExternalObject(&host);
  EXPECT_EQ(obj->ExternalObject(), &host);
  obj->SetDestroyed(true);
  EXPECT_TRUE(obj->Destroyed());
  // The host object is handed over and then forgotten, so neither the second mark nor the final
  // release can report it again.
  EXPECT_EQ(obj->ExternalObject(), nullptr);
  obj->SetDestroyed(true);
  obj.reset();
  EXPECT_EQ(seen, std::vector<void*>{&host});

  // Freed without being marked: the event gets the host object then.
  auto other = New(c);
  other->SetExternalObject(&host);
  other.reset();
  EXPECT_EQ(seen, (std::vector<void*>{&host, &host}));

  // Arrays and interface values carry no host object.
  auto arr = TScriptDynamicArray::Create(Integer.get());
  EXPECT_EQ(arr->ExternalObject(), nullptr);
  ExpectAssertion([&] { arr->SetExternalObject(&host); }, u"zymExprs");
  ExpectAssertion([&] { arr->SetDestroyed(true); }, u"zymExprs");
}

// ---------------------------------------------------------------- with a program execution

TEST(ObjectRuntimeHooks, AProgramExecutionListsItsObjectsAndReleasesThemAtTheEnd) {
  TRunWorld w;
  TDestructorStandIn destructors;
  auto owner = MakeRef<TSymbolTable>();
  auto cls = MakeRef<TClassSymbol>(u"TC", nullptr);
  owner->AddSymbol(cls.get());
  auto field = MakeRef<TFieldSymbol>(u"other", cls.get(), cvPublic);
  cls->AddField(field.get());
  auto destroy = MakeRef<TSourceMethodSymbol>(u"Destroy", rkDestructor, cls.get(), cvPublic, false, int16_t(1));
  cls->AddMethod(destroy.get());
  int freed = 0;
  cls->SetOnObjectDestroy([&](void*) { ++freed; });
  // The global's cell is reserved before the execution is created, and the lambda uses its index
  // as an absolute stack position.
  const int32_t global = w.Prog->ReserveGlobalCells(1);

  auto exec = w.NewExec();
  TScriptObjList* list = LiveObjectsOf(*exec);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(static_cast<TzymLiveObjectList*>(list), exec->Objects());
  EXPECT_EQ(list->Execution, exec.get());

  int countInRun = -1;
  w.Add(NullPos, [&](TzymExecution& e) {
    TScriptObjList* objects = LiveObjectsOf(e);
    // A temporary: destroyed during the run.
    TScriptObjInstance::Create(cls.get(), e).reset();
    // A cycle nothing else holds, and one object held by a global.
    auto a = TScriptObjInstance::Create(cls.get(), objects);
    auto b = TScriptObjInstance::Create(cls.get(), objects);
    a->Data[0].SetObject(b.get());
    b->Data[0].SetObject(a.get());
    // The global's cell takes its own reference, so the object outlives the temporary one that
    // Create returned.
    e.Stack.Cells[global].SetObject(TScriptObjInstance::Create(cls.get(), objects).get());
    countInRun = objects->Count();
  });
  exec->BeginProgram();
  exec->RunBody();
  EXPECT_EQ(exec->Msgs().Count(), 0);
  // The pair in the cycle and the global's object make 3; the temporary has already left the list.
  EXPECT_EQ(countInRun, 3);
  EXPECT_EQ(exec->LiveObjectCount(), 3);
  EXPECT_EQ(destructors.calls, 1);
  // RunBody leaves the three objects alone, and FinishProgram strips them. With the temporary from
  // the run, the event has then fired 1 + 3 = 4 times.
  exec->FinishProgram();
  EXPECT_EQ(exec->LiveObjectCount(), 0);
  EXPECT_EQ(freed, 4);
  // Objects alive at the end of the run get no destructor call.
  EXPECT_EQ(destructors.calls, 1);
}

// A plain test execution gets a null list, so callers of LiveObjectsOf must be ready for null.
TEST(ObjectRuntimeHooks, OtherExecutionsHaveNoObjectList) {
  TTestWorld w;
  EXPECT_EQ(LiveObjectsOf(*w.Exec), nullptr);
  // Installing again changes nothing.
  auto before = RuntimeHooks().NewLiveObjectList;
  ASSERT_NE(before, nullptr);
  InstallObjectRuntime();
  EXPECT_EQ(RuntimeHooks().NewLiveObjectList, before);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// A random object graph (fields and arrays, cycles included) changed step by
// step: whatever the roots reach is never freed, and the end of the run
// frees everything, garbage cycles included.
TEST_F(ObjectLifetime, RandomGraphsFreeNothingReachableAndEverythingAtTheEnd) {
  TClassSymbol* c = Class(u"TNode");
  AddField(c, u"a", c);
  AddField(c, u"b", c);
  AddField(c, u"items", Dynamic(c));
  std::vector<bool> freed;
  // The host pointer carries an index into freed and not an address. The first object has index 0,
  // a null pointer, so the event must fire for a null host object too.
  c->SetOnObjectDestroy([&](void* id) { freed[size_t(reinterpret_cast<uintptr_t>(id))] = true; });
  constexpr int32_t kRoots = 6;
  uint64_t seed = 12345;
  auto next = [&](uint64_t bound) {
    // The fixed seed makes each run take the same walk. Unsigned overflow wraps by definition, and
    // the shift uses the high bits, as the low bits of such a generator repeat quickly. The bound
    // must not be 0.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % bound;
  };
  // Every object the roots reach, depth first.
  auto reachable = [&] {
    std::vector<TScriptObj*> seen, todo;
    for (int32_t r = 0; r < kRoots; ++r)
      if (auto* o = static_cast<TScriptObj*>(Cell(r).AsObject())) todo.push_back(o);
    while (!todo.empty()) {
      TScriptObj* o = todo.back();
      todo.pop_back();
      // Skipping objects already seen is what ends the walk on cycles.
      if (std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
      seen.push_back(o);
      for (int32_t f = 0; f < 2; ++f)
        if (auto* p = static_cast<TScriptObj*>(o->Data[f].AsObject())) todo.push_back(p);
      // Cell 2 is used without a nil check: each object is created with its own array, and the
      // steps change only that array's length and elements.
      auto* items = static_cast<TScriptDynamicArray*>(o->Data[2].AsObject());
      for (int32_t i = 0; i < items->ArrayLength(); ++i)
        if (auto* p = static_cast<TScriptObj*>(items->ElementCells(i)->AsObject())) todo.push_back(p);
    }
    return seen;
  };
  for (int step = 0; step < 3000; ++step) {
    // The pointers in live hold no references. They are valid because the set is built anew for
    // each step, before the step changes anything.
    std::vector<TScriptObj*> live = reachable();
    auto pick = [&]() -> TScriptObj* { return live.empty() ? nullptr : live[next(live.size())]; };
    switch (next(5)) {
      case 0: {  // a new object into a root
        auto o = New(c);
        // The index is the size before push_back, so the id must be set first to match the entry
        // added next.
        o->SetExternalObject(reinterpret_cast<void*>(uintptr_t(freed.size())));
        freed.push_back(false);
        Cell(int32_t(next(kRoots))).SetObject(o.get());
        break;
      }
      case 1:  // a field to another object, or nil
        // next(4) is 0 in one case of four, so a quarter of these writes store nil and cut links.
        if (TScriptObj* o = pick()) o->Data[int32_t(next(2))].SetObject(next(4) ? pick() : nullptr);
        break;
      case 2:
        if (TScriptObj* o = pick()) {  // an element added to an object's array
          auto* items = static_cast<TScriptDynamicArray*>(o->Data[2].AsObject());
          if (items->ArrayLength() < 8) items->AppendEmpty(1)->SetObject(pick());
        }
        break;
      case 3:
        if (TScriptObj* o = pick()) {  // an object's array emptied
          static_cast<TScriptDynamicArray*>(o->Data[2].AsObject())->SetArrayLength(0);
        }
        break;
      default:  // a root dropped
        Cell(int32_t(next(kRoots))).Clear();
        break;
    }
    for (TScriptObj* o : reachable()) {
      ASSERT_FALSE(freed[size_t(reinterpret_cast<uintptr_t>(o->ExternalObject()))]) << "step " << step;
      // The class is checked as well, since a stripped object would have a null class symbol.
      ASSERT_EQ(o->ClassSymbol(), c) << "step " << step;
    }
  }
  const auto freedDuringRun = std::count(freed.begin(), freed.end(), true);
  for (int32_t r = 0; r < kRoots; ++r) Cell(r).Clear();
  // What is left without roots is held by cycles only.
  const int cyclic = Objects.Count();
  // The walk made hundreds of objects, freed many during the run and left
  // many in garbage cycles.
  EXPECT_GT(freed.size(), 300u);
  // These bounds guard against a walk that proves nothing. About 3000 / 5 = 600 steps create an
  // object, so the limits leave ample room.
  EXPECT_GT(freedDuringRun, 100);
  EXPECT_GT(cyclic, 100);
  Objects.ReleaseAll();
  EXPECT_EQ(Objects.Count(), 0);
  EXPECT_EQ(std::count(freed.begin(), freed.end(), false), 0);
}

}  // namespace
}  // namespace zym::testing
