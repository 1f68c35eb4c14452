// The time-out guardian: runs are stopped in deadline order, an unwatched
// run is never stopped, only running executions are affected, and the
// records of ended runs are discarded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "zym/exec/guardian.h"
#include "support/test_world.h"

using namespace zym;
using namespace zym::testing;

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Waits until `done` holds or `limit` has passed; answers `done()`.
template <class F>
bool WaitFor(F done, Ms limit = Ms(60000)) {
  auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) std::this_thread::sleep_for(Ms(1));
  return done();
}

// The queue itself: latest deadline first, a new record before those of an
// equal deadline, and clearing the first record of an execution.
TEST(Guardian, TheQueueIsSortedByDeadlineLatestFirst) {
  TRunWorld w;
  Ref<TzymProgramExecution> e[5] = {w.NewExec(), w.NewExec(), w.NewExec(), w.NewExec(), w.NewExec()};
  const TGuardClock::time_point t0 = TGuardClock::now();
  struct Insert {
    int exec;
    int ms;
  } inserts[] = {{0, 50}, {1, 10}, {2, 50}, {3, 90}, {4, 10}};
  TzymGuardedExecutionList queue;
  for (const Insert& i : inserts) queue.Insert({Ref<IzymProgramExecution>(e[i.exec].get()), t0 + Ms(i.ms)});
  // Served from the back: 10 ms (1, then 4, watched later), 50 ms (0, then 2), 90 ms.
  std::vector<int> served;
  for (int32_t i = queue.Count(); i-- > 0;) {
    for (int k = 0; k < 5; ++k)
      if (queue.Items(i).Exec.get() == e[k].get()) served.push_back(k);
  }
  EXPECT_EQ(served, (std::vector<int>{1, 4, 0, 2, 3}));
  EXPECT_EQ(queue.WatchedCount(), 5);

  Ref<IzymProgramExecution> held = queue.Clear(e[0].get());
  EXPECT_EQ(held.get(), e[0].get());
  EXPECT_EQ(queue.Count(), 5);  // the record stays, without its execution
  EXPECT_EQ(queue.WatchedCount(), 4);
  EXPECT_FALSE(queue.Holds(e[0].get()));
  EXPECT_EQ(queue.Clear(e[0].get()), nullptr);
  EXPECT_EQ(queue.Last().Exec.get(), e[1].get());
  queue.RemoveLast();
  EXPECT_EQ(queue.Last().Exec.get(), e[4].get());
}

// Three runs watched with different time-outs are all stopped, none before
// its deadline, and in deadline order. The states are read latest deadline
// first, so a run seen stopped means every run due before it is seen
// stopped in the same look, however slowly the looks come.
TEST(Guardian, StopsRunsInTheOrderOfTheirDeadlines) {
  TRunWorld w;
  Ref<TzymProgramExecution> execs[3] = {w.NewExec(), w.NewExec(), w.NewExec()};
  // Deadlines far apart, and the runs begun before any is watched, so that
  // a loaded machine cannot reorder them between the watch calls.
  const int32_t timeouts[3] = {600, 100, 350};
  const int readOrder[3] = {0, 2, 1};  // latest deadline first
  for (auto& e : execs) e->BeginProgram();
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) WatchRun(execs[i].get(), timeouts[i]);
  std::vector<int> order;
  Clock::duration seenAt[3] = {};
  ASSERT_TRUE(WaitFor(
      [&] {
        std::vector<int> look;
        for (int i : readOrder)
          if (execs[i]->ProgramState() == psStopRequested) look.push_back(i);
        const auto now = Clock::now() - start;
        // Within one look, the earliest deadline first.
        std::sort(look.begin(), look.end(), [&](int a, int b) { return timeouts[a] < timeouts[b]; });
        for (int i : look) {
          if (std::find(order.begin(), order.end(), i) == order.end()) {
            order.push_back(i);
            seenAt[i] = now;
          }
        }
        return order.size() == 3;
      },
      Ms(60000)));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
  for (int i = 0; i < 3; ++i) EXPECT_GE(seenAt[i], Ms(timeouts[i])) << i;
  for (auto& e : execs) {
    UnwatchRun(e.get());
    e->FinishProgram();
  }
}

