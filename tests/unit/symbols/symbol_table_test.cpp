// Symbol tables: lookup order and filters, sorting, scopes, allocators,
// static and linked tables, unit parts and unit visibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/exceptions.h"
#include "zym/util/textcompare.h"
#include "unit/symbols/fixtures.h"

using namespace zym;
using zym::test::ExpectAssertion;

namespace {

// A symbol that counts its destructions.
class TProbeSymbol : public TSymbol {
  ZYM_CLASS(TProbeSymbol, TSymbol)
 public:
  // The type is passed as null and the class is not a type symbol, so a probe fails a lookup
  // filtered by type. The counter is optional, but if given it must outlive the symbol.
  TProbeSymbol(UnicodeString name, int* destroyed = nullptr) : TSymbol(std::move(name), nullptr), destroyed_(destroyed) {}

 protected:
  // Being protected, the destructor cannot be called from outside: a probe ends when its last
  // reference goes. That makes the counter a reliable sign of when a table let go of its symbols.
  ~TProbeSymbol() override {
    if (destroyed_) ++*destroyed_;
  }

 private:
  int* destroyed_;
};

// A member with a visibility of its own.
class TMemberProbe : public TSymbol {
  ZYM_CLASS(TMemberProbe, TSymbol)
 public:
  TMemberProbe(UnicodeString name, TzymVisibility v) : TSymbol(std::move(name), nullptr), v_(v) {}
  // Relies on the visibility values rising from private to public. A cvPrivate member answers true
  // when asked for cvPrivate and false for cvPublic; a cvPublic one answers true for both.
  bool VisibleAt(TzymVisibility v) const override { return v_ >= v; }

 private:
  TzymVisibility v_;
};

// Adds a new probe symbol to `table` and answers it (the table owns it).
TSymbol* AddProbe(TSymbolTable& table, const char16_t* name) {
  // The local reference ends with the function, so the returned pointer is good only while the
  // table holds the symbol. Removing it or clearing the table leaves the pointer dangling.
  auto sym = MakeRef<TProbeSymbol>(name);
  table.AddSymbol(sym.get());
  return sym.get();
}

// The names are copied out, so the list remains a fair snapshot even if the table reorders itself
// or loses symbols afterwards.
std::vector<std::u16string> NamesOf(const TSymbolTable& table) {
  std::vector<std::u16string> names;
  for (TSymbol* s : table) names.emplace_back(s->Name().view());
  return names;
}

// ---------------------------------------------------------------- order and sorting

TEST(SymbolTable, SixSymbolsKeepDeclarationOrderASeventhSortsByName) {
  auto table = MakeRef<TSymbolTable>();
  // The names are added in reverse order, so any sorting would show. At six symbols even a lookup
  // leaves the order alone.
  for (const char16_t* n : {u"f", u"e", u"d", u"c", u"b", u"a"}) AddProbe(*table, n);
  EXPECT_FALSE(table->Sorted());
  EXPECT_EQ(NamesOf(*table), (std::vector<std::u16string>{u"f", u"e", u"d", u"c", u"b", u"a"}));
  ASSERT_NE(table->LookupHere(u"c"), nullptr);
  EXPECT_EQ(NamesOf(*table), (std::vector<std::u16string>{u"f", u"e", u"d", u"c", u"b", u"a"}));

  // The seventh symbol crosses the limit, and from then on positions follow the names. An index
  // taken before this point no longer means the same symbol.
  AddProbe(*table, u"g");
  ASSERT_NE(table->LookupHere(u"a"), nullptr);
  EXPECT_TRUE(table->Sorted());
  EXPECT_EQ(NamesOf(*table), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}));
  // Later additions keep the order: the symbol stands at its sorted index.
  auto late = MakeRef<TProbeSymbol>(u"ca");
  table->AddSymbol(late.get());
  EXPECT_EQ(table->IndexOfSymbol(late.get()), 3);
  EXPECT_EQ(table->Symbols(3), late.get());
  EXPECT_EQ(NamesOf(*table), (std::vector<std::u16string>{u"a", u"b", u"c", u"ca", u"d", u"e", u"f", u"g"}));
}

