// Compact list, stacks, simple and sorted lists, hash set and hash map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "zym/util/containers.h"
#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

using namespace zym;

namespace {

// Raises ETightListOutOfBound with its fixed text.
void ExpectOutOfBounds(const std::function<void()>& f, const std::string& what) {
  try {
    // An exception of another type passes through the helper and fails the whole test, while a
    // missing one is recorded and lets the caller go on.
    f();
    ADD_FAILURE() << what << ": no exception";
  } catch (const ETightListOutOfBound& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds") << what;
  }
}

// An object that logs its destruction.
struct Logged : TRefCountedObject {
  ZYM_CLASS(Logged, TRefCountedObject)
 public:
  Logged(int id, std::vector<int>* log) : id_(id), log_(log) {}
  // The order of ids in the log is the order of destruction, which the release tests compare.
  ~Logged() override { log_->push_back(id_); }

 private:
  int id_;
  // Not owned: the vector has to outlive the objects that write to it.
  std::vector<int>* log_;
};

// ---------------------------------------------------------------- TCompactList

TEST(CompactList, NoStorageForZeroAndInlineSingleItem) {
  // Two pointer widths have to hold the count and either the item or the array's address, which is
  // why one item needs no heap block.
  static_assert(sizeof(TCompactList<int*>) == 2 * sizeof(void*));
  int a = 1, b = 2;
  TCompactList<int*> list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.HeapBlock(), nullptr);
  EXPECT_EQ(list.begin(), list.end());

  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.HeapBlock(), nullptr);
  // The single item lives inside the list object itself.
  const char* self = reinterpret_cast<const char*>(&list);
  const char* item = reinterpret_cast<const char*>(list.begin());
  EXPECT_TRUE(item >= self && item < self + sizeof(list));
  EXPECT_EQ(list[0], &a);

  EXPECT_EQ(list.Add(&b), 1);
  EXPECT_NE(list.HeapBlock(), nullptr);
  // Remove answers the index the item had. Going from two items to one frees the array and moves
  // the survivor into the list object.
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.HeapBlock(), nullptr);  // back to the inline item
  EXPECT_EQ(list[0], &b);
  EXPECT_EQ(list.Remove(&a), -1);
  EXPECT_EQ(list.Remove(&b), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.HeapBlock(), nullptr);
}

// Random operations checked against a std::vector model; the sizes cross the
// 0/1/2 representation changes and several array reallocations.
TEST(CompactList, RandomOperationsMatchModel) {
  std::vector<int> pool(64);
  std::mt19937 rng(1234);
  TCompactList<int*> list;
  std::vector<int*> model;
  for (int step = 0; step < 20000; ++step) {
    const int n = int(model.size());
    // Ops 0 and 1 insert, 2 appends, 3 deletes by index, 4 removes by value, 5 moves and 6 swaps.
    // An op whose size condition fails changes nothing, yet the checks below still run.
    const int op = int(rng() % 7);
    int* p = &pool[rng() % pool.size()];
    if (op <= 1 && n < 40) {
      // The position may equal n, which inserts behind the last item.
      const int at = int(rng() % (n + 1));
      list.Insert(at, p);
      model.insert(model.begin() + at, p);
    } else if (op == 2 && n < 40) {
      EXPECT_EQ(list.Add(p), n);
      model.push_back(p);
    } else if (op == 3 && n > 0) {
      const int at = int(rng() % n);
      list.Delete(at);
      model.erase(model.begin() + at);
    } else if (op == 4) {
      // The pool has 64 addresses and draws repeat, so the list can hold duplicates; Remove must
      // take the first one, as std::find does.
      auto it = std::find(model.begin(), model.end(), p);
      const int expected = it == model.end() ? -1 : int(it - model.begin());
      EXPECT_EQ(list.Remove(p), expected);
      if (it != model.end()) model.erase(it);
    } else if (op == 5 && n > 0) {
      const int from = int(rng() % n), to = int(rng() % n);
      // The target index counts after the item has been taken out: moving 0 to 2 in A B C gives B
      // C A.
      list.MoveEntry(from, to);
      int* v = model[from];
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, v);
    } else if (op == 6 && n > 0) {
      const int i = int(rng() % n), j = int(rng() % n);
      list.Exchange(i, j);
      std::swap(model[i], model[j]);
    }
    ASSERT_EQ(list.Count(), int(model.size()));
    // The array exists exactly while there are two or more items, so shrinking has to give it up
    // again.
    ASSERT_EQ(list.HeapBlock() != nullptr, model.size() >= 2);
    ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end())) << step;
    if (!model.empty()) {
      // The last item may also occur earlier, so the expected answer is its first position and not
      // always n - 1.
      ASSERT_EQ(list.IndexOf(model.back()),
                int(std::find(model.begin(), model.end(), model.back()) - model.begin()));
    }
  }
}

