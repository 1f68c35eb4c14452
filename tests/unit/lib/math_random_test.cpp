// The random routines over an explicit state: the generator step, seeding
// and its determinism, the zero rule, RandomInt's interval for every sign of
// range, RandG's polar method, and the draw that would otherwise reach 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "zym/lib/math_random.h"
#include "zym/util/random.h"
#include "zym/util/xplatform.h"

using namespace zym;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Inverts one xorshift step (13, 17, 5): the state whose successor is `next`.
uint64_t PreviousState(uint64_t next) {
  // Solves y = x ^ (x << k) for x by iteration. The first guess x = y already has the low k bits
  // right, and each pass settles k more. With k = 5 the 13 passes cover 5 + 65 bits, past the 64
  // needed.
  auto undoLeft = [](uint64_t y, int k) {
    uint64_t x = y;
    for (int i = 0; i < 64 / k + 1; ++i) x = y ^ (x << k);
    return x;
  };
  // The mirror case: the top k bits of y are already those of x, and each pass settles the next k
  // bits downwards.
  auto undoRight = [](uint64_t y, int k) {
    uint64_t x = y;
    for (int i = 0; i < 64 / k + 1; ++i) x = y ^ (x >> k);
    return x;
  };
  // The shifts are undone last first: the step applies 13, 17, 5, so the inverse must peel off 5,
  // 17, 13.
  return undoLeft(undoRight(undoLeft(next, 5), 17), 13);
}

TEST(MathRandom, StepFromAKnownState) {
  uint64_t state = 1;
  // 1 -> 0x2001 -> 0x2001 -> 0x42021; the draw is (0x42021 shr 1) x 2^-63.
  EXPECT_EQ(lib::Random(state), std::ldexp(double(0x21010), -63));
  EXPECT_EQ(state, 0x42021u);
  // Checks the inverse itself, since TheHighestStatesStayBelowOne builds its starting state with
  // it.
  EXPECT_EQ(PreviousState(0x42021u), 1u);
}

TEST(MathRandom, SameSeedSameSequence) {
  // The states start out different, so equal sequences show that seeding leaves nothing of the old
  // state behind.
  uint64_t a = 12345, b = 67890;
  lib::SetRandSeed(a, 42);
  lib::SetRandSeed(b, 42);
  EXPECT_EQ(lib::RandSeed(a), 42);
  std::set<double> seen;
  for (int i = 0; i < 1000; ++i) {
    const double x = lib::Random(a);
    ASSERT_EQ(x, lib::Random(b)) << i;
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    seen.insert(x);
  }
  EXPECT_EQ(seen.size(), 1000u);
  // A different seed gives a different sequence.
  lib::SetRandSeed(b, 43);
  // The loop advanced a by 1000 draws; reseeding makes the comparison one between the first draws
  // of seeds 42 and 43.
  lib::SetRandSeed(a, 42);
  EXPECT_NE(lib::Random(a), lib::Random(b));
}

TEST(MathRandom, SeedRoundTripAndZeroRule) {
  uint64_t state = 0;
  for (int64_t seed : {int64_t(1), int64_t(-1), kMin, kMax, int64_t(42)}) {
    lib::SetRandSeed(state, seed);
    EXPECT_EQ(lib::RandSeed(state), seed);
  }
  // Zero is a fixed point of xorshift, so a zero state would repeat forever; seeding with 0 stores
  // kRandomStateK instead.
  lib::SetRandSeed(state, 0);
  EXPECT_NE(lib::RandSeed(state), 0);
  EXPECT_EQ(uint64_t(lib::RandSeed(state)), kRandomStateK);
  // RandSeed reports the state, which every draw advances.
  lib::SetRandSeed(state, 42);
  lib::Random(state);
  EXPECT_NE(lib::RandSeed(state), 42);
}

TEST(MathRandom, RandomizeUsesTheTickCount) {
  EXPECT_EQ(lib::RandomizeSeed(0), kRandomStateK);
  EXPECT_EQ(lib::RandomizeSeed(1), (uint64_t(1) << 40) + 1);
  // This product exceeds 64 bits and wraps modulo 2^64, as unsigned arithmetic defines.
  EXPECT_EQ(lib::RandomizeSeed(0xFFFFFFFFu), 0xFFFFFFFFull * ((uint64_t(1) << 40) + 1));
  uint64_t state = 0;
  // The tick Randomize reads is not visible here, so it is bracketed: a state derived from a tick
  // between the two readings passes.
  const uint32_t before = uint32_t(xplatform::TickCountMs());
  lib::Randomize(state);
  const uint32_t after = uint32_t(xplatform::TickCountMs());
  bool matched = false;
  // Comparing with != keeps the loop right when the 32-bit count wraps: from 0xFFFFFFFF to 0 it
  // visits both ticks, where <= would visit none.
  for (uint32_t t = before; t != after + 1; ++t) matched = matched || state == lib::RandomizeSeed(t);
  EXPECT_TRUE(matched);
}

