// The command line of the zym runner: what to compile and run, and with
// which limits. Options come first; the first operand is the script and
// every later word is a run parameter of the script, as with lua or python.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zym::cli {

// Exit codes of the runner.
enum ExitCode : int {
  kExitOk = 0,
  kExitCompileError = 1,
  kExitRunError = 2,  // a run-time error or a stopped run
  kExitUsage = 64,    // unknown option, missing or bad option value
  kExitNoInput = 66,  // the script file cannot be read
  kExitCantCreate = 73,  // the picture cannot be saved
  kExitIoError = 74,     // what the script prints cannot be written
};

enum class TSourceKind { File, Inline, Stdin, DefaultScript };
enum class THintsChoice { Disabled, Normal, Strict, Pedantic };

struct TRunnerOptions {
  TSourceKind kind = TSourceKind::File;
  std::string script;  // the file name, or the source text of -e
  std::vector<std::string> params;  // the script's run parameters
  std::optional<int32_t> timeoutMs;
  std::optional<int32_t> maxRecursion;
  std::optional<int64_t> maxDataBytes;
  std::vector<std::string> defines;
  std::vector<std::string> scriptPaths;
  std::optional<THintsChoice> hints;
  bool noWarnings = false;
  // Keep the symbol dictionary, and with it the hints on unused variables
  // and results.
  bool symbols = false;
  // Run every routine body on the expression tree, without register code.
  bool tree = false;
  // With the "CustomFunctions" unit attached: the picture file written when
  // the run ends (empty: none), and the built-in default script as source.
  std::string picture;
  bool defaultScript = false;
  bool help = false;
  bool version = false;
};

struct TParsedCommandLine {
  TRunnerOptions options;
  // Empty when the command line is usable; otherwise the one-line reason,
  // to be printed with kExitUsage.
  std::string error;
};

// `args` are the words after the program name.
TParsedCommandLine ParseCommandLine(std::span<const char* const> args);

// The text of --help.
std::string UsageText();

}  // namespace zym::cli
