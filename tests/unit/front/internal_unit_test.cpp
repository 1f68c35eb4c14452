// The internal unit: registration, the static table built once per system
// table and shared through linked views, failures, and thread safety.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zym/exec/execution.h"
#include "zym/front/internal_functions.h"
#include "zym/front/internal_unit.h"
#include "zym/front/system_unit.h"
#include "support/test_world.h"
#include "zym/symbols/symbol_table.h"

namespace zym {
namespace {

// These tests register routines with an internal unit, build its table and inspect the symbols
// that come out. A build turns the registered entries into one sealed static table, cached for the
// system table it was made against, and returns a new linked view of it each time. A new
// registration or another system table leads to a new static table, while older views keep theirs.
// The thread tests check that both the loader and the static build happen once when several
// threads ask together.
class TNoOpFunc final : public TInternalFunction {
  ZYM_CLASS(TNoOpFunc, TInternalFunction)
 public:
  void Perform(TProgramInfo&) override {}
};

// Registering a class of this kind yields a TMagicFuncSymbol, while TNoOpFunc yields an ordinary
// function symbol; the tests use the pair to tell the two paths apart.
class TZeroMagic final : public TInternalMagicIntFunction {
  ZYM_CLASS(TZeroMagic, TInternalMagicIntFunction)
 public:
  int64_t ComputeInteger(const TCallArgs&) override { return 0; }
};

class InternalUnitTest : public ::testing::Test {
 protected:
  Ref<TSystemSymbols> system = BuildSystemTable();
  // Separate from the process-wide InternalUnit(), so the entry and build counts of one test do
  // not depend on the others.
  Ref<TInternalUnit> unit = MakeRef<TInternalUnit>();

