// The xorshift generator the scripts draw from.
#include <gtest/gtest.h>

#include <cmath>

#include "zym/util/random.h"

using namespace zym;

namespace {

TEST(RandomGenerator, KnownSequenceFromSeedOne) {
  // x = 1: x ^= x << 13 -> 8193; x ^= x >> 17 -> 8193; x ^= x << 5 -> 8193 ^ 262176 = 270369.
  uint64_t state = 1;
  double r = RandomFloat(state);
  EXPECT_EQ(state, 270369u);
  EXPECT_EQ(r, double(270369u >> 1) * 1.0842021724855044e-19);
}

TEST(RandomGenerator, ZeroStateIsReplacedAndValuesStayInRange) {
  // A zero state becomes the constant itself, unshifted, and the draw is
  // taken from it; the generator then goes on from the constant.
  uint64_t zero = 0, k = kRandomStateK;
  EXPECT_EQ(RandomFloat(zero), double(kRandomStateK >> 1) * 1.0842021724855044e-19);
  EXPECT_EQ(zero, kRandomStateK);
  EXPECT_EQ(RandomFloat(zero), RandomFloat(k));
  EXPECT_EQ(zero, k);
  uint64_t s = 12345;
  for (int i = 0; i < 100000; ++i) {
    double r = RandomFloat(s);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// The state before `x`: each xorshift step is undone in turn.
uint64_t PreviousState(uint64_t x) {
  auto undoLeft = [](uint64_t y, int k) {  // inverse of y ^= y << k
    uint64_t r = y;
    for (int i = k; i < 64; i += k) r = y ^ (r << k);
    return r;
  };
  auto undoRight = [](uint64_t y, int k) {  // inverse of y ^= y >> k
    uint64_t r = y;
    for (int i = k; i < 64; i += k) r = y ^ (r >> k);
    return r;
  };
  return undoLeft(undoRight(undoLeft(x, 5), 17), 13);
}

// The states whose (state shr 1) rounds up to 2^63 as a double: the draw
// stays below 1 without a clamp, and a value that fits is kept exactly.
TEST(RandomGenerator, TheTopStatesDrawBelowOne) {
  for (uint64_t next : {~uint64_t(0), ~uint64_t(0) - 1, ~uint64_t(0) - 1000, uint64_t(0xFFFFFFFFFFFFF800)}) {
    uint64_t s = PreviousState(next);
    const double r = RandomFloat(s);
    ASSERT_EQ(s, next);  // the inverse is right
    EXPECT_LT(r, 1.0) << std::hex << next;
    EXPECT_EQ(r, 0x1.fffffffffffffp-1) << std::hex << next;  // the largest double below 1
  }
  // A value with 53 significant bits or fewer is drawn exactly.
  for (uint64_t next : {uint64_t(0x3FFFFFFFFFFFFE), uint64_t(0x8000000000000002), uint64_t(2)}) {
    uint64_t s = PreviousState(next);
    EXPECT_EQ(RandomFloat(s), std::ldexp(double(next >> 1), -63)) << std::hex << next;
  }
}

TEST(RandomGenerator, SameSeedSameSequence) {
  uint64_t a = 42, b = 42;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RandomFloat(a), RandomFloat(b));
}

TEST(RandomGenerator, ProcessValuesInRange) {
  for (int i = 0; i < 1000; ++i) {
    int32_t v = ProcessRandomInt();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 2147483646);
  }
  EXPECT_NE(NewRandomState(), 0u);
}

}  // namespace
