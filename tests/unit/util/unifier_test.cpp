// The string unifier and the padded critical section.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "zym/util/critical_section.h"
#include "zym/util/unifier.h"

using namespace zym;

namespace {

// Checks two facilities that threads share: ShareString, which returns one instance for equal
// texts, and the lock TFixedCriticalSection. Identity is tested with SameInstance, because
// comparing texts would also succeed for separate copies. Both threaded tests join their threads
// before the main thread reads the results.
TEST(Unifier, EqualTextsShareOneImmortalInstance) {
  UnicodeString a(u"unifierTestIdent");
  UnicodeString b = UnicodeString(u"unifierTest") + u"Ident";  // same text, other storage
  // Guards the test itself: if a and b already shared storage, the checks below would hold even if
  // ShareString did nothing.
  ASSERT_FALSE(a.SameInstance(b));
  UnicodeString ua = ShareString(a);
  UnicodeString ub = ShareString(b);
  EXPECT_TRUE(ua.SameInstance(ub));
  EXPECT_EQ(ua, a);
  EXPECT_EQ(ua.Rep()->refs.load(), -1);  // immortal: copies never count
  EXPECT_TRUE(ShareString(ua).SameInstance(ua));
  EXPECT_TRUE(ShareString(std::u16string_view(u"unifierTestIdent")).SameInstance(ua));

  EXPECT_TRUE(ShareString(UnicodeString()).IsEmpty());
  EXPECT_TRUE(ShareString(std::u16string_view()).IsEmpty());
}

TEST(Unifier, DistinctTextsStayDistinct) {
  // Case matters; U+00C1 and 'A' land in the same list (equal low 7 bits).
  const char16_t* texts[] = {u"unifierCase", u"UNIFIERCASE", u"A_unifier", u"\u00C1_unifier",
                             u"\u0141_unifier", u"A"};
  std::vector<UnicodeString> shared;
  for (const char16_t* t : texts) shared.push_back(ShareString(UnicodeString(t)));
  for (size_t i = 0; i < shared.size(); ++i) {
    EXPECT_EQ(shared[i], texts[i]);
    EXPECT_TRUE(ShareString(UnicodeString(texts[i])).SameInstance(shared[i])) << i;
    for (size_t j = i + 1; j < shared.size(); ++j) EXPECT_FALSE(shared[i].SameInstance(shared[j]));
  }
}

// Two threads unify the same names, each from its own copies and in its own
// order; every name must come back as one instance for both.
TEST(Unifier, TwoThreadsAgreeOnInstances) {
  constexpr int kNames = 3000;
  // All slots exist before the threads start and each thread writes only to its own row, so the
  // results need no lock.
  std::vector<std::vector<UnicodeString>> results(2, std::vector<UnicodeString>(kNames));
  std::latch start(2);
  auto work = [&](int t) {
    std::vector<int> order(kNames);
    for (int i = 0; i < kNames; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(t + 1)));
    // Neither thread goes on until both have shuffled, so that their ShareString calls overlap.
    start.arrive_and_wait();
    for (int i : order) {
      // The first character runs from U+0021 to U+00E8 (33 + 199 = 232) and spreads the names over
      // many lists; the number at the end keeps all 3000 distinct.
      UnicodeString name = UnicodeString(1, char16_t(u'!' + i % 200)) + u"_thread_name_" +
                           UnicodeString::FromInt(i);
      results[t][i] = ShareString(name);
    }
  };
  std::thread t0(work, 0), t1(work, 1);
  t0.join();
  t1.join();
  for (int i = 0; i < kNames; ++i) {
    ASSERT_TRUE(results[0][i].SameInstance(results[1][i])) << i;
    ASSERT_EQ(results[0][i].Rep()->refs.load(), -1);
  }
}

TEST(CriticalSection, PaddedAndExclusive) {
  // Size and alignment must both be 128: neighbors in an array then lie 128 bytes apart and do not
  // share a cache line of up to that size.
  static_assert(sizeof(TFixedCriticalSection) == 128);
  static_assert(alignof(TFixedCriticalSection) == 128);
  TFixedCriticalSection pair[2];
  EXPECT_EQ(reinterpret_cast<char*>(&pair[1]) - reinterpret_cast<char*>(&pair[0]), 128);

  TFixedCriticalSection lock;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        // Odd rounds lock through the standard guard, even ones through Enter and Leave. Both must
        // exclude each other, since counter is a plain integer: an overlap could lose an increment
        // and miss 4 * 20000 = 80000.
        if (i % 2) {
          std::lock_guard<TFixedCriticalSection> guard(lock);
          ++counter;
        } else {
          lock.Enter();
          ++counter;
          lock.Leave();
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
  // Succeeds only if every thread has released the lock; a successful TryEnter needs its own
  // Leave.
  EXPECT_TRUE(lock.TryEnter());
  lock.Leave();
}

}  // namespace