TEST(Guardian, AnUnwatchedRunIsNeverStopped) {
  TRunWorld w;
  auto exec = w.NewExec();
  exec->BeginProgram();
  WatchRun(exec.get(), 20);
  EXPECT_TRUE(GuardianWatches(exec.get()));
  UnwatchRun(exec.get());
  EXPECT_FALSE(GuardianWatches(exec.get()));
  std::this_thread::sleep_for(Ms(80));
  EXPECT_EQ(exec->ProgramState(), psRunning);
  exec->FinishProgram();
}

TEST(Guardian, OnlyARunningExecutionIsStopped) {
  TRunWorld w;
  auto idle = w.NewExec();
  auto running = w.NewExec();
  running->BeginProgram();
  WatchRun(idle.get(), 1);
  WatchRun(running.get(), 1);
  ASSERT_TRUE(WaitFor([&] { return running->ProgramState() == psStopRequested; }));
  ASSERT_TRUE(WaitFor([&] { return !GuardianWatches(idle.get()); }));  // its record was served
  EXPECT_EQ(idle->ProgramState(), psReadyToRun);
  running->FinishProgram();
}

TEST(Guardian, RecordsOfEndedRunsAreDiscarded) {
  TRunWorld w;
  auto exec = w.NewExec();
  exec->BeginProgram();
  int32_t before = GuardianQueueLength();
  WatchRun(exec.get(), 30);
  EXPECT_EQ(GuardianQueueLength(), before + 1);
  UnwatchRun(exec.get());
  EXPECT_EQ(GuardianWatchedCount(), 0);
  // The cleared record goes when the thread reaches its deadline; it no
  // longer holds the execution.
  EXPECT_TRUE(WaitFor([&] { return GuardianQueueLength() == before; }));
  EXPECT_EQ(exec->RefCount(), 1);
  exec->FinishProgram();
}

// The engine starts the thread and shuts it down; a watch while it is down
// starts it again. Records still queued at shutdown are dropped without
// stopping their runs and without keeping their executions.
TEST(Guardian, StartsAndShutsDown) {
  StartGuardian();
  EXPECT_TRUE(GuardianRunning());
  StartGuardian();  // already running: nothing happens
  EXPECT_TRUE(GuardianRunning());

  TRunWorld w;
  auto exec = w.NewExec();
  exec->BeginProgram();
  WatchRun(exec.get(), 600000);
  EXPECT_EQ(exec->RefCount(), 2);
  ShutdownGuardian();
  EXPECT_FALSE(GuardianRunning());
  EXPECT_EQ(GuardianQueueLength(), 0);
  EXPECT_EQ(exec->RefCount(), 1);
  EXPECT_EQ(exec->ProgramState(), psRunning);
  ShutdownGuardian();  // already down: nothing happens

  WatchRun(exec.get(), 1);
  EXPECT_TRUE(GuardianRunning());
  ASSERT_TRUE(WaitFor([&] { return exec->ProgramState() == psStopRequested; }, Ms(60000)));
  exec->FinishProgram();
  ShutdownGuardian();
}

TEST(Guardian, ARecordKeepsItsExecutionAliveUntilServed) {
  TRunWorld w;
  auto exec = w.NewExec();
  exec->BeginProgram();
  WatchRun(exec.get(), 10);
  EXPECT_EQ(exec->RefCount(), 2);
  ASSERT_TRUE(WaitFor([&] { return exec->RefCount() == 1; }));
  EXPECT_EQ(exec->ProgramState(), psStopRequested);
  exec->FinishProgram();
}

}  // namespace
