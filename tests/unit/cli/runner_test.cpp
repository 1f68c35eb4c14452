#include "cli/core/runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/core/console.h"
#include "core/bmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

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

// A folder of this process's own: test runs of several builds may share
// the machine's temporary folder.
std::filesystem::path TestFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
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

TEST(RunnerCommand, AFolderIsNoScript) {
  const std::filesystem::path dir = TestFolder("zym_runner_folder");
  std::filesystem::create_directories(dir);
  TCapture out, err;
  EXPECT_EQ(RunZym({dir.c_str()}, out, err), kExitNoInput);
  EXPECT_EQ(err.Text(), "zym: cannot read '" + dir.string() + "': Is a directory\n");
  // The same folder as standard input.
  std::FILE* in = std::fopen(dir.c_str(), "r");
  ASSERT_NE(in, nullptr);
  TCapture out2, err2;
  EXPECT_EQ(RunCommandLine(ParseCommandLine(std::vector<const char*>{"-"}), {in, out2.get(), err2.get()}),
            kExitNoInput);
  std::fclose(in);
  EXPECT_EQ(err2.Text(), "zym: cannot read the script from standard input: Is a directory\n");
  std::filesystem::remove_all(dir);
}

// Output that cannot be written stops the run (a script printing without
// end ends too), says why once and exits 74; the rest of the run's report
// stays.
TEST(RunnerOutput, AWriteErrorStopsTheRunAndIsReported) {
  IgnoreBrokenPipe();
  struct Case {
    const char* name;
    std::FILE* (*open)();
    const char* reason;
  };
  const Case cases[] = {
      {"a full device", [] { return std::fopen("/dev/full", "w"); }, "No space left on device"},
      {"a pipe without a reader",
       [] {
         int fds[2];
         if (pipe(fds) != 0) return static_cast<std::FILE*>(nullptr);
         close(fds[0]);
         return fdopen(fds[1], "w");
       },
       "Broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* out = c.open();
    ASSERT_NE(out, nullptr);
    TCapture err;
    const int code = RunCommandLine(ParseCommandLine(std::vector<const char*>{"--no-warnings", "-e", "while True do PrintLn('x');"}),
                                    {stdin, out, err.get()});
    std::fclose(out);
    EXPECT_EQ(code, kExitIoError);
    EXPECT_EQ(err.Text(), std::string("zym: write error: ") + c.reason + "\n");
  }
}

// A deadline that passes while the script's last statement runs (one long
// library call, with no statement after it to see the stop) still ends the
// run as stopped.
TEST(RunnerCommand, ARunPastItsDeadlineEndsAsStopped) {
  TCapture out, err;
  EXPECT_EQ(RunZym({"--timeout", "1", "-e", "var s := StringOfChar('a', 100000000);"}, out, err), kExitRunError);
  EXPECT_EQ(err.Text().rfind("Runtime Error: Script was stopped.", 0), 0u) << err.Text();
  EXPECT_EQ(out.Text(), "");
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

// --picture attaches "CustomFunctions" and saves the picture however the
// run ends, so nothing drawn is lost; writeln lines are the pane's.
TEST(RunnerPicture, ThePictureIsSavedWhateverEndedTheRun) {
  const std::filesystem::path dir = TestFolder("zym_runner_picture");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "out.png").string();  // BMP data whatever the name
  struct Case {
    const char* source;
    std::vector<const char*> options;
    int code;
  };
  const Case cases[] = {
      {"Rectangle(10, 10, 5, 5, 255, 0, 0); writeln('drawn ' + IntToStr(1));", {}, kExitOk},
      {"var a: array of Integer; Rectangle(10, 10, 5, 5, 255, 0, 0); a[3] := 1;", {}, kExitRunError},
      {"Rectangle(10, 10, 5, 5, 255, 0, 0); while True do Pump;", {"--timeout", "50"}, kExitRunError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::filesystem::remove(file);
    std::vector<const char*> words = c.options;
    for (const char* w : {"--picture", file.c_str(), "-e", c.source}) words.push_back(w);
    TCapture out, err;
    EXPECT_EQ(RunZym(words, out, err), c.code) << err.Text();
    const lumarc::TPictureSurface picture = lumarc::LoadPictureBmp(file);
    EXPECT_EQ(picture.Width(), 1024);
    EXPECT_EQ(picture.GetPixel(8, 8), picture.GetPixel(11, 11));
    EXPECT_NE(picture.GetPixel(8, 8), picture.GetPixel(12, 12));
    EXPECT_NE(picture.GetPixel(8, 8), picture.GetPixel(7, 7));
    if (c.code == kExitOk)
      EXPECT_TRUE(std::regex_match(out.Text(), std::regex(R"(\[[0-9-]+ [0-9:]+\] drawn 1\n)"))) << out.Text();
    else
      EXPECT_NE(err.Text(), "");
  }

  // Without --picture the unit is not there; a picture that cannot be
  // written is its own failure.
  TCapture out, err;
  EXPECT_EQ(RunZym({"-e", "PutPixel(0, 0, 1, 2, 3);"}, out, err), kExitCompileError);
  TCapture out2, err2;
  const std::string bad = (dir / "missing" / "p.bmp").string();
  EXPECT_EQ(RunZym({"--picture", bad.c_str(), "-e", "PutPixel(0, 0, 1, 2, 3);"}, out2, err2), kExitCantCreate);
  EXPECT_EQ(err2.Text().rfind("zym: cannot save the picture to '" + bad + "': ", 0), 0u) << err2.Text();
  std::filesystem::remove_all(dir);
}

// A reader that goes away stops the run like Ctrl+C: the picture is still
// written. A picture that cannot be saved gives exit 73 however the run
// ended, with the reason said once.
TEST(RunnerPicture, ThePictureOutlivesAClosedPipeAndItsFailureWins) {
  IgnoreBrokenPipe();
  const std::filesystem::path dir = TestFolder("zym_runner_picture_pipe");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "out.bmp").string();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  std::FILE* out = fdopen(fds[1], "w");
  TCapture err;
  const char* draw = "Rectangle(10, 10, 5, 5, 255, 0, 0); while True do writeln('line');";
  EXPECT_EQ(RunCommandLine(ParseCommandLine(std::vector<const char*>{"--no-warnings", "--picture", file.c_str(), "-e", draw}),
                           {stdin, out, err.get()}),
            kExitIoError);
  std::fclose(out);
  EXPECT_EQ(err.Text(), "zym: write error: Broken pipe\n");
  const lumarc::TPictureSurface picture = lumarc::LoadPictureBmp(file);
  EXPECT_NE(picture.GetPixel(9, 9), picture.GetPixel(20, 20));

  struct Case {
    const char* source;
    std::string picture;
    std::string reason;
  };
  const std::string folder = dir.string() + "/";
  const std::string missing = (dir / "missing" / "p.bmp").string();
  const Case cases[] = {
      {"PutPixel(0, 0, 1, 2, 3);", folder, "Is a directory"},
      {"var a: array of Integer; PutPixel(0, 0, 1, 2, 3); a[3] := 1;", missing, "No such file or directory"},
      {"PutPixel(0, 0, 1, 2, 3); while True do Pump;", missing, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TCapture out2, err2;
    EXPECT_EQ(RunZym({"--timeout", "50", "--picture", c.picture.c_str(), "-e", c.source}, out2, err2),
              kExitCantCreate);
    const std::string text = err2.Text();
    const std::string line = "zym: cannot save the picture to '" + c.picture + "': " + c.reason + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find("Cannot save"), std::string::npos) << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zym::cli
