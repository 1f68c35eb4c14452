#include "cli/core/runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/core/console.h"

namespace zym::cli {
namespace {

// A stdio stream whose bytes the test reads back.
class TCapture {
 public:
  TCapture() : f_(std::tmpfile()) {}
  ~TCapture() { std::fclose(f_); }
  std::FILE* get() const { return f_; }
  std::string Text() const {
    std::fflush(f_);
    std::string s;
    std::rewind(f_);
    int c;
    while ((c = std::fgetc(f_)) != EOF) s += char(c);
    return s;
  }

 private:
  std::FILE* f_;
};

TEST(RunnerConsole, CarriageReturnLineFeedBecomesLineFeed) {
  struct Case {
    std::vector<std::u16string> pieces;
    std::string printed;
  };
  const Case cases[] = {
      {{u"a\r\nb\r\n"}, "a\nb\n"},
      {{u"a", u"\r\n", u"b", u"\r\n"}, "a\nb\n"},  // PrintLn's two appends
      {{u"a\r", u"", u"\nb"}, "a\nb"},            // an empty piece keeps the pending CR
      {{u"a\r", u"b"}, "a\rb"},                   // a lone CR stays
      {{u"a\r"}, "a\r"},                          // and is written at the end
      {{u"\u00e9\u20ac"}, "\xc3\xa9\xe2\x82\xac"},  // UTF-8
  };
  for (const Case& c : cases) {
    TCapture out;
    TConsoleWriter w(out.get());
    for (const auto& piece : c.pieces) w.Write(UnicodeString(piece));
    w.Finish();
    EXPECT_EQ(out.Text(), c.printed);
  }
}

int RunZym(std::vector<const char*> words, TCapture& out, TCapture& err) {
  return RunCommandLine(ParseCommandLine(words), {stdin, out.get(), err.get()});
}

TEST(RunnerCommand, RunnerFaultsGiveTheirExitCodesAndOneLine) {
  struct Case {
    std::vector<const char*> words;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{"--bogus", "a.pas"}, kExitUsage, "zym: unknown option '--bogus' (try --help)\n"},
      {{}, kExitUsage, "zym: no script given (try --help)\n"},
      {{"no/such/dir/x.pas"}, kExitNoInput, "zym: cannot open 'no/such/dir/x.pas': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    TCapture out, err;
    EXPECT_EQ(RunZym(c.words, out, err), c.code);
    EXPECT_EQ(err.Text(), c.err);
    EXPECT_EQ(out.Text(), "");
  }
}

TEST(RunnerCommand, HelpAndVersionGoToStdout) {
  TCapture out, err;
  EXPECT_EQ(RunZym({"--version"}, out, err), kExitOk);
  EXPECT_EQ(out.Text(), "zym 2.3\n");
  TCapture out2, err2;
  EXPECT_EQ(RunZym({"--help"}, out2, err2), kExitOk);
  EXPECT_EQ(out2.Text(), UsageText());
  EXPECT_EQ(err.Text() + err2.Text(), "");
}

}  // namespace
}  // namespace zym::cli