TEST(CompactList, AssignCopiesEachRepresentation) {
  int v[5];
  for (int n : {0, 1, 2, 5}) {
    TCompactList<int*> src, dst;
    // The target starts with three items and thus an array, so Assign has to discard old content
    // for every source size.
    dst.Add(&v[4]);
    dst.Add(&v[3]);
    dst.Add(&v[2]);
    for (int i = 0; i < n; ++i) src.Add(&v[i]);
    dst.Assign(src);
    ASSERT_EQ(dst.Count(), n);
    EXPECT_TRUE(std::equal(dst.begin(), dst.end(), src.begin(), src.end())) << n;
    EXPECT_EQ(dst.HeapBlock() != nullptr, n >= 2);
    // Below two items both blocks are null, and a check for different addresses would fail.
    if (n >= 2) {
      EXPECT_NE(dst.HeapBlock(), src.HeapBlock());
    }
    src.Clear();  // the copy is independent
    EXPECT_EQ(dst.Count(), n);
  }
}

TEST(CompactList, IndexOutOfRangeRaises) {
  int v[3];
  // These counts cover the empty, the inline and the array form, since each finds its items
  // differently.
  for (int n : {0, 1, 3}) {
    TCompactList<int*> list;
    for (int i = 0; i < n; ++i) list.Add(&v[i]);
    const std::string at = "count " + std::to_string(n);
    ExpectOutOfBounds([&] { (void)list[n]; }, at + " get");
    ExpectOutOfBounds([&] { (void)list[-1]; }, at + " get -1");
    ExpectOutOfBounds([&] { list.Set(n, &v[0]); }, at + " set");
    ExpectOutOfBounds([&] { list.Delete(n); }, at + " delete");
    // Insert accepts the index n as an append, so its first bad index is n + 1, one further than
    // for the other calls.
    ExpectOutOfBounds([&] { list.Insert(n + 1, &v[0]); }, at + " insert");
    ExpectOutOfBounds([&] { list.Insert(-1, &v[0]); }, at + " insert -1");
    ExpectOutOfBounds([&] { list.MoveEntry(0, n); }, at + " move");
    ExpectOutOfBounds([&] { list.Exchange(n, 0); }, at + " exchange");
    // A refused call must leave the count as it was.
    EXPECT_EQ(list.Count(), n);
  }
}

