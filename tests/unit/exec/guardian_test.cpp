// The time-out guardian: runs are stopped in deadline order, an unwatched
// run is never stopped, only running executions are affected, and the
// records of ended runs are discarded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "exec/guardian.h"
#include "support/test_world.h"

using namespace zym;
using namespace zym::testing;

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Waits until `done` holds or `limit` has passed; answers `done()`.
template <class F>
bool WaitFor(F done, Ms limit = Ms(5000)) {
  auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) std::this_thread::sleep_for(Ms(1));
  return done();
}

TEST(Guardian, StopsRunsInTheOrderOfTheirDeadlines) {
  TRunWorld w;
  Ref<TzymProgramExecution> execs[3] = {w.NewExec(), w.NewExec(), w.NewExec()};
  const int32_t timeouts[3] = {120, 20, 70};
  for (int i = 0; i < 3; ++i) {
    execs[i]->BeginProgram();
    WatchRun(execs[i].get(), timeouts[i]);
  }
  std::vector<int> order;
  auto start = Clock::now();
  Clock::duration firstStop{};
  WaitFor([&] {
    for (int i = 0; i < 3; ++i) {
      bool seen = std::find(order.begin(), order.end(), i) != order.end();
      if (!seen && execs[i]->ProgramState() == psStopRequested) {
        if (order.empty()) firstStop = Clock::now() - start;
        order.push_back(i);
      }
    }
    return order.size() == 3;
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
  EXPECT_GE(firstStop, Ms(19));  // not before its deadline (1 ms of polling slack)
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
