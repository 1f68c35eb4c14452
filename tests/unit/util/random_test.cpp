// The xorshift generator the scripts draw from.
#include <gtest/gtest.h>

#include "util/random.h"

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