// A large table against a model of its rules: the name order is the stable
// sort of the additions (equal names in order of addition, whatever their
// case), a lookup finds the most recent of equal names, ForEachHereNamed
// goes through equal names in table order, and removing a symbol (recent
// or old) leaves the rest in that order. Additions, lookups, removals and
// reads of positions are interleaved, so both the merged and the pending
// additions are exercised.
TEST(SymbolTable, ALargeTableFollowsTheModelOfItsOrder) {
  auto table = MakeRef<TSymbolTable>();
  std::vector<TSymbol*> model;  // in order of addition
  // The seed is fixed and this generator's sequence is laid down by the standard, so a failing
  // step can be repeated exactly.
  std::mt19937 rng(7);
  // Builds a three-letter name from r. For 28 the letters are c (28 % 26 = 2) and b (28 / 26 = 1),
  // giving ncb; for 27, which is divisible by 3, the first becomes a capital, giving nBb. Drawing
  // from only 400 values makes repeated names common over the run.
  auto nameOf = [&](uint32_t r) {
    std::u16string n = u"n" + std::u16string(1, char16_t(u'a' + r % 26)) + std::u16string(1, char16_t(u'a' + r / 26 % 26));
    if (r % 3 == 0) n[1] = char16_t(n[1] - 32);  // equal names differing in case
    return n;
  };
  // Sorts a copy, so model itself stays in order of addition. The sort must be stable: it is what
  // keeps equal names in the order they were added.
  auto expectedOrder = [&] {
    std::vector<TSymbol*> sorted = model;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TSymbol* a, TSymbol* b) { return CompareTextFast(a->Name(), b->Name()) < 0; });
    return sorted;
  };
  // Holds every probe to the end, including removed ones. The pointers in model thus stay valid,
  // and no new probe can get the address of an old one and pass for it.
  std::vector<Ref<TProbeSymbol>> keep;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t r = rng();
    // Out of ten draws about six add, two remove and two look up, so the table keeps growing.
    // Below ten symbols every step adds, so a removal always has something to pick from.
    if (r % 10 < 6 || model.size() < 10) {
      keep.push_back(MakeRef<TProbeSymbol>(UnicodeString(nameOf(rng() % 400))));
      table->AddSymbol(keep.back().get());
      model.push_back(keep.back().get());
    } else if (r % 10 < 8) {
      // A recent symbol or any one.
      const size_t i = r % 20 == 6 ? model.size() - 1 : rng() % model.size();
      // A draw with r % 20 equal to 6 takes the newest symbol and the others take any. The newest
      // may still be waiting to be merged into the sorted part, which is a separate path from
      // removing an old one.
      ASSERT_TRUE(table->RemoveSymbol(model[i]));
      model.erase(model.begin() + std::ptrdiff_t(i));
    } else {
      const std::u16string name = nameOf(rng() % 400);
      TSymbol* expected = nullptr;
      std::vector<TSymbol*> equal;
      for (TSymbol* sym : expectedOrder())
        if (SameTextFast(sym->Name(), name)) equal.push_back(sym);
      // The last of the equal names is the most recent one, because the expected order keeps
      // additions in sequence. With no match the lookup has to answer null and the visit has to
      // stay empty.
      if (!equal.empty()) expected = equal.back();
      ASSERT_EQ(table->LookupHere(name), expected) << step;
      std::vector<TSymbol*> visited;
      table->ForEachHereNamed(name, [&](TSymbol* s) {
        visited.push_back(s);
        return false;
      });
      ASSERT_EQ(visited, equal) << step;
    }
    ASSERT_EQ(table->SymbolTotal(), int32_t(model.size()));
    // Positions are read only now and then, because reading them needs the full order; in between,
    // additions can pile up. Step 0 always adds a symbol, so the order is not empty and the
    // remainder below is well defined.
    if (step % 97 == 0) {
      const std::vector<TSymbol*> order = expectedOrder();
      ASSERT_EQ(std::vector<TSymbol*>(table->begin(), table->end()), order) << step;
      const size_t i = rng() % order.size();
      ASSERT_EQ(table->IndexOfSymbol(order[i]), int32_t(i));
    }
  }
  EXPECT_EQ(std::vector<TSymbol*>(table->begin(), table->end()), expectedOrder());
}

TEST(SymbolTable, MostRecentOfEqualNamesWinsAtEverySize) {
  // For tables of 2..12 symbols, two (or three) named x among the others:
  // the last x added is found, before and after the table sorts itself.
  for (int total = 2; total <= 12; ++total) {
    // The last symbol is always an x, so firstX stops one short of it and there are at least two.
    // The sizes run across the point where a table starts sorting.
    for (int firstX = 0; firstX < total - 1; ++firstX) {
      auto table = MakeRef<TSymbolTable>();
      TSymbol* lastX = nullptr;
      for (int i = 0; i < total; ++i) {
        // Above eight symbols a third x is placed at half of firstX. With 9 symbols and firstX 4
        // the x names stand at 2, 4 and 8, and the one at 8 has to win. For firstX 0 the extra one
        // coincides with the first.
        const bool isX = i == firstX || i == total - 1 || (total > 8 && i == firstX / 2);
        std::u16string other = u"n" + std::u16string(1, char16_t(u'a' + i));
        TSymbol* s = AddProbe(*table, isX ? (i % 2 ? u"X" : u"x") : other.c_str());
        if (isX) lastX = s;
      }
      EXPECT_EQ(table->LookupHere(u"x"), lastX) << total << " symbols, first x at " << firstX;
      EXPECT_EQ(table->Lookup(u"X"), lastX) << total << " symbols, first x at " << firstX;
    }
  }
}

