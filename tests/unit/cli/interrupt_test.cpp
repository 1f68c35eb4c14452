#include "cli/core/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

namespace zym::cli {
namespace {

void CountStop(void* context) { ++*static_cast<int*>(context); }

// The first interrupt reaches the current run's stop request and leaves the
// process running; the second ends it with status 130.
TEST(RunnerInterruptDeathTest, FirstStopsTheRunSecondEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallInterruptHandler();
        int stops = 0;
        int other = 0;
        SetInterruptTarget(CountStop, &other);
        SetInterruptTarget(CountStop, &stops);  // the later run is the one stopped
        std::raise(SIGINT);
        if (stops != 1 || other != 0 || InterruptCount() != 1) _exit(3);
        std::raise(SIGINT);
        _exit(4);  // not reached
      },
      testing::ExitedWithCode(130), "");
}

TEST(RunnerInterruptDeathTest, WithNoRunTheFirstInterruptEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallInterruptHandler();
        SetInterruptTarget(CountStop, nullptr);
        SetInterruptTarget(nullptr, nullptr);
        std::raise(SIGINT);
        _exit(4);
      },
      testing::ExitedWithCode(130), "");
}

}  // namespace
}  // namespace zym::cli
