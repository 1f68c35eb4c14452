// zym: the command-line runner. Compiles a script and runs it; see
// `zym --help`.
#include <span>

#include "cli/core/console.h"
#include "cli/core/interrupt.h"
#include "cli/core/options.h"
#include "cli/core/runner.h"

int main(int argc, char** argv) {
  zym::cli::InstallInterruptHandler();
  zym::cli::IgnoreBrokenPipe();
  const auto command = zym::cli::ParseCommandLine(std::span<const char* const>(argv + 1, size_t(argc - 1)));
  return zym::cli::RunCommandLine(command);
}