  // Builds against the fixture's system table unless another is given. The class is checked before
  // the cast, which does no check itself.
  Ref<TLinkedSymbolTable> Build(TSystemSymbolTable* sys = nullptr) {
    Ref<TUnitSymbolTable> t = unit->BuildUnitTable(sys ? sys : system.get(), nullptr, nullptr);
    EXPECT_TRUE(t->Class().InheritsFrom(TLinkedSymbolTable::StaticClass()));
    return Ref<TLinkedSymbolTable>(static_cast<TLinkedSymbolTable*>(t.get()));
  }
  // Returns the message of the exception f throws, or a marker text if it throws none, so one
  // comparison covers both outcomes.
  static UnicodeString FailureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return UnicodeString(u"<no error>");
  }
};

TEST_F(InternalUnitTest, AnswersItsUnitFacts) {
  EXPECT_EQ(unit->NameOfUnit(), u"Internal");
  EXPECT_TRUE(unit->RequiredUnits().empty());
  EXPECT_EQ(unit->UnitFlags(), TzymUnitFlags(ufImplicitUse));
  EXPECT_EQ(InternalUnit().NameOfUnit(), u"Internal");
  // Both calls return the same object, one unit for the whole process.
  EXPECT_EQ(&InternalUnit(), &InternalUnit());
}

TEST_F(InternalUnitTest, TurnsEntriesIntoSymbolsInRegistrationOrder) {
  unit->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Alpha", {});
  unit->RegisterIntegerRoutine(InternalClass<TNoOpFunc>(), u"Beta", {u"a", u"Float"}, iffStateless);
  unit->RegisterIntegerRoutine(InternalClass<TZeroMagic>(), u"Gamma", {u"x", u"Integer"}, iffOverloaded);
  // Parameters are a flat list of name and type pairs, so these four strings make two parameters.
  // A leading @ makes a var parameter, and the text after = is the default value.
  unit->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Delta", {u"@v", u"Integer", u"s=1", u"String"});
  ASSERT_EQ(unit->EntryCount(), 4);

  Ref<TLinkedSymbolTable> view = Build();
  TStaticSymbolTable* table = view->StaticTable();
  ASSERT_EQ(table->SymbolTotal(), 4);
  const char16_t* order[] = {u"Alpha", u"Beta", u"Gamma", u"Delta"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(table->GetSymbol(i)->Name(), order[i]);
  EXPECT_TRUE(table->Sealed());

  // Lookups ignore case: the entry was registered as Alpha.
  auto* alpha = static_cast<TFuncSymbol*>(view->Lookup(u"ALPHA"));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->Kind(), rkProcedure);
  EXPECT_EQ(alpha->SymType(), nullptr);
  EXPECT_FALSE(alpha->Stateless());
  EXPECT_TRUE(IsExactly<TNoOpFunc>(*alpha->Executable()->ImplObject()));
  // The link runs both ways: the symbol holds its executable, and the executable knows its symbol.
  EXPECT_EQ(static_cast<TFunctionPrototype*>(alpha->Executable())->FuncSymbol(), alpha);

  auto* beta = static_cast<TFuncSymbol*>(view->Lookup(u"beta"));
  EXPECT_EQ(beta->Kind(), rkFunction);
  // Compared by pointer: the result type is the system table's own symbol.
  EXPECT_EQ(beta->SymType(), system->TypInteger);
  EXPECT_TRUE(beta->Stateless());
  EXPECT_FALSE(beta->Overloaded());
  EXPECT_EQ(beta->Param(0)->SymType(), system->TypFloat);
  // The parameter table sees the unit's table and, through it, the system.
  EXPECT_EQ(beta->Params()->Lookup(u"Gamma"), view->Lookup(u"Gamma"));
  EXPECT_EQ(beta->Params()->Lookup(u"TObject"), system->TypTObject);

  auto* gamma = static_cast<TFuncSymbol*>(view->Lookup(u"Gamma"));
  EXPECT_TRUE(IsExactly<TMagicFuncSymbol>(*gamma));
  EXPECT_TRUE(gamma->Overloaded());
  EXPECT_FALSE(gamma->Stateless());
  TInternalMagicFunction* magic = MagicFunctionOf(gamma);
  ASSERT_NE(magic, nullptr);
  EXPECT_EQ(magic->MagicResultKind(), mrInteger);
  // The magic function is the very object the symbol's executable holds, so there is no second
  // instance to keep in step.
  EXPECT_EQ(static_cast<TRefCountedObject*>(magic), gamma->Executable()->ImplObject());
  EXPECT_EQ(MagicFunctionOf(beta), nullptr);

  auto* delta = static_cast<TFuncSymbol*>(view->Lookup(u"Delta"));
  ASSERT_EQ(delta->ParamTotal(), 2);
  EXPECT_TRUE(IsExactly<TVarParamSymbol>(*delta->Param(0)));
  ASSERT_TRUE(IsExactly<TParamSymbolWithDefaultValue>(*delta->Param(1)));
  const TData& def = static_cast<TParamSymbolWithDefaultValue*>(delta->Param(1))->DefaultValue();
  // The default comes from the name string "s=1" and is stored as the string 1, matching the
  // declared String type.
  EXPECT_EQ(def[0].ToString(), u"1");
}

TEST_F(InternalUnitTest, AFailingEntryNamesItselfAndCachesNothing) {
  struct TCase {
    std::u16string_view name;
    std::vector<std::u16string_view> params;
    std::u16string_view result;
    std::u16string_view message;
  };
  const TCase cases[] = {
      {u"Bad", {u"x", u"NoSuchType"}, u"",
       u"AddInternalFunctions failed on Bad\r\nType \"NoSuchType\" not found for parameter \"x\" of function \"Bad\""},
      {u"NoResult", {}, u"Nothing", u"AddInternalFunctions failed on NoResult\r\nType \"Nothing\" unknown"},
      {u"VarDefault", {u"@v=1", u"Integer"}, u"",
       u"AddInternalFunctions failed on VarDefault\r\nvar parameter can't have a default value"},
      {u"ConstDefault", {u"&v=1", u"Integer"}, u"",
       u"AddInternalFunctions failed on ConstDefault\r\nconst parameter can't have a default value"},
  };
  for (const TCase& c : cases) {
    Ref<TInternalUnit> u = MakeRef<TInternalUnit>();
    // A valid entry comes first, so each failure strikes when the table already has content, and
    // that content must be discarded.
    u->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Good", {});
    // An empty result type registers a procedure; only the NoResult case names one, to make its
    // lookup fail.
    u->RegisterRoutine(InternalClass<TNoOpFunc>(), c.name, std::span(c.params), c.result, 0);
    EXPECT_EQ(FailureOf([&] { u->BuildUnitTable(system.get(), nullptr, nullptr); }), c.message);
    EXPECT_EQ(u->CachedTable(), nullptr);
    // Only completed builds are counted.
    EXPECT_EQ(u->TablesBuilt(), 0);
  }
}

TEST_F(InternalUnitTest, BuildsTheStaticTableOncePerSystemTable) {
  unit->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Alpha", {});
  Ref<TLinkedSymbolTable> first = Build();
  Ref<TLinkedSymbolTable> second = Build();
  EXPECT_EQ(unit->TablesBuilt(), 1);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->StaticTable(), second->StaticTable());
  EXPECT_EQ(first->StaticTable(), unit->CachedTable());
  // Each view holds one use.
  EXPECT_EQ(first->StaticTable()->UseCount(), 2);

