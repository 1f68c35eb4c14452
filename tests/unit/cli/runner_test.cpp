#include "cli/core/runner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/core/console.h"
#include "core/bmp.h"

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

// --picture attaches "CustomFunctions" and saves the picture however the
// run ends, so nothing drawn is lost; writeln lines are the pane's.
TEST(RunnerPicture, ThePictureIsSavedWhateverEndedTheRun) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zym_runner_picture";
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

// A source the runner cannot take as text: one without end, one over the
// size limit, one in UTF-32, one that is a folder. Each is one line and
// exit 66, read no further than the limit.
TEST(RunnerCommand, SourcesThatAreNoTextAreRefusedWithOneLine) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zym_runner_sources_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string wide = (dir / "wide.pas").string();
  {
    std::FILE* f = std::fopen(wide.c_str(), "wb");
    std::fwrite("\xFF\xFE\0\0P\0\0\0", 1, 8, f);
    std::fclose(f);
  }
  const std::string folder = dir.string();
  struct Case {
    std::vector<const char*> words;
    std::string err;
  };
  const Case cases[] = {
      {{"/dev/zero"}, "zym: Source file \"/dev/zero\" is too large (more than 67108864 characters)\n"},
      {{wide.c_str()}, "zym: cannot read '" + wide + "': UTF-32 text is not supported; save the source as UTF-8 or UTF-16\n"},
      {{folder.c_str()}, "zym: cannot read '" + folder + "': Is a directory\n"},
  };
  for (const Case& c : cases) {
    TCapture out, err;
    EXPECT_EQ(RunZym(c.words, out, err), kExitNoInput) << c.words[0];
    EXPECT_EQ(err.Text(), c.err);
    EXPECT_EQ(out.Text(), "");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zym::cli