TEST(SymbolTable, NamesCompareWithoutCaseIncludingLettersAbove127) {
  auto table = MakeRef<TSymbolTable>();
  TSymbol* foo = AddProbe(*table, u"Foo");
  TSymbol* umlaut = AddProbe(*table, u"\u00C4rger");
  TSymbol* omega = AddProbe(*table, u"\u03A9mega");
  // Besides case, the list covers a shorter and a longer name than Foo, a different accented
  // letter, and the empty name, which finds nothing.
  struct Case {
    const char16_t* name;
    TSymbol* expected;
  } cases[] = {
      {u"FOO", foo},          {u"foo", foo},           {u"fo", nullptr},        {u"Fooo", nullptr},
      {u"\u00E4RGER", umlaut}, {u"\u00D6rger", nullptr}, {u"\u03C9MEGA", omega}, {u"", nullptr},
  };
  // The same answers from a linear and from a sorted table.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) EXPECT_EQ(table->LookupHere(c.name), c.expected) << pass;
    // Three symbols plus these four make seven, so the table becomes sorted and the second pass
    // repeats the same questions on it. That pass adds the four names again, which does no harm to
    // the names being checked.
    for (const char16_t* n : {u"p1", u"p2", u"p3", u"p4"}) AddProbe(*table, n);
    ASSERT_TRUE(table->Sorted());
  }
}

TEST(SymbolTable, UnsortedTablesNeverReorder) {
  auto params = MakeRef<TParamsSymbolTable>();
  auto conditions = MakeRef<TConditionsSymbolTable>();
  std::vector<std::u16string> expected;
  // Twelve names from z down to o are well past the size at which an ordinary table sorts.
  // Parameters are addressed by position, so a reordering here would mix them up.
  for (int i = 0; i < 12; ++i) {
    std::u16string name(1, char16_t(u'z' - i));
    expected.push_back(name);
    AddProbe(*params, name.c_str());
    AddProbe(*conditions, name.c_str());
  }
  ASSERT_NE(params->LookupHere(u"q"), nullptr);
  EXPECT_FALSE(params->Sorted());
  EXPECT_EQ(NamesOf(*params), expected);
  EXPECT_EQ(NamesOf(*conditions), expected);
}

TEST(SymbolTable, ReverseEnumerationRemoveAndClear) {
  // Declared before the table and the held references, so it is still there when the last probe is
  // destroyed.
  int destroyed = 0;
  auto table = MakeRef<TSymbolTable>();
  std::vector<Ref<TSymbol>> held;
  for (const char16_t* n : {u"a", u"b", u"c"}) {
    held.push_back(MakeRef<TProbeSymbol>(n, &destroyed));
    table->AddSymbol(held.back().get());
  }
  std::u16string order;
  for (TSymbol* s : table->ReverseSymbols()) order += s->Name().view();
  EXPECT_EQ(order, u"cba");

  EXPECT_TRUE(table->RemoveSymbol(held[1].get()));
  // Removing a symbol that is no longer in the table is not an error; it answers false and changes
  // nothing.
  EXPECT_FALSE(table->RemoveSymbol(held[1].get()));
  EXPECT_EQ(held[1]->RefCount(), 1);  // the table's reference went
  EXPECT_EQ(NamesOf(*table), (std::vector<std::u16string>{u"a", u"c"}));
  held.clear();
  EXPECT_EQ(destroyed, 1);  // b: only the table held a and c
  // The table has the last references to a and c by now, so clearing it destroys both and the
  // count goes from 1 to 3.
  table->Clear();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(table->SymbolTotal(), 0);
}

// ---------------------------------------------------------------- lookup through scopes

TEST(SymbolTable, LookupSearchesParentsInOrder) {
  auto inner = MakeRef<TSymbolTable>();
  auto first = MakeRef<TSymbolTable>();
  auto second = MakeRef<TSymbolTable>();
  // Parents are asked in the order they were appended, so shared is found in first and the one in
  // second stays hidden. Only names that first lacks, such as deep, come from second.
  inner->AppendParent(first.get());
  inner->AppendParent(second.get());
  TSymbol* inFirst = AddProbe(*first, u"shared");
  AddProbe(*second, u"shared");
  TSymbol* onlySecond = AddProbe(*second, u"deep");
  TSymbol* local = AddProbe(*inner, u"local");

  EXPECT_EQ(inner->Lookup(u"local"), local);
  EXPECT_EQ(inner->Lookup(u"shared"), inFirst);
  EXPECT_EQ(inner->Lookup(u"deep"), onlySecond);
  EXPECT_EQ(inner->LookupHere(u"shared"), nullptr);
  EXPECT_EQ(inner->Lookup(u"missing"), nullptr);

  // DropParent answers the index the parent had, or -1 if it was not a parent. Once first is gone,
  // the same name resolves to the symbol in second.
  EXPECT_EQ(inner->DropParent(first.get()), 0);
  EXPECT_EQ(inner->DropParent(first.get()), -1);
  EXPECT_EQ(inner->Lookup(u"shared"), second->LookupHere(u"shared"));
  // Inserting at index 0 puts the table ahead of the remaining parent, so first gets back its
  // place in the search order.
  inner->PutParentAt(0, first.get());
  EXPECT_EQ(inner->Parents(0), first.get());
  inner->DropAllParents();
  EXPECT_EQ(inner->ParentTotal(), 0);
  EXPECT_EQ(inner->Lookup(u"shared"), nullptr);
}

