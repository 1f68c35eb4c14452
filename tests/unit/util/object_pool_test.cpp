// The small-object pool: blocks of every size class are aligned and never
// overlap, freed blocks are reused, and blocks cross threads (freed on
// another thread, left behind by a thread that ended) without being lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "zym/util/object_pool.h"
#include "zym/util/refcount.h"

using namespace zym;

namespace {

struct TBlock {
  void* p;
  size_t size;
};

// Fills each block with a byte of its own and checks every block still
// holds it: an overlap between two live blocks shows as a changed byte.
void FillAndCheck(const std::vector<TBlock>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].p, int(i % 251), blocks[i].size);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i].p);
    for (size_t j = 0; j < blocks[i].size; ++j) ASSERT_EQ(bytes[j], i % 251) << "block " << i << " byte " << j;
  }
}

TEST(ObjectPool, BlocksOfEverySizeAreAlignedAndDisjoint) {
  std::vector<TBlock> blocks;
  for (size_t size = 1; size <= pool::kMaxPooledSize + 40; size += 7)
    for (int copy = 0; copy < 3; ++copy) blocks.push_back({pool::Allocate(size), size});
  for (const TBlock& b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % pool::kGranule, 0u) << b.size;
  FillAndCheck(blocks);
  for (const TBlock& b : blocks) pool::Free(b.p, b.size);
}

TEST(ObjectPool, FreedBlocksAreReusedBySize) {
  if (!pool::Enabled()) GTEST_SKIP() << "this build uses the general heap";
  void* a = pool::Allocate(48);
  pool::Free(a, 48);
  EXPECT_EQ(pool::Allocate(33), a);  // the same size class
  void* b = pool::Allocate(64);
  EXPECT_NE(b, a);
  pool::Free(a, 48);
  pool::Free(b, 64);
}

// One thread allocates, another frees, a third allocates again after both
// ended: every block comes back out of the depot, none twice.
TEST(ObjectPool, BlocksCrossThreadsAndOutliveThem) {
  constexpr int kCount = 5000;
  std::vector<void*> made(kCount);
  std::thread maker([&] {
    for (int i = 0; i < kCount; ++i) made[size_t(i)] = pool::Allocate(80);
  });
  maker.join();
  std::thread freer([&] {
    for (void* p : made) pool::Free(p, 80);
  });
  freer.join();
  std::vector<TBlock> again;
  std::thread taker([&] {
    for (int i = 0; i < kCount; ++i) again.push_back({pool::Allocate(80), 80});
  });
  taker.join();
  std::set<void*> distinct;
  for (const TBlock& b : again) distinct.insert(b.p);
  EXPECT_EQ(distinct.size(), size_t(kCount));
  if (pool::Enabled()) {
    // The freeing thread's blocks reached the taker through the depot.
    const std::set<void*> first(made.begin(), made.end());
    size_t reused = 0;
    for (const TBlock& b : again) reused += first.count(b.p);
    EXPECT_EQ(reused, size_t(kCount));
  }
  FillAndCheck(again);
  for (const TBlock& b : again) pool::Free(b.p, b.size);
}

// Counted objects of different sizes go through the pool with their own
// sizes, whatever handle type releases them.
struct TSmallProbe : TRefCountedObject {
  int64_t value = 1;
};
struct TLargeProbe : TSmallProbe {
  char payload[900] = {};
};
struct alignas(64) TAlignedProbe : TSmallProbe {
  double lane[8] = {};
};

// Constructors that throw: the block goes back whatever the size and the
// alignment (the sanitizer build's leak check sees one that does not).
struct TThrowingProbe : TSmallProbe {
  TThrowingProbe() { throw std::runtime_error("no"); }
};
struct alignas(128) TAlignedThrowingProbe : TSmallProbe {
  TAlignedThrowingProbe() { throw std::runtime_error("no"); }
  char payload[600] = {};
};

TEST(ObjectPool, AThrowingConstructorGivesItsBlockBack) {
  EXPECT_THROW(MakeRef<TThrowingProbe>(), std::runtime_error);
  EXPECT_THROW(MakeRef<TAlignedThrowingProbe>(), std::runtime_error);
}

TEST(ObjectPool, CountedObjectsOfAnySizeAndAlignment) {
  std::vector<Ref<TSmallProbe>> kept;
  for (int i = 0; i < 300; ++i) {
    kept.push_back(i % 3 == 0 ? Ref<TSmallProbe>(MakeRef<TSmallProbe>())
                   : i % 3 == 1 ? Ref<TSmallProbe>(MakeRef<TLargeProbe>())
                                : Ref<TSmallProbe>(MakeRef<TAlignedProbe>()));
    kept.back()->value = i;
  }
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(kept[size_t(i)]->value, i);
    if (i % 3 == 2) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(kept[size_t(i)].get()) % 64, 0u);
    }
  }
  kept.clear();
}

}  // namespace
