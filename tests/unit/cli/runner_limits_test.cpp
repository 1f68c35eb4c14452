// The runner under the process limits a shell sets: a small address space
// (ulimit -v) and a small stack (ulimit -s). Whatever the limit, a script
// runs or ends with a message, never with a crash.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct TShellRun {
  int code = -1;  // the runner's exit code; 128 + n for a signal n
  std::string output;  // stdout and stderr
};

// Runs `zym ARGS` in a shell after `limits` (shell commands).
TShellRun RunUnder(const std::string& limits, const std::string& args) {
  const std::string command = "(" + limits + "; exec '" ZYM_RUNNER_PATH "' " + args + ") 2>&1; echo \"rc=$?\"";
  TShellRun r;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  pclose(p);
  const size_t rc = r.output.rfind("rc=");
  if (rc != std::string::npos) {
    r.code = std::stoi(r.output.substr(rc + 3));
    r.output.erase(rc);
  }
  return r;
}

class TScriptFile {
 public:
  TScriptFile(const char* name, const std::string& text)
      : path_(std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)) {
    std::ofstream(path_) << text;
  }
  ~TScriptFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The data stack's 2 GiB of address space is more than these limits allow:
// the stack takes what it can and the script runs; a script needing more
// data than the limit allows ends with the data-size message.
TEST(RunnerLimits, AnAddressSpaceLimitBelowTheDataStackRuns) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  struct Case {
    const char* limit;
    const char* source;
    int code;
    const char* output;
  };
  const Case cases[] = {
      {"ulimit -v 1500000", "PrintLn(1 + 2);", 0, "3\n"},
      {"ulimit -v 300000", "var a: array[0..1000000] of Integer; a[1000000] := 5; PrintLn(a[1000000]);", 0, "5\n"},
      {"ulimit -v 100000", "var a: array[0..9000000] of Integer; PrintLn(a[0]);", 2,
       "Runtime Error: Maximal data size exceeded ("},
      // Memory that cannot be had is said in words, not as a C++ class name.
      {"ulimit -v 400000", "var s := 'ab'; var i: Integer; for i := 1 to 40 do s := s + s; PrintLn(Length(s));", 2,
       "Runtime Error: Out of memory [line: 1, column: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const TShellRun r = RunUnder(c.limit, std::string("-e \"") + c.source + "\"");
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_EQ(r.output.rfind(c.output, 0), 0u) << r.output;
  }
}

// Deep recursion on a stack smaller than the runner's usual 8 MiB ends with
// the recursion message at a depth that fits the stack.
TEST(RunnerLimits, ASmallStackEndsDeepRecursionWithAMessage) {
  const TScriptFile script("zym_runner_limits_recursion.pas",
                           "function F(n: Integer): Integer;\nbegin\n"
                           "  if n = 0 then Result := 0 else Result := F(n - 1) + 1;\nend;\n"
                           "PrintLn(F(10000000));\n");
  for (const char* limit : {"ulimit -s 4096", "ulimit -s 1024", "ulimit -s 512"}) {
    SCOPED_TRACE(limit);
    const TShellRun r = RunUnder(limit, "--max-recursion 100000000 '" + script.Path() + "'");
    EXPECT_EQ(r.code, 2) << r.output.substr(0, 300);
    EXPECT_EQ(r.output.rfind("Runtime Error: Maximal recursion exceeded (", 0), 0u) << r.output.substr(0, 300);
    EXPECT_NE(r.output.find("calls exhausted the native stack) in F [line: 3, column: 44]"), std::string::npos);
  }
}

}  // namespace