TEST(CompactList, ReleaseAllReleasesLastFirstAndClears) {
  std::vector<int> log;
  TCompactList<Logged*> list;
  for (int i = 0; i < 4; ++i) list.Add(new Logged(i, &log));
  // With this extra reference, object 1 is missing from the log after ReleaseAll, which drops one
  // reference per entry, and is destroyed by the reset below.
  Ref<Logged> kept(list[1]);  // a second reference survives the release
  list.ReleaseAll();
  EXPECT_EQ(log, (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.HeapBlock(), nullptr);
  EXPECT_EQ(kept->RefCount(), 1);
  kept.reset();
  EXPECT_EQ(log, (std::vector<int>{3, 2, 0, 1}));

  list.Add(new Logged(7, &log));  // the single-item form
  list.ReleaseAll();
  EXPECT_EQ(log.back(), 7);
}

// ------------------------------------------------------------ growth rules

template <class C, class F>
std::vector<int32_t> CapacitySteps(C& c, int items, F add) {
  // Holds the capacity after the first add and then after each change, so the starting capacity is
  // not listed.
  std::vector<int32_t> steps;
  for (int i = 0; i < items; ++i) {
    add(c, i);
    if (steps.empty() || steps.back() != c.Capacity()) steps.push_back(c.Capacity());
  }
  return steps;
}

struct IntOrder : TSortedList<int> {
  // Equal values make a > b false and so give 0; comparing instead of subtracting cannot overflow.
  int Compare(const int& a, const int& b) const override { return a < b ? -1 : a > b; }
};

TEST(ContainerGrowth, CapacityFollowsFixedRules) {
  auto push = [](auto& c, int i) { c.Push(i); };
  TCompactStack<int> compact;
  // The new capacity is the old one plus its half plus 8, in whole numbers: 8 + 4 + 8 = 20, then
  // 20 + 10 + 8 = 38.
  EXPECT_EQ(CapacitySteps(compact, 100, push), (std::vector<int32_t>{8, 20, 38, 65, 105}));
  TSimpleStack<int> stack;
  // Here a quarter is added instead of a half: 8 + 2 + 8 = 18, then 18 + 4 + 8 = 30. The simple
  // list follows the same rule.
  EXPECT_EQ(CapacitySteps(stack, 60, push), (std::vector<int32_t>{8, 18, 30, 45, 64}));
  TSimpleList<int> list;
  EXPECT_EQ(CapacitySteps(list, 60, [](auto& c, int i) { c.Add(i); }),
            (std::vector<int32_t>{8, 18, 30, 45, 64}));
  // The sorted list adds a sixteenth plus 8: 8 + 0 + 8 = 16, then 16 + 1 + 8 = 25.
  IntOrder sorted;
  EXPECT_EQ(CapacitySteps(sorted, 40, [](auto& c, int i) { c.Add(i); }),
            (std::vector<int32_t>{8, 16, 25, 34, 44}));
}

// ------------------------------------------------------------ stacks and lists

TEST(Stacks, PushPopPeekAndFromTopWithStrings) {
  TSimpleStack<UnicodeString> s;
  for (int i = 0; i < 50; ++i) s.Push(u"item " + UnicodeString::FromInt(i));
  EXPECT_EQ(s.Count(), 50);
  EXPECT_EQ(s.Peek(), u"item 49");
  EXPECT_EQ(s.FromTop(0), u"item 49");
  EXPECT_EQ(s.FromTop(49), u"item 0");
  // FromTop gives a reference into the stack, so the assignment changes the stored item, as the
  // second Pop shows.
  s.FromTop(1) = u"changed";
  EXPECT_EQ(s.Pop(), u"item 49");
  EXPECT_EQ(s.Pop(), u"changed");
  s.Push(s.Peek());  // pushing an item of the stack itself
  EXPECT_EQ(s.Pop(), u"item 47");
  s.Clear();
  // Clear gives the storage back as well as dropping the items.
  EXPECT_EQ(s.Capacity(), 0);

  TCompactStack<int> c;
  c.Push(1);
  c.Push(2);
  EXPECT_EQ(c.FromTop(1), 1);
  EXPECT_EQ(c.Pop(), 2);
  EXPECT_EQ(c.Pop(), 1);
  ExpectOutOfBounds([&] { c.Pop(); }, "pop empty");
  ExpectOutOfBounds([&] { c.Peek(); }, "peek empty");
  c.Push(3);
  // With one item, depth 0 is the sole valid argument.
  ExpectOutOfBounds([&] { c.FromTop(1); }, "below bottom");
  ExpectOutOfBounds([&] { c.FromTop(-1); }, "above top");
}

TEST(SimpleList, ExtractShiftsDownAndKeepsTheItem) {
  TSimpleList<UnicodeString> list;
  for (int i = 0; i < 20; ++i) list.Add(UnicodeString::FromInt(i) + u"!");
  UnicodeString x = list.Extract(3);
  EXPECT_EQ(x, u"3!");
  EXPECT_EQ(list.Count(), 19);
  EXPECT_EQ(list[3], u"4!");
  EXPECT_EQ(list[18], u"19!");
  EXPECT_EQ(list.Extract(18), u"19!");
  list.Set(0, u"zero");
  EXPECT_EQ(list.Get(0), u"zero");
  // Two extractions leave 18 items, so 18 is the first index out of range.
  ExpectOutOfBounds([&] { (void)list.Get(18); }, "get");
  ExpectOutOfBounds([&] { list.Set(-1, u""); }, "set");
  ExpectOutOfBounds([&] { list.Extract(18); }, "extract");

  TSimpleList<Logged*> objects;  // Extract does not release
  std::vector<int> log;
  objects.Add(new Logged(1, &log));
  Logged* o = objects.Extract(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(objects.Count(), 0);
  // After Extract the caller is the one who has to release the object; this drops its last
  // reference and writes the log entry.
  o->Release();
  EXPECT_EQ(log, std::vector<int>{1});
}

// ----------------------------------------------------------------- TSortedList

struct Tagged {
  int key;
  char tag;
};
struct TaggedOrder : TSortedList<Tagged> {
  // The tag takes no part in the order, so items with equal keys stay distinguishable in the test.
  int Compare(const Tagged& a, const Tagged& b) const override { return a.key - b.key; }
};

TEST(SortedList, EqualItemsGoInFrontAndOrderHolds) {
  TaggedOrder list;
  EXPECT_EQ(list.Add(Tagged{5, 'a'}), 0);
  EXPECT_EQ(list.Add(Tagged{1, 'b'}), 0);
  // The list goes from b a to b c a, and the 9 then lands at index 3, which gives the tags bcad.
  EXPECT_EQ(list.Add(Tagged{5, 'c'}), 1);  // in front of the present 5
  EXPECT_EQ(list.Add(Tagged{9, 'd'}), 3);
  std::string tags;
  for (const Tagged& t : list) tags += t.tag;
  EXPECT_EQ(tags, "bcad");
  // Both 5s match, at 1 and 2, and the answer is the front one.
  EXPECT_EQ(list.Find(Tagged{5, '?'}), 1);
  EXPECT_EQ(list.Find(Tagged{4, '?'}), -1);

  IntOrder ints;
  std::mt19937 rng(7);
  std::vector<int> model;
  // 500 draws from 100 values are bound to repeat, so runs of equal items are covered too.
  for (int i = 0; i < 500; ++i) {
    int v = int(rng() % 100);
    ints.Add(v);
    model.push_back(v);
  }
  std::sort(model.begin(), model.end());
  EXPECT_TRUE(std::equal(ints.begin(), ints.end(), model.begin(), model.end()));
}

TEST(SortedList, ExtractShrinksStorageToCount) {
  IntOrder list;
  for (int i = 0; i < 10; ++i) list.Add(i * 10);
  EXPECT_EQ(list.Capacity(), 16);
  EXPECT_EQ(list.Extract(2), 20);
  EXPECT_EQ(list.Count(), 9);
  // Extract cuts the storage to the 9 items left, so the very next Add has to reallocate: 9 + 0 +
  // 8 = 17.
  EXPECT_EQ(list.Capacity(), 9);
  EXPECT_EQ(list[2], 30);
  list.Add(25);  // full again: grows by the rule
  EXPECT_EQ(list.Capacity(), 9 + 9 / 16 + 8);
  ExpectOutOfBounds([&] { list.Extract(10); }, "extract");
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);
}

// --------------------------------------------------------------- TSimpleHash

TEST(ObjectHash, AddTwiceAnswersTrueThenFalse) {
  // The set works with the addresses alone; the integers are never read.
  int a, b;
  TSimpleObjectHash<int*> set;
  EXPECT_EQ(set.Capacity(), 0);
  EXPECT_FALSE(set.Has(&a));  // empty, no buckets
  EXPECT_TRUE(set.Add(&a));
  EXPECT_FALSE(set.Add(&a));
  EXPECT_EQ(set.Count(), 1);
  // The first Add creates the buckets, 32 of them.
  EXPECT_EQ(set.Capacity(), 32);
  EXPECT_TRUE(set.Has(&a));
  EXPECT_FALSE(set.Has(&b));
}

TEST(ObjectHash, GrowsTo64BeforeThe25thItem) {
  std::vector<int> objects(100);
  TSimpleObjectHash<int*> set;
  // 24 is three quarters of 32: that many items fit, and one more doubles the buckets.
  for (int i = 0; i < 24; ++i) ASSERT_TRUE(set.Add(&objects[i]));
  EXPECT_EQ(set.Capacity(), 32);
  EXPECT_TRUE(set.Add(&objects[24]));
  EXPECT_EQ(set.Capacity(), 64);
  for (int i = 25; i < 100; ++i) ASSERT_TRUE(set.Add(&objects[i]));
  EXPECT_EQ(set.Capacity(), 256);  // 48 and 96 were the next thresholds
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(set.Has(&objects[i])) << i;
  int seen = 0;
  set.ForEach([&](int*) { ++seen; });
  EXPECT_EQ(seen, 100);
}

// Addresses whose code truncates to 0 still hash (to the non-zero code 1).
TEST(ObjectHash, TruncatedZeroCodeStillStores) {
  // These made-up addresses serve as hash keys and must never be dereferenced.
  auto fake = [](uintptr_t v) { return reinterpret_cast<int*>(v); };
  TSimpleObjectHash<int*> set;
  int* wraps = fake(uintptr_t(0xFFFFFFFF) * 16);  // /16 + 1 = 2^32
  // Confirms the premise of the test: 0xFFFFFFFF + 1 is 2^32, whose low 32 bits are 0.
  ASSERT_EQ(uint32_t(reinterpret_cast<uintptr_t>(wraps) / 16 + 1), 0u);
  EXPECT_TRUE(set.Add(wraps));
  EXPECT_TRUE(set.Add(fake(0)));  // code 1 as well: collides, probes on
  EXPECT_FALSE(set.Add(wraps));
  EXPECT_TRUE(set.Has(wraps));
  EXPECT_TRUE(set.Has(fake(0)));
  EXPECT_EQ(set.Count(), 2);
}

// A record set keyed by its first field; every code lands near the end so
// the probing wraps around the bucket array.
struct Entry {
  int key = 0;
  int payload = 0;
};
struct EntrySet : TSimpleHash<Entry> {
  bool ItemsMatch(const Entry& a, const Entry& b) const override { return a.key == b.key; }
  // Sixty keys share three codes, so equal codes prove nothing and ItemsMatch has to decide on the
  // key.
  uint32_t ItemCode(const Entry& e) const override { return 0xFFFFFFFEu - uint32_t(e.key % 3); }
};

TEST(SimpleHash, FindMatchRetrievesRecordAcrossCollisionsAndGrowth) {
  EntrySet set;
  for (int k = 0; k < 60; ++k) ASSERT_TRUE(set.Add(Entry{k, k * 100}));
  // A refused Add must not overwrite the stored record; the loop below still expects 700 for key
  // 7.
  EXPECT_FALSE(set.Add(Entry{7, -1}));
  EXPECT_EQ(set.Count(), 60);
  // 60 items exceed 48, three quarters of 64, so the buckets have doubled twice from 32.
  EXPECT_EQ(set.Capacity(), 128);
  for (int k = 0; k < 60; ++k) {
    // The argument goes both ways: its key drives the search, and on a hit the stored record is
    // copied over it.
    Entry e{k, 0};
    ASSERT_TRUE(set.FindMatch(e)) << k;
    EXPECT_EQ(e.payload, k * 100);
  }
  Entry missing{60, 5};
  EXPECT_FALSE(set.FindMatch(missing));
  // A miss leaves the caller's record untouched.
  EXPECT_EQ(missing.payload, 5);
  set.Clear();
  EXPECT_EQ(set.Capacity(), 0);
  EXPECT_FALSE(set.Has(Entry{1, 0}));
}

// ---------------------------------------------------- TSimpleObjectObjectHash

TEST(ObjectObjectHash, StoreFetchReplaceAndReleaseValues) {
  std::vector<int> log;
  std::vector<int> keys(40);
  TSimpleObjectObjectHash<int*, Logged*> map;
  EXPECT_EQ(map.Fetch(&keys[0]), nullptr);
  // Store answers the value it displaced, and null for a new key.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(map.Store(&keys[i], new Logged(i, &log)), nullptr);
  EXPECT_EQ(map.Count(), 40);
  EXPECT_EQ(map.Capacity(), 64);
  // The displaced object comes back unreleased, so the caller has to release it or it leaks.
  Logged* replaced = map.Store(&keys[5], new Logged(105, &log));
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(map.Count(), 40);
  replaced->Release();
  EXPECT_EQ(log, std::vector<int>{5});
  Logged* fetched = map.Fetch(&keys[5]);
  ASSERT_NE(fetched, nullptr);
  int unused;
  EXPECT_EQ(map.Fetch(&unused), nullptr);

  map.ReleaseValues();
  // One entry from the replaced object plus the 40 values still in the map, 105 among them.
  EXPECT_EQ(log.size(), 41u);
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Capacity(), 0);
  EXPECT_EQ(map.Fetch(&keys[1]), nullptr);
  EXPECT_EQ(map.Store(&keys[1], nullptr), nullptr);  // usable again
  // ReleaseValues dropped the buckets too, so this Store starts again at 32.
  EXPECT_EQ(map.Capacity(), 32);
}

}  // namespace