TEST(MathRandom, RandomIntStaysInItsInterval) {
  uint64_t state;
  lib::SetRandSeed(state, 7);
  std::set<int64_t> pos, neg;
  for (int i = 0; i < 5000; ++i) {
    const int64_t p = lib::RandomInt(state, 10);
    ASSERT_TRUE(p >= 0 && p < 10) << p;
    pos.insert(p);
    const int64_t n = lib::RandomInt(state, -10);
    ASSERT_TRUE(n > -10 && n <= 0) << n;
    neg.insert(n);
    ASSERT_EQ(lib::RandomInt(state, 0), 0);
  }
  // Ten distinct values each way: 0 to 9 for range 10, and -9 to 0 for range -10.
  EXPECT_EQ(pos.size(), 10u);
  EXPECT_EQ(neg.size(), 10u);
  for (int i = 0; i < 1000; ++i) {
    const int64_t big = lib::RandomInt(state, kMax);
    ASSERT_TRUE(big >= 0 && big < kMax);
    const int64_t low = lib::RandomInt(state, kMin);
    ASSERT_TRUE(low <= 0 && low > kMin);
  }
}

TEST(MathRandom, TheHighestStatesStayBelowOne) {
  // (state shr 1) = 2^63 - 1 rounded to nearest would be 2^63, a draw of 1;
  // the generator itself rounds it down.
  const uint64_t beforeTop = PreviousState(~uint64_t(0));
  uint64_t raw = beforeTop;
  ASSERT_EQ(RandomFloat(raw), std::nextafter(1.0, 0.0));
  uint64_t state = beforeTop;
  const double r = lib::Random(state);
  EXPECT_LT(r, 1.0);
  EXPECT_EQ(r, std::nextafter(1.0, 0.0));
  // Confirms that the draw really came from the all-ones state.
  EXPECT_EQ(state, ~uint64_t(0));
  for (int64_t range : {int64_t(1), int64_t(2), int64_t(1000), kMax}) {
    state = beforeTop;
    // The draw is 1 - 2^-53. Times 1000 it lies just below 1000 and gives 999. kMax becomes 2^63
    // as a double, so the product is 2^63 - 1024 = 9223372036854774784.
    EXPECT_EQ(lib::RandomInt(state, range), range == kMax ? int64_t(9223372036854774784) : range - 1)
        << range;
    state = beforeTop;
    EXPECT_EQ(lib::RandomInt(state, -range), range == kMax ? -int64_t(9223372036854774784) : 1 - range)
        << range;
  }
}

TEST(MathRandom, RandGPolarMethod) {
  // Draws: (0.0, 0.0) lies outside the circle, (0.5, 0.5) on its centre;
  // (0.75, 0.5) gives u = 0.5, w = 0, s = 0.25.
  const std::vector<double> draws{0.0, 0.0, 0.5, 0.5, 0.75, 0.5, 0.9, 0.9};
  size_t next = 0;
  auto draw = [&] { return draws[next++]; };
  const double r = lib::RandGFrom(draw, 10.0, 2.0);
  // Two rejected pairs and one accepted pair take six draws; the trailing 0.9 values must stay
  // unread.
  EXPECT_EQ(next, 6u);
  const double normal = 0.5 * std::sqrt(-2.0 * std::log(0.25) / 0.25);
  EXPECT_DOUBLE_EQ(r, normal * 2.0 + 10.0);
  EXPECT_DOUBLE_EQ(lib::PolarNormal(0.5, 0.25), normal);
}

TEST(MathRandom, RandGDistribution) {
  uint64_t a, b;
  lib::SetRandSeed(a, 2024);
  lib::SetRandSeed(b, 2024);
  constexpr int kCount = 20000;
  double sum = 0, sumSq = 0;
  for (int i = 0; i < kCount; ++i) {
    const double x = lib::RandG(a, 10.0, 2.0);
    ASSERT_EQ(x, lib::RandG(b, 10.0, 2.0));
    sum += x;
    sumSq += x * x;
  }
  const double mean = sum / kCount;
  const double sd = std::sqrt(sumSq / kCount - mean * mean);
  // The standard error of the mean is 2 / sqrt(20000), about 0.014, so 0.06 allows roughly four of
  // them. The seed is fixed, so the outcome repeats from run to run.
  EXPECT_NEAR(mean, 10.0, 0.06);
  EXPECT_NEAR(sd, 2.0, 0.06);
  uint64_t c;
  lib::SetRandSeed(c, 5);
  EXPECT_EQ(lib::RandG(c, 3.5, 0.0), 3.5);
}

}  // namespace
