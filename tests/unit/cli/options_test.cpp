/*
 * Checks how a list of command line words becomes a TParsedCommandLine, comparing the error text
 * and the option fields with literals. Two tests walk tables: one of the ways to name a script,
 * one of faulty lines and their exact messages. The other two check that options and their
 * defaults land in the right fields and that help and version end the parse. An empty error means
 * the parse succeeded.
 */
#include "cli/core/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zym::cli {
namespace {

// The words hold no program name: the first one is already an option or the script. Taking the
// vector by value lets a test pass a braced list, even an empty one.
TParsedCommandLine Parse(std::vector<const char*> words) { return ParseCommandLine(words); }

TEST(RunnerCommandLine, ScriptOperandsAndParameters) {
  struct Case {
    std::vector<const char*> words;
    TSourceKind kind;
    std::string script;
    std::vector<std::string> params;
  };
  // The script ends the options, so in "a.pas x -D --timeout" the last three words are parameters
  // and --timeout asks for no value. With -e the script is already given, so b.pas is a parameter
  // too. After "--" a leading dash no longer marks an option.
  const Case cases[] = {
      {{"a.pas"}, TSourceKind::File, "a.pas", {}},
      {{"a.pas", "x", "-D", "--timeout"}, TSourceKind::File, "a.pas", {"x", "-D", "--timeout"}},
      {{"-"}, TSourceKind::Stdin, "", {}},
      {{"-", "p1"}, TSourceKind::Stdin, "", {"p1"}},
      {{"-e", "PrintLn(1);"}, TSourceKind::Inline, "PrintLn(1);", {}},
      {{"-e", "x", "b.pas", "c"}, TSourceKind::Inline, "x", {"b.pas", "c"}},
      {{"--", "-odd.pas", "q"}, TSourceKind::File, "-odd.pas", {"q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "" : c.words[0]);
    const TParsedCommandLine r = Parse(c.words);
    // Stops the whole test at the first case that fails to parse, as its fields would say nothing.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.kind, c.kind);
    EXPECT_EQ(r.options.script, c.script);
    EXPECT_EQ(r.options.params, c.params);
  }
}

TEST(RunnerCommandLine, OptionsReachTheirFields) {
  // -D and -I take their value as the next word or attached, and repeated ones add up in order.
  // The script must come last, or the options after it would become its parameters.
  const TParsedCommandLine r =
      Parse({"--timeout", "50", "--max-recursion", "300", "--max-data", "1600", "-D", "FOO", "-DBAR", "-I", "lib",
             "-Iinc", "--hints", "strict", "--no-warnings", "--symbols", "--tree", "s.pas"});
  ASSERT_EQ(r.error, "");
  const TRunnerOptions& o = r.options;
  EXPECT_EQ(o.timeoutMs, 50);
  EXPECT_EQ(o.maxRecursion, 300);
  EXPECT_EQ(o.maxDataBytes, 1600);
  EXPECT_EQ(o.defines, (std::vector<std::string>{"FOO", "BAR"}));
  EXPECT_EQ(o.scriptPaths, (std::vector<std::string>{"lib", "inc"}));
  EXPECT_EQ(o.hints, THintsChoice::Strict);
  EXPECT_TRUE(o.noWarnings);
  EXPECT_TRUE(o.symbols);
  EXPECT_TRUE(o.tree);
  EXPECT_EQ(o.script, "s.pas");

  const TRunnerOptions picture = Parse({"--picture", "out.bmp", "s.pas", "1"}).options;
  EXPECT_EQ(picture.picture, "out.bmp");
  EXPECT_EQ(picture.kind, TSourceKind::File);
  // The default script needs no operand; options may follow it and later
  // words are its parameters.
  const TRunnerOptions builtIn = Parse({"--default-script", "--picture", "p.bmp", "x"}).options;
  EXPECT_EQ(builtIn.kind, TSourceKind::DefaultScript);
  EXPECT_EQ(builtIn.picture, "p.bmp");
  EXPECT_EQ(builtIn.params, (std::vector<std::string>{"x"}));

  const TRunnerOptions defaults = Parse({"s.pas"}).options;
  // Joined into one check, so a failure does not tell which of the four was set.
  EXPECT_FALSE(defaults.timeoutMs || defaults.maxRecursion || defaults.maxDataBytes || defaults.hints);
  EXPECT_FALSE(defaults.noWarnings);
  EXPECT_FALSE(defaults.tree);
}

TEST(RunnerCommandLine, HelpAndVersionStopParsing) {
  EXPECT_TRUE(Parse({"--help", "--bogus"}).options.help);
  EXPECT_TRUE(Parse({"-h"}).options.help);
  // No script is named here, yet the error stays empty; without --version that would be a fault.
  const TParsedCommandLine v = Parse({"--version"});
  EXPECT_TRUE(v.options.version);
  EXPECT_EQ(v.error, "");
}

TEST(RunnerCommandLine, BadCommandLinesGiveOneLineReasons) {
  struct Case {
    std::vector<const char*> words;
    const char* error;
  };
  // In "--timeout 50" the 50 is used up as the value, so no script is left. An empty value, as for
  // --max-data, counts as given and fails as a number instead. 99999999999 is all digits but above
  // the 32-bit limit of 2147483647, and it is refused rather than cut down.
  const Case cases[] = {
      {{}, "zym: no script given (try --help)"},
      {{"--timeout", "50"}, "zym: no script given (try --help)"},
      {{"--frobnicate", "a.pas"}, "zym: unknown option '--frobnicate' (try --help)"},
      {{"-x", "a.pas"}, "zym: unknown option '-x' (try --help)"},
      {{"--timeout"}, "zym: option '--timeout' needs a value"},
      {{"-e"}, "zym: option '-e' needs a value"},
      {{"--timeout", "5s", "a.pas"}, "zym: --timeout needs a number of milliseconds, not '5s'"},
      {{"--timeout", "-1", "a.pas"}, "zym: --timeout needs a number of milliseconds, not '-1'"},
      {{"--timeout", "99999999999", "a.pas"}, "zym: --timeout needs a number of milliseconds, not '99999999999'"},
      {{"--max-recursion", "0", "a.pas"}, "zym: --max-recursion needs a positive number, not '0'"},
      {{"--max-data", "", "a.pas"}, "zym: --max-data needs a positive number of bytes, not ''"},
      {{"--hints", "loud", "a.pas"}, "zym: --hints takes disabled, normal, strict or pedantic, not 'loud'"},
  };
  for (const Case& c : cases) {
    const TParsedCommandLine r = Parse(c.words);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace zym::cli