TEST(SymbolTable, ClassFilterAndVisibility) {
  auto outer = MakeRef<TSymbolTable>();
  auto inner = MakeRef<TSymbolTable>(outer.get());
  auto outerType = MakeRef<TTypeSymbol>(u"T", nullptr);
  outer->AddSymbol(outerType.get());
  AddProbe(*inner, u"T");  // not a type, and it hides the outer T

  const ClassInfo* typeClass = &TTypeSymbol::StaticClass();
  // The class filter is applied after the name is found. The probe T ends the search although it
  // is not a type, so the result is null and not the outer type T.
  EXPECT_EQ(inner->LookupHere(u"T", typeClass), nullptr);
  EXPECT_EQ(inner->Lookup(u"T", cvMagic, typeClass), nullptr);
  EXPECT_NE(inner->Lookup(u"T"), nullptr);
  EXPECT_EQ(outer->Lookup(u"T", cvMagic, typeClass), outerType.get());
  // A subclass passes the filter.
  auto unit = MakeRef<TUnitSymbol>(u"U", nullptr, false);
  inner->AddSymbol(unit.get());
  EXPECT_EQ(inner->Lookup(u"U", cvMagic, typeClass), unit.get());

  // A symbol that is not visible at the asked level lets the search go on.
  auto hidden = MakeRef<TMemberProbe>(u"m", cvPrivate);
  auto shown = MakeRef<TMemberProbe>(u"m", cvPublic);
  inner->AddSymbol(hidden.get());
  outer->AddSymbol(shown.get());
  // Visibility works differently from the class filter: an invisible symbol is passed over and the
  // parent is asked. At cvPublic the inner private m is skipped and the outer one found; at
  // cvPublished neither qualifies.
  EXPECT_EQ(inner->Lookup(u"m", cvPrivate), hidden.get());
  EXPECT_EQ(inner->Lookup(u"m", cvPublic), shown.get());
  EXPECT_EQ(inner->Lookup(u"m", cvPublished), nullptr);
}