  // A different system table gets a table of its own; views of the old one
  // keep it alive.
  Ref<TSystemSymbols> other = BuildSystemTable();
  Ref<TLinkedSymbolTable> third = Build(other.get());
  EXPECT_EQ(unit->TablesBuilt(), 2);
  EXPECT_NE(third->StaticTable(), first->StaticTable());
  EXPECT_NE(first->Lookup(u"Alpha"), nullptr);
  // Parameter types resolve through the system table the entries were built against, which is why
  // one static table cannot serve two system tables.
  EXPECT_EQ(static_cast<TFuncSymbol*>(third->Lookup(u"Alpha"))->Params()->Lookup(u"TObject"), other->TypTObject);
}

TEST_F(InternalUnitTest, ALaterRegistrationRebuildsTheTable) {
  unit->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Alpha", {});
  Ref<TLinkedSymbolTable> before = Build();
  unit->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Beta", {});
  Ref<TLinkedSymbolTable> after = Build();
  EXPECT_EQ(unit->TablesBuilt(), 2);
  // The older view still shows the table as it was built, without the new entry.
  EXPECT_EQ(before->Lookup(u"Beta"), nullptr);
  EXPECT_NE(after->Lookup(u"Beta"), nullptr);
}

// Adds a type that no other code here defines, so an entry using THookInt can be built only if
// this hook has already run.
void AddHookType(TSystemSymbolTable* system, TUnitMainSymbolList*, TSymbolTable* table) {
  auto alias = MakeRef<TAliasSymbol>(UnicodeString(u"THookInt"), system->TypInteger);
  table->AddSymbol(alias.get());
}

// The hooks here are plain functions, which cannot capture, so the count lives outside the test
// and is reset before use.
std::atomic<int> gOperatorHookCalls{0};
void CountOperatorHook(TSystemSymbolTable*, TSymbolTable* table, TOperators*) {
  // This hook is handed the linked view, not the static table beneath it.
  EXPECT_TRUE(table->Class().InheritsFrom(TLinkedSymbolTable::StaticClass()));
  ++gOperatorHookCalls;
}

TEST_F(InternalUnitTest, SymbolHooksRunBeforeTheEntriesAndOperatorHooksPerView) {
  unit->RegisterProcedure(InternalClass<TNoOpFunc>(), u"UsesHookType", {u"v", u"THookInt"});
  unit->RegisterSymbolsHook(&AddHookType);
  unit->RegisterOperatorsHook(&CountOperatorHook);
  gOperatorHookCalls = 0;
  Ref<TLinkedSymbolTable> view = Build();
  Ref<TLinkedSymbolTable> again = Build();
  TStaticSymbolTable* table = view->StaticTable();
  // One symbol from the hook and one from the entry. The hook's comes first although the entry was
  // registered before it.
  ASSERT_EQ(table->SymbolTotal(), 2);
  EXPECT_EQ(table->GetSymbol(0)->Name(), u"THookInt");
  // Two views mean two operator hook calls, while the static table is built once.
  EXPECT_EQ(gOperatorHookCalls.load(), 2);
  EXPECT_EQ(unit->TablesBuilt(), 1);
}

