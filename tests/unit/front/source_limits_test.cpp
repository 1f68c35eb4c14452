// The size limit of one source and the encodings the readers refuse: a
// main source, an include file or a unit's source over the configured
// limit stops with a message naming it (the main source at its start, an
// include at its file name, a unit where its uses clause names it), and a
// file on disk is read no further than the limit allows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zym/exec/program.h"
#include "zym/front/engine.h"

using namespace zym;

namespace {

namespace fs = std::filesystem;

class SourceLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zym_source_limits_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    engine_->Config().ScriptPaths().push_back(UnicodeString::FromUtf8(dir_.string()));
    engine_->Config().SetOnInclude([this](const UnicodeString& name, UnicodeString& text) {
      if (name == u"given.inc") text = given_;
    });
    engine_->Config().SetOnNeedUnit([this](const UnicodeString& name, UnicodeString& text) -> Ref<IzymUnit> {
      if (name == u"GivenUnit") text = given_;
      return nullptr;
    });
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }
  std::string Messages(const std::u16string& source) {
    Ref<IzymProgram> prog = engine_->Compile(UnicodeString(source));
    std::string text = prog->Msgs().Describe().ToUtf8();
    prog->Close();
    return text;
  }

  fs::path dir_;
  UnicodeString given_;
  Ref<TZymScript> engine_ = MakeRef<TZymScript>();
};

TEST_F(SourceLimits, TheDefaultIsGenerousAndZeroMeansNone) {
  EXPECT_EQ(engine_->Config().MaxSourceSize(), 64 * 1024 * 1024);
  engine_->Config().SetMaxSourceSize(0);
  EXPECT_EQ(Messages(u"PrintLn(1);"), "");
}

TEST_F(SourceLimits, EachKindOfSourceOverTheLimitStopsAtItsPlace) {
  engine_->Config().SetMaxSourceSize(60);
  const std::string big = "var x := 1;" + std::string(60, ' ');  // 71 characters
  const std::string unitText = "unit Big; interface implementation end." + std::string(30, ' ');
  WriteFile("big.inc", big);
  WriteFile("Big.pas", unitText);
  WriteFile("fits.inc", "var fits := 1;");
  given_ = UnicodeString::FromUtf8(big);
  struct Case {
    std::u16string source;
    std::string messages;
  } cases[] = {
      {u"var a := 1;\r\n" + std::u16string(60, u' '),
       "Syntax Error: Source file \"*MainModule*\" is too large (more than 60 characters) [line: 1, column: 1]\r\n"},
      {u"PrintLn(1);\r\n  {$I 'given.inc'}",
       "Syntax Error: Source file \"given.inc\" is too large (more than 60 characters) [line: 2, column: 7]\r\n"},
      {u"PrintLn(1);\r\n{$I 'big.inc'}",
       "Syntax Error: Source file \"big.inc\" is too large (more than 60 characters) [line: 2, column: 5]\r\n"},
      {u"uses GivenUnit;",
       "Syntax Error: Source file \"GivenUnit\" is too large (more than 60 characters) [line: 1, column: 15]\r\n"},
      {u"uses Big;",
       "Syntax Error: Source file \"Big.pas\" is too large (more than 60 characters) [line: 1, column: 9]\r\n"},
      {u"{$I 'fits.inc'} PrintLn(fits);", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Messages(c.source), c.messages) << Utf16ToUtf8(c.source);
}

TEST_F(SourceLimits, AnIncludeOrUnitInUtf32IsRefusedWhereItIsNamed) {
  using namespace std::string_literals;
  WriteFile("wide.inc", "\xFF\xFE\0\0" "v\0\0\0"s);
  WriteFile("Wide.pas", "\0\0\xFE\xFF" "\0\0\0u"s);
  EXPECT_EQ(Messages(u"{$I 'wide.inc'}"),
            "Syntax Error: UTF-32 text is not supported; save the source as UTF-8 or UTF-16 [line: 1, column: 5]\r\n");
  EXPECT_EQ(Messages(u"uses Wide;"),
            "Syntax Error: UTF-32 text is not supported; save the source as UTF-8 or UTF-16 [line: 1, column: 10]\r\n");
}

// A compile time-out stops a long compilation where its reading stands;
// without one the same source compiles.
TEST_F(SourceLimits, ACompileTimeOutStopsTheReading) {
  std::u16string source;
  for (int i = 0; i < 200000; ++i) {
    const std::string n = std::to_string(i);
    source += u"var v" + std::u16string(n.begin(), n.end()) + u" := 1 + 2;\r\n";
  }
  engine_->Config().SetCompileTimeoutMilliseconds(10);
  const std::string stopped = Messages(source);
  EXPECT_EQ(stopped.rfind("Syntax Error: Compilation stopped after its time-out of 10 ms [line: ", 0), 0u) << stopped;
  EXPECT_EQ(stopped.find("\n"), stopped.size() - 1);  // one message
  engine_->Config().SetCompileTimeoutMilliseconds(0);
  EXPECT_EQ(Messages(source), "");
}

}  // namespace