TEST(SymbolTable, MemberTablesAskMemberParentsAndHideAncestorsPrivates) {
  auto base = MakeRef<TMembersSymbolTable>(nullptr);
  auto derived = MakeRef<TMembersSymbolTable>(nullptr);
  auto scope = MakeRef<TSymbolTable>();
  derived->AppendParent(scope.get());  // not a member table: never asked
  derived->AppendParent(base.get());
  auto basePrivate = MakeRef<TMemberProbe>(u"p", cvPrivate);
  auto baseProtected = MakeRef<TMemberProbe>(u"q", cvProtected);
  auto ownPrivate = MakeRef<TMemberProbe>(u"r", cvPrivate);
  base->AddSymbol(basePrivate.get());
  base->AddSymbol(baseProtected.get());
  derived->AddSymbol(ownPrivate.get());
  AddProbe(*scope, u"s");

  // A member table raises the level when it goes on to its ancestor: p, private in base, is not
  // found from derived even at cvPrivate, while its own private r is. Asking with cvMagic lifts
  // this rule and finds p.
  struct Case {
    const char16_t* name;
    TzymVisibility least;
    TSymbol* expected;
  } cases[] = {
      {u"r", cvPrivate, ownPrivate.get()},   {u"r", cvProtected, nullptr},
      {u"q", cvPrivate, baseProtected.get()}, {u"q", cvProtected, baseProtected.get()},
      {u"q", cvPublic, nullptr},              {u"p", cvPrivate, nullptr},
      {u"p", cvMagic, basePrivate.get()},     {u"s", cvMagic, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(derived->Lookup(c.name, c.least), c.expected) << int(c.least);
  // Asked directly, base does give its private member, so the hiding comes from the step to the
  // ancestor and not from the symbol.
  EXPECT_EQ(base->Lookup(u"p", cvPrivate), basePrivate.get());
}

TEST(SymbolTable, ForEachInScopeNamedVisitsADiamondOnce) {
  //      top
  //     /   \.
  //  left   right
  //     \   /
  //     bottom
  auto top = MakeRef<TSymbolTable>();
  auto left = MakeRef<TSymbolTable>(top.get());
  auto right = MakeRef<TSymbolTable>(top.get());
  auto bottom = MakeRef<TSymbolTable>(left.get());
  bottom->AppendParent(right.get());
  std::vector<TSymbol*> xs;
  // The list order sets the indexes used below: 0 is bottom, 1 is left, 2 is right and 3 is top.
  for (TSymbolTable* t : {bottom.get(), left.get(), right.get(), top.get()}) xs.push_back(AddProbe(*t, u"x"));
  TSymbol* secondTopX = AddProbe(*top, u"X");
  AddProbe(*top, u"y");

  std::vector<TSymbol*> seen;
  EXPECT_FALSE(bottom->ForEachInScopeNamed(u"x", [&](TSymbol* s) {
    seen.push_back(s);
    return false;
  }));
  // Bottom first, then the first parent's branch, each table once.
  EXPECT_EQ(seen, (std::vector<TSymbol*>{xs[0], xs[1], xs[3], secondTopX, xs[2]}));

  int calls = 0;
  // Returning true ends the walk at the symbol in left after two calls, and the enumeration passes
  // that true on to its caller.
  EXPECT_TRUE(bottom->ForEachInScopeNamed(u"x", [&](TSymbol* s) {
    ++calls;
    return s == xs[1];
  }));
  EXPECT_EQ(calls, 2);

  // ForEachHereNamed stays in one table, in table order, also when sorted.
  for (const char16_t* n : {u"a", u"b", u"c", u"d", u"e"}) AddProbe(*top, n);
  ASSERT_TRUE(top->Sorted());
  seen.clear();
  top->ForEachHereNamed(u"x", [&](TSymbol* s) {
    seen.push_back(s);
    return false;
  });
  EXPECT_EQ(seen, (std::vector<TSymbol*>{xs[3], secondTopX}));
}

// ---------------------------------------------------------------- allocation

TEST(SymbolTable, DataSymbolsGetFrameAddresses) {
  auto one = MakeRef<TTypeSymbol>(u"One", nullptr);
  one->SetSize(1);
  auto two = MakeRef<TTypeSymbol>(u"Two", nullptr);
  two->SetSize(2);

  // Downward allocation adds the size first and negates the sum: sizes 1, 1, 2 give -1, -2, -4.
  // Upward allocation hands out the current value and then adds: starting at 5, sizes 2 and 1 give
  // 5 and 7 and leave 8 as the next.
  struct Case {
    TStackAllocator allocator;
    std::vector<TTypeSymbol*> types;
    std::vector<int32_t> offsets;
    int32_t next;
  } cases[] = {
      {TStackAllocator::DownwardAt(2), {one.get(), one.get(), two.get()}, {-1, -2, -4}, 4},
      {TStackAllocator::Upward(0, 0), {one.get(), two.get(), one.get()}, {0, 1, 3}, 4},
      {TStackAllocator::Upward(5, 1), {two.get(), one.get()}, {5, 7}, 8},
  };
  // The loop variable must be a modifiable reference: the table advances the allocator through its
  // address, and NextOffset is read back from that same object afterwards.
  for (Case& c : cases) {
    auto table = MakeRef<TUnSortedSymbolTable>(nullptr, &c.allocator);
    std::vector<Ref<TDataSymbol>> vars;
    for (TTypeSymbol* t : c.types) {
      vars.push_back(MakeRef<TDataSymbol>(u"v", t));
      table->AddSymbol(vars.back().get());
    }
    for (size_t i = 0; i < vars.size(); ++i) {
      EXPECT_EQ(vars[i]->FrameOffset(), c.offsets[i]) << i;
      EXPECT_EQ(vars[i]->NestLevel(), c.allocator.NestLevel);
    }
    EXPECT_EQ(c.allocator.NextOffset, c.next);
  }

  // Symbols that are not data symbols, and tables without an allocator,
  // allocate nothing.
  TStackAllocator alloc = TStackAllocator::Upward(0, 0);
  auto table = MakeRef<TSymbolTable>(nullptr, &alloc);
  AddProbe(*table, u"p");
  // A constant carries its value in the symbol and needs no cell in the frame, so adding it leaves
  // NextOffset at 0, just like the probe before it.
  auto c = MakeRef<TConstSymbol>(u"c", one.get(), Variant::Int(1));
  table->AddSymbol(c.get());
  EXPECT_EQ(alloc.NextOffset, 0);
  auto plain = MakeRef<TSymbolTable>();
  auto v = MakeRef<TDataSymbol>(u"v", two.get());
  // The offset is set beforehand so that a change would be noticed: a table without an allocator
  // must leave it as it is.
  v->SetFrameOffset(9);
  plain->AddSymbol(v.get());
  EXPECT_EQ(v->FrameOffset(), 9);
}

TEST(SymbolTable, FrameBeyondTheCellLimitIsRefused) {
  // One cell is left below the limit. The first request takes it and is still allowed, since the
  // total then equals the limit; the next would go beyond it and throws.
  TStackAllocator alloc = TStackAllocator::Upward(int32_t(kMaxDataCells - 1), 0);
  EXPECT_EQ(alloc.Allocate(1), kMaxDataCells - 1);
  try {
    alloc.Allocate(1);
    ADD_FAILURE() << "no exception";
  } catch (const EDataSizeExceeded& e) {
    EXPECT_EQ(e.Message(), u"Maximal data size exceeded");
  }
}

// ---------------------------------------------------------------- static and linked tables

TEST(StaticSymbolTable, UsesParentsAndLifetime) {
  int destroyed = 0;
  auto system = MakeRef<TSystemSymbolTable>();
  auto unit = MakeRef<TStaticSymbolTable>(system.get());
  // Being named as the parent of unit counts as one use. Uses are counted apart from plain
  // references and decide how long a static table lives.
  EXPECT_EQ(system->UseCount(), 1);
  system->AddSymbol(MakeRef<TProbeSymbol>(u"sys", &destroyed).get());

  {
    // A linked view takes a use; a static table given a linked view as a
    // parent stores (and uses) the static table behind it.
    auto view = MakeRef<TLinkedSymbolTable>(system.get());
    EXPECT_EQ(system->UseCount(), 2);
    auto other = MakeRef<TStaticSymbolTable>();
    other->AppendParent(view.get());
    EXPECT_EQ(other->Parents(0), system.get());
    EXPECT_EQ(system->UseCount(), 3);
    // Dropping by the view works as well as appending by it: the view is again translated to its
    // static table, found at index 0. The use that was taken ends with it.
    EXPECT_EQ(other->DropParent(view.get()), 0);
    EXPECT_EQ(system->UseCount(), 2);
    // This parent is left in place on purpose, so that the end of the block has to give back two
    // uses, one from other and one from view, taking the count from 3 to 1.
    other->AppendParent(system.get());
    EXPECT_EQ(system->UseCount(), 3);
  }
  EXPECT_EQ(system->UseCount(), 1);  // other's and view's uses ended with them

  // Anything but a static or linked table is refused.
  auto plain = MakeRef<TSymbolTable>();
  // The refusal has to come before anything is changed: after both failed calls unit still has its
  // one parent and the use count of system is still 1.
  ExpectAssertion([&] { unit->AppendParent(plain.get()); }, u"Invalid use of static symbols!");
  auto unitTable = MakeRef<TUnitSymbolTable>();
  ExpectAssertion([&] { unit->PutParentAt(0, unitTable.get()); }, u"Invalid use of static symbols!");
  EXPECT_EQ(unit->ParentTotal(), 1);
  EXPECT_EQ(system->UseCount(), 1);
  ExpectAssertion([&] { unit->ReleaseUse(); });  // nobody uses `unit`
  EXPECT_EQ(unit->UseCount(), 0);

  // The creator's release does not end a table that is still in use.
  TStaticSymbolTable* raw = system.get();
  system = nullptr;
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(raw->UseCount(), 1);
  unit->DropAllParents();
  EXPECT_EQ(destroyed, 1);
}

TEST(StaticSymbolTable, SealSortsOnceAndFreezes) {
  auto table = MakeRef<TStaticSymbolTable>();
  // Nine names in falling order with b at index 6 and again at index 8. The later one has to be
  // found both before and after sealing, so the sort must not swap the two.
  const char16_t* names[] = {u"h", u"g", u"f", u"e", u"d", u"c", u"b", u"a", u"b"};
  std::vector<TSymbol*> added;
  for (const char16_t* n : names) added.push_back(AddProbe(*table, n));
  // Filling appends; lookups before sealing search linearly.
  EXPECT_FALSE(table->Sorted());
  EXPECT_EQ(table->LookupHere(u"b"), added[8]);
  table->Seal();
  EXPECT_TRUE(table->Sorted());
  EXPECT_EQ(NamesOf(*table),
            (std::vector<std::u16string>{u"a", u"b", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}));
  EXPECT_EQ(table->LookupHere(u"b"), added[8]);
  auto late = MakeRef<TProbeSymbol>(u"late");
  // A sealed table no longer takes symbols. Everything has to be added before Seal, since the
  // table may be shared afterwards.
  ExpectAssertion([&] { table->AddSymbol(late.get()); });
  // A small table stays in declaration order when sealed.
  auto small = MakeRef<TStaticSymbolTable>();
  AddProbe(*small, u"b");
  AddProbe(*small, u"a");
  small->Seal();
  EXPECT_EQ(NamesOf(*small), (std::vector<std::u16string>{u"b", u"a"}));
}

TEST(StaticSymbolTable, LinkedViewAsksTheStaticTableFirst) {
  auto shared = MakeRef<TStaticSymbolTable>();
  TSymbol* sharedX = AddProbe(*shared, u"x");
  shared->Seal();
  auto outer = MakeRef<TSymbolTable>();
  TSymbol* outerY = AddProbe(*outer, u"y");
  // The search order of the view is the static table, then its own symbols, then its parent. The
  // view's own x is therefore never found, while z and y are reached in the later steps.
  auto view = MakeRef<TLinkedSymbolTable>(shared.get(), outer.get());
  AddProbe(*view, u"x");
  TSymbol* ownZ = AddProbe(*view, u"z");

  EXPECT_EQ(view->LookupHere(u"x"), sharedX);
  EXPECT_EQ(view->Lookup(u"x"), sharedX);
  EXPECT_EQ(view->LookupHere(u"z"), ownZ);
  EXPECT_EQ(view->Lookup(u"y"), outerY);
  std::vector<TSymbol*> seen;
  auto collect = [&](TSymbol* s) {
    seen.push_back(s);
    return false;
  };
  // The enumeration differs from LookupHere, which does find z in the view. Because nothing was
  // collected here, seen can be reused for x without clearing it.
  view->ForEachHereNamed(u"z", collect);
  EXPECT_TRUE(seen.empty());  // enumerations see the static table only
  view->ForEachHereNamed(u"x", collect);
  EXPECT_EQ(seen, std::vector<TSymbol*>{sharedX});
  EXPECT_TRUE(view->BelongsToUnit());
}

// ---------------------------------------------------------------- units

TEST(UnitSymbols, UnitMadeVisibleLastIsSearchedFirst) {
  auto root = MakeRef<TProgramSymbolTable>();
  auto tableA = MakeRef<TUnitSymbolTable>();
  auto tableB = MakeRef<TUnitSymbolTable>();
  TSymbol* inA = AddProbe(*tableA, u"both");
  TSymbol* inB = AddProbe(*tableB, u"both");
  TSymbol* onlyA = AddProbe(*tableA, u"onlyA");
  auto unitA = MakeRef<TUnitMainSymbol>(u"A", tableA.get());
  auto unitB = MakeRef<TUnitMainSymbol>(u"B", tableB.get());
  // The flag says whether the unit was brought in implicitly, and the unit symbol made in the root
  // table keeps it. Each call also puts the unit's table in front of the root's parents, so B,
  // added second, is asked first.
  unitA->MakeVisibleIn(*root, true);
  unitB->MakeVisibleIn(*root, false);

  EXPECT_EQ(root->Lookup(u"both"), inB);
  EXPECT_NE(root->Lookup(u"both"), inA);
  EXPECT_EQ(root->Lookup(u"onlyA"), onlyA);
  EXPECT_EQ(root->Parents(0), tableB.get());
  EXPECT_EQ(root->Parents(1), tableA.get());
  // Passing the unit class as a filter makes the cast valid: a symbol of another class would come
  // back as null and be stopped by the next check.
  auto* symA = static_cast<TUnitSymbol*>(root->LookupHere(u"a", &TUnitSymbol::StaticClass()));
  ASSERT_NE(symA, nullptr);
  EXPECT_EQ(symA->MainSymbol(), unitA.get());
  EXPECT_TRUE(symA->Implicit());
  auto* symB = static_cast<TUnitSymbol*>(root->LookupHere(u"B"));
  EXPECT_FALSE(symB->Implicit());
}

TEST(UnitSymbols, DottedNamesFormNameSpaces) {
  auto root = MakeRef<TProgramSymbolTable>();
  auto t1 = MakeRef<TUnitSymbolTable>();
  auto t2 = MakeRef<TUnitSymbolTable>();
  auto t3 = MakeRef<TUnitSymbolTable>();
  auto util = MakeRef<TUnitMainSymbol>(u"Sys.Util", t1.get());
  auto text = MakeRef<TUnitMainSymbol>(u"Sys.Text", t2.get());
  auto sys = MakeRef<TUnitMainSymbol>(u"Sys", t3.get());
  // Making Sys.Util visible adds two symbols to the root: one under the full name and one for the
  // prefix Sys. Sys.Text finds the prefix already there and joins it, which gives the total of 2
  // below.
  util->MakeVisibleIn(*root, false);
  text->MakeVisibleIn(*root, false);

  auto* ns = static_cast<TUnitSymbol*>(root->LookupHere(u"sys"));
  ASSERT_NE(ns, nullptr);
  EXPECT_EQ(ns->MainSymbol(), nullptr);
  EXPECT_EQ(ns->NamespaceUnitTotal(), 2);
  auto* full = static_cast<TUnitSymbol*>(root->LookupHere(u"Sys.Util"));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->MainSymbol(), util.get());

  EXPECT_EQ(ns->FindNamespaceUnit(u"SYS.UTIL"), full);
  EXPECT_EQ(ns->FindNamespaceUnit(u"Sys"), nullptr);  // not a unit itself yet
  // A name-space test takes the whole prefix and nothing else: part of it (Sy), a full unit name
  // (Sys.Util) and the start of one (Sys.Te) are all turned down.
  EXPECT_TRUE(ns->PossibleNamespace(u"sys"));
  EXPECT_FALSE(ns->PossibleNamespace(u"Sy"));
  EXPECT_FALSE(ns->PossibleNamespace(u"Sys.Util"));
  EXPECT_FALSE(ns->PossibleNamespace(u"Sys.Te"));

  // The undotted unit of the same name takes over the name-space symbol.
  sys->MakeVisibleIn(*root, false);
  // The existing symbol is kept and merely gets its main symbol, so pointers to it remain good.
  // From now on it also finds itself as a unit by the undotted name.
  EXPECT_EQ(root->LookupHere(u"Sys"), ns);
  EXPECT_EQ(ns->MainSymbol(), sys.get());
  EXPECT_EQ(ns->FindNamespaceUnit(u"sys"), ns);
  EXPECT_EQ(root->ParentTotal(), 3);
  EXPECT_EQ(root->Parents(0), t3.get());

  // A name-space symbol already taken by another unit is an internal fault.
  auto clash = MakeRef<TUnitMainSymbol>(u"SYS", MakeRef<TUnitSymbolTable>().get());
  ExpectAssertion([&] { clash->MakeVisibleIn(*root, false); });
}

TEST(UnitSymbols, SaveAndRestoreParents) {
  auto other = MakeRef<TSymbolTable>();
  auto table = MakeRef<TUnitSymbolTable>(other.get());
  auto other2 = MakeRef<TSymbolTable>();
  table->AppendParent(other2.get());
  auto unit = MakeRef<TUnitMainSymbol>(u"U", table.get());
  ExpectAssertion([&] { unit->RestoreParents(); });  // the table still has parents
  // Saving moves the parents from the table to the unit symbol, and restoring moves them back in
  // the same order. The calls must alternate: restoring onto a table that has parents, or saving
  // when there are none, asserts.
  unit->SaveParents();
  EXPECT_EQ(table->ParentTotal(), 0);
  EXPECT_EQ(unit->SavedParentTotal(), 2);
  ExpectAssertion([&] { unit->SaveParents(); });  // no parents to save
  unit->RestoreParents();
  EXPECT_EQ(table->ParentTotal(), 2);
  EXPECT_EQ(table->Parents(0), other.get());
  EXPECT_EQ(unit->SavedParentTotal(), 0);

  // A static unit table keeps its parents alive while they are saved.
  int destroyed = 0;
  auto base = MakeRef<TStaticSymbolTable>();
  base->AddSymbol(MakeRef<TProbeSymbol>(u"b", &destroyed).get());
  auto shared = MakeRef<TStaticSymbolTable>(base.get());
  auto sharedUnit = MakeRef<TUnitMainSymbol>(u"S", shared.get());
  sharedUnit->SaveParents();
  // The base is out of the test's hands and, while saved, not a parent of any table. Only a use
  // held by the unit symbol keeps it alive until the parents are restored.
  base = nullptr;
  EXPECT_EQ(destroyed, 0);
  sharedUnit->RestoreParents();
  EXPECT_EQ(shared->Parents(0)->LookupHere(u"b")->Name(), u"b");
  shared->DropAllParents();
  EXPECT_EQ(destroyed, 1);
}

TEST(UnitSymbols, PrivateAndImplementationParts) {
  TStackAllocator globals = TStackAllocator::Upward(0, 0);
  auto table = MakeRef<TUnitSymbolTable>(nullptr, &globals);
  auto unit = MakeRef<TUnitMainSymbol>(u"U", table.get());
  auto priv = MakeRef<TUnitPrivateTable>(table.get());
  EXPECT_EQ(priv->Parents(0), table.get());
  // The private part shares the very allocator of the unit table instead of having a copy, so
  // variables of both draw from one run of cells.
  EXPECT_EQ(priv->Allocator(), &globals);
  EXPECT_TRUE(priv->BelongsToUnit());

  EXPECT_FALSE(unit->HasAuxiliaryTable());
  // The constructor hands the table to the unit symbol, which keeps a reference. The creator's own
  // reference is released below, after which impl is valid only as long as unit lives.
  TSymbolTable* impl = new TUnitImplementationTable(unit.get());
  EXPECT_EQ(unit->ImplementationTable(), impl);
  impl->Release();  // the unit main symbol owns it now
  EXPECT_FALSE(impl->BelongsToUnit());
  EXPECT_EQ(impl->ParentTotal(), 2);
  EXPECT_EQ(impl->Parents(0), table.get());
  ASSERT_TRUE(unit->HasAuxiliaryTable());
  // Creating the implementation part also brought the auxiliary table into being: before, the unit
  // had none. The unit's own table is asked first and the auxiliary one after it.
  EXPECT_EQ(impl->Parents(1), unit->AuxiliaryTable());
  // The auxiliary table is made once and sits among the unit table's parents.
  EXPECT_EQ(unit->AuxiliaryTable(), unit->AuxiliaryTable());
  EXPECT_EQ(table->ParentTotal(), 1);
  EXPECT_EQ(table->Parents(0), unit->AuxiliaryTable());

  // Variables of the implementation part take global cells.
  auto one = MakeRef<TTypeSymbol>(u"One", nullptr);
  one->SetSize(1);
  auto v1 = MakeRef<TDataSymbol>(u"a", one.get());
  auto v2 = MakeRef<TDataSymbol>(u"b", one.get());
  // The order matters for the result: a, in the unit table, takes cell 0 and b, in the
  // implementation part, takes cell 1, because both tables advance the same allocator.
  table->AddSymbol(v1.get());
  impl->AddSymbol(v2.get());
  EXPECT_EQ(v2->FrameOffset(), 1);
  EXPECT_TRUE(table->BelongsToUnit());
  EXPECT_FALSE(MakeRef<TProgramSymbolTable>()->BelongsToUnit());
}

TEST(UnitSymbols, ProgramTableKeepsSymbolsMadeOnTheFly) {
  int destroyed = 0;
  {
    auto root = MakeRef<TProgramSymbolTable>();
    // Keeping a symbol only ties its lifetime to the table. It is not listed and does not count as
    // one of its symbols, and it is destroyed together with the table at the end of the block.
    root->KeepSymbol(MakeRef<TProbeSymbol>(u"anon", &destroyed).get());
    EXPECT_EQ(root->KeptTotal(), 1);
    EXPECT_EQ(root->SymbolTotal(), 0);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
  // The name is made from the file name with "$i " in front. As it contains a space and a dollar
  // sign, it cannot equal an ordinary identifier in the same table.
  auto include = MakeRef<TIncludeSymbol>(u"lib.inc");
  EXPECT_EQ(include->Name(), u"$i lib.inc");
}

}  // namespace