TEST_F(InternalUnitTest, WithoutAbsHandlersAnAbsCallIsRefusedAndItsArgumentReleased) {
  Ref<TTypedExpr> arg = MakeRef<testing::TTestBoolean>(true);
  TTypedExpr* raw = arg.get();
  // An extra reference keeps the object alive after arg is moved away. The count of 1 below is
  // this reference alone, which shows that CompileAbs released the one it was given.
  raw->Retain();
  EXPECT_EQ(unit->CompileAbs(std::move(arg)), nullptr);
  EXPECT_EQ(raw->RefCount(), 1);
  raw->Release();
}

TEST_F(InternalUnitTest, ConcurrentCompilationsShareOneStaticTable) {
  for (int i = 0; i < 40; ++i)
    unit->RegisterFloatRoutine(InternalClass<TNoOpFunc>(), u"F" + UnicodeString::FromInt(i), {u"v", u"Float"}, 1);
  constexpr int kThreads = 8;
  std::vector<Ref<TLinkedSymbolTable>> views(kThreads);
  std::vector<std::thread> threads;
  // Holds the threads back until all are created, so that their builds overlap as much as
  // possible.
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      Ref<TUnitSymbolTable> view = unit->BuildUnitTable(system.get(), nullptr, nullptr);
      // Lookups from several threads only read the sealed table.
      for (int i = 0; i < 40; ++i) EXPECT_NE(view->Lookup((u"f" + UnicodeString::FromInt(i)).view()), nullptr);
      // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed;
      // the views are read after the joins.
      views[size_t(t)] = Ref<TLinkedSymbolTable>(static_cast<TLinkedSymbolTable*>(view.get()));
    });
  }
  go = true;
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(unit->TablesBuilt(), 1);
  for (const auto& v : views) EXPECT_EQ(v->StaticTable(), views[0]->StaticTable());
}

std::atomic<int> gLoaderRuns{0};
// Registers on the unit while it is being loaded, which must not start the loader a second time.
void CountingLoader(TInternalUnit& unit) {
  ++gLoaderRuns;
  // Give other threads time to arrive while the loader runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  unit.RegisterProcedure(InternalClass<TNoOpFunc>(), u"Loaded", {});
}

TEST_F(InternalUnitTest, TheLoaderRunsOnceWhicheverThreadAsksFirst) {
  gLoaderRuns = 0;
  Ref<TInternalUnit> loaded = MakeRef<TInternalUnit>(&CountingLoader);
  // Making the unit does not run the loader; the first question about its entries does.
  EXPECT_EQ(gLoaderRuns.load(), 0);
  std::vector<std::thread> threads;
  std::atomic<int> sawOne{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // A thread that arrives during the loader's sleep must wait for it to finish. Reading 0
      // entries instead would leave sawOne below 8.
      if (loaded->EntryCount() == 1) ++sawOne;
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(gLoaderRuns.load(), 1);
  EXPECT_EQ(sawOne.load(), 8);
  // Registrations from outside the loader come after its entries.
  loaded->RegisterProcedure(InternalClass<TNoOpFunc>(), u"Later", {});
  std::vector<TRegisteredInternalFunction> entries = loaded->Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].RoutineName, u"Loaded");
  EXPECT_EQ(entries[1].RoutineName, u"Later");
  EXPECT_EQ(gLoaderRuns.load(), 1);
}

TEST_F(InternalUnitTest, TheProcessEntryPointIsIdempotentAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) threads.emplace_back([] { EnsureInternalRegistrations(); });
  for (std::thread& th : threads) th.join();
  // The unit is shared by the whole process, so the test compares the count before and after
  // another call and expects no fixed number.
  const int32_t entries = InternalUnit().EntryCount();
  EnsureInternalRegistrations();
  EXPECT_EQ(InternalUnit().EntryCount(), entries);
  EXPECT_NE(RuntimeHooks().NewProgramInfo, nullptr);
  EXPECT_NE(RuntimeHooks().NewAssertionObject, nullptr);
}

}  // namespace
}  // namespace zym
