// What the zym runner does with a parsed command line: read the script,
// compile it with the engine's default configuration, report the compile
// messages, run it with its parameters and report how the run ended.
#pragma once

#include <cstdio>
#include <string>

#include "cli/core/options.h"

namespace zym::cli {

struct TRunnerStreams {
  std::FILE* in = stdin;   // the source of `zym -`
  std::FILE* out = stdout;  // what the script prints
  std::FILE* err = stderr;  // compile messages, run-time errors, usage faults
};

// Runs the whole command; answers the process exit code (see ExitCode).
int RunCommandLine(const TParsedCommandLine& command, const TRunnerStreams& streams = {});

}  // namespace zym::cli
