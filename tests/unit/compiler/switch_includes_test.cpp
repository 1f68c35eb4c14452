// Include files and include items: where the text comes from, once-only
// inclusion, filtered includes, the faults of the include switches, and the
// confinement of script-given names to the script paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "switch_test_world.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/datetime.h"

namespace zym::testing {
namespace {

// Include files served through OnInclude.
struct TIncludeWorld : TSwitchWorld {
  TIncludeWorld() {
    Files[u"a.inc"] = u"r := r + 1;";
    Files[u"b.inc"] = u"r := r + 10; {$I 'a.inc'}";
    Files[u"self.inc"] = u"{$I 'self.inc'}";
    Files[u"once.inc"] = u"r := r + 100; {$INCLUDE_ONCE 'once.inc'}";
    Files[u"err.inc"] = u"\r\nr := nope;";
    Files[u"file.inc"] = u"r := r + {$I %FILE%};";
    Files[u"endif.inc"] = u"r := r + 1; {$ENDIF}";
    Files[u"open.inc"] = u"{$IFDEF NEVER}";
    Files[u"at.inc"] = u"r := r @ 5;";
    Files[u"expr.inc"] = u"2 * 3";
  }
};

TEST(SwitchIncludes, IncludedTextIsReadWhereTheDirectiveStands) {
  const TOutcomeCase cases[] = {
      {u"var r := 0; {$I 'a.inc'} {$INCLUDE 'a.inc'}", "r=2"},
      {u"var r := 0; {$include 'b.inc'} r := r * 2;", "r=22"},
      // the included tokens continue the statement they stand in
      {u"var r := 1 + {$I 'expr.inc'} + 4;", "r=11"},
      // once-only: a second inclusion, or one of a file already read by a
      // plain include, adds nothing; an include that includes itself once
      // reads its text once
      {u"var r := 0; {$INCLUDE_ONCE 'a.inc'} {$INCLUDE_ONCE 'a.inc'}", "r=1"},
      {u"var r := 0; {$I 'a.inc'} {$INCLUDE_ONCE 'a.inc'}", "r=1"},
      {u"var r := 0; {$I 'once.inc'}", "r=100"},
      {u"var r := 0; {$I 'a.inc'}\n{$INCLUDE_ONCE 'A.Inc'}",
       "W 2:3 Filename case does not match: \"A.Inc\" already included as \"a.inc\"\nr=1"},
      // a conditional may end in an include file and be opened in one
      {u"var r := 0; {$IFNDEF X} r := 5; {$I 'endif.inc'} r := r * 2;", "r=12"},
      {u"var r := 0; {$I 'open.inc'} r := 1; {$ENDIF} r := r + 2;", "r=2"},
      // faults in an include file are reported in that file
      {u"var r := 0;\n{$I 'err.inc'}", "E err.inc 2:6 Unknown name \"nope\""},
  };
  for (const TOutcomeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TIncludeWorld w;
    EXPECT_EQ(w.Outcome(c.Source), c.Outcome);
  }
}

TEST(SwitchIncludes, FaultsOfIncludeSwitches) {
  const TOutcomeCase cases[] = {
      {u"var r := 0;\n{$I 'none.inc'}\nr := 1;", "C 2:5 Couldn't find file \"none.inc\" on input paths"},
      // an include that includes itself without end stops at the depth limit
      {u"var r := 0; {$I 'self.inc'}", "E self.inc 1:3 Include file \"self.inc\" nested too deeply (more than 64 levels)"},
      // without a literal the parser receives the brace as a ";"
      {u"var r := 0; {$I} r := 1;", "E 1:16 Name of include file expected"},
      {u"var r := 0; {$INCLUDE a.inc} r := 1;", "E 1:23 Name of include file expected"},
      {u"var r := 0; {$INCLUDE_ONCE %LINE%} r := 1;", "E 1:28 Name of include file expected"},
      {u"var r := 2 {$I} * 3;", "E 1:15 Name of include file expected\nE 1:17 \";\" expected."},
      {u"var r := 0; {$I 'a.inc' 'b.inc'}", "E 1:25 \"}\" expected"},
      // a filter switch needs the configured filter
      {u"var r := 1;\n{$F 'at.inc'}", "E 2:5 There is no filter assigned to TZymScriptII.Config.Filter"},
      {u"var r := 1; {$FILTER 'at.inc'}", "E 1:22 There is no filter assigned to TZymScriptII.Config.Filter"},
  };
  for (const TOutcomeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TIncludeWorld w;
    EXPECT_EQ(w.Outcome(c.Source), c.Outcome);
  }
}

TEST(SwitchIncludes, FilterSwitchesRunTheIncludeThroughTheFilter) {
  TIncludeWorld w;
  int32_t filtered = 0;
  w.Setup.Filter = [&filtered](const UnicodeString& text) {
    ++filtered;
    std::u16string s(text.view());
    for (char16_t& ch : s)
      if (ch == u'@') ch = u'+';
    return UnicodeString(s);
  };
  // The main source goes through the filter once, each filter switch once
  // more; a plain include is read as it is.
  EXPECT_EQ(w.Outcome(u"var r := 1 @ 1; {$F 'at.inc'} {$FILTER 'at.inc'}"), "r=12");
  EXPECT_EQ(filtered, 3);
  EXPECT_EQ(w.Outcome(u"var r := 1; {$I 'at.inc'}"), "E at.inc 1:8 \";\" expected.");
}

TEST(SwitchIncludes, WithTheSymbolDictionaryEachIncludeIsASymbol) {
  TIncludeWorld w;
  w.Setup.Options.SymbolDictionary = true;
  Ref<TzymMainProgram> prog = w.Compile(u"var r := 0; {$I 'a.inc'} {$INCLUDE_ONCE 'b.inc'}");
  ASSERT_EQ(TSwitchWorld::Outcome(*prog), "r=12");
  // An include symbol is named "$i " and the file name.
  for (const char16_t* name : {u"$i a.inc", u"$i b.inc"}) {
    TSymbol* sym = prog->BaseTable->LookupHere(name);
    ASSERT_NE(sym, nullptr) << UnicodeString(name).ToUtf8();
    EXPECT_TRUE(sym->IsOfClass(TIncludeSymbol::StaticClass()));
  }
  w.Setup.Options.SymbolDictionary = false;
  prog = w.Compile(u"var r := 0; {$I 'a.inc'}");
  EXPECT_EQ(prog->BaseTable->LookupHere(u"$i a.inc"), nullptr);
}

TEST(SwitchIncludes, IncludeItemsBecomeStringLiterals) {
  const TOutcomeCase cases[] = {
      {u"\n\n\n\n\n\n\n\n\n\n\nvar r := {$I %LINE%} + 'x';", "r=12x"},
      {u"var r := {$I %line%} + {$I %Line%};", "r=11"},
      {u"var r := {$INCLUDE %FILE%} + '|'; {$I 'file.inc'}", "r=*MainModule*|file.inc"},
      {u"var r := {$I %FUNCTION%};", "r=*Main*"},
      {u"var r := {$I %FOO%};", "E 1:14 Include item \"FOO\" unknown"},
      {u"var r := {$I %};", "E 1:14 Include item expected"},
      {u"var r := {$I %LINE};", "E 1:14 Include item expected"},
      {u"var r := {$I %5%};", "E 1:14 Include item expected\nE 1:15 \"}\" expected"},
      {u"var r := {$I %LINE% 5};", "E 1:21 \"}\" expected"},
  };
  for (const TOutcomeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TIncludeWorld w;
    EXPECT_EQ(w.Outcome(c.Source), c.Outcome);
  }
}

TEST(SwitchIncludes, DateAndTimeItemsAreTheCompileMoment) {
  TIncludeWorld w;
  const std::string got = w.Outcome(u"var r := {$I %DATE%} + ' ' + {$I %TIME%};");
  EXPECT_TRUE(std::regex_match(got, std::regex(R"(r=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << got;
  // The date is today's (allowing for a compile across midnight).
  const std::string today = FormatDateTime(u"yyyy-mm-dd", Now()).ToUtf8();
  const std::string yesterday = FormatDateTime(u"yyyy-mm-dd", Now() - 1).ToUtf8();
  const std::string date = got.substr(2, 10);
  EXPECT_TRUE(date == today || date == yesterday) << got;
}

// A temporary directory tree for the operating system's files.
class SwitchIncludeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("zym_inc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    for (const char* d : {"paths/a/sub", "paths/b", "outside"}) std::filesystem::create_directories(root_ / d);
    Write("paths/a/one.inc", "r := r + 1;");
    Write("paths/a/sub/two.inc", "r := r + 2;");
    Write("paths/b/three.inc", "r := r + 3;");
    Write("outside/secret.inc", "r := 666;");
    Write("outside/Secret.pas", "unit Secret; interface const S = 666; implementation end.");
    std::error_code ec;
    std::filesystem::create_symlink(root_ / "outside/secret.inc", root_ / "paths/a/link.inc", ec);
    std::filesystem::create_symlink(root_ / "outside/Secret.pas", root_ / "paths/a/Secret.pas", ec);
    std::filesystem::create_symlink(root_ / "paths/b/three.inc", root_ / "paths/a/across.inc", ec);
    std::filesystem::create_directory_symlink(root_ / "outside", root_ / "paths/a/out", ec);
    links_ = !ec;
    w_.Setup.OnInclude = nullptr;
    w_.Setup.ScriptPaths = {Dir("paths/a"), Dir("paths/b")};
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  UnicodeString Dir(const std::string& rel) { return UnicodeString::FromUtf8((root_ / rel).string()); }
  std::string Outcome(const std::u16string& source) { return w_.Outcome(source); }

  std::filesystem::path root_;
  bool links_ = false;
  TSwitchWorld w_;
};

TEST_F(SwitchIncludeFiles, NamesAreFoundOnTheScriptPathsInOrder) {
  EXPECT_EQ(Outcome(u"var r := 0; {$I 'one.inc'} {$I 'sub/two.inc'} {$I 'three.inc'}"), "r=6");
  // No script paths, nothing found.
  w_.Setup.ScriptPaths.clear();
  EXPECT_EQ(Outcome(u"var r := 0; {$I 'one.inc'}"), "C 1:17 Couldn't find file \"one.inc\" on input paths");
}

TEST_F(SwitchIncludeFiles, NamesLeavingTheScriptPathsAreRefused) {
  ASSERT_TRUE(links_) << "symbolic links are not available here";
  const std::u16string absolute(Dir("outside/secret.inc").view());
  const std::u16string inside(Dir("paths/a/one.inc").view());
  struct TCase {
    std::u16string Name;
    std::string Shown;
  };
  const TCase cases[] = {
      {absolute, UnicodeString(absolute).ToUtf8()},
      // an absolute name is refused even when it points into a script path
      {inside, UnicodeString(inside).ToUtf8()},
      {u"../../outside/secret.inc", "../../outside/secret.inc"},
      {u"sub/../one.inc", "sub/../one.inc"},
      {u"sub\\..\\..\\..\\outside\\secret.inc", "sub\\..\\..\\..\\outside\\secret.inc"},
      {u"C:/secret.inc", "C:/secret.inc"},
      // links out of the script paths, to a file and through a directory
      {u"link.inc", "link.inc"},
      {u"out/secret.inc", "out/secret.inc"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Name).ToUtf8());
    EXPECT_EQ(Outcome(u"var r := 0;\n{$I '" + c.Name + u"'}"),
              "E 2:5 File \"" + c.Shown + "\" is outside the script paths");
  }
  // A link from one script path into another stays inside.
  EXPECT_EQ(Outcome(u"var r := 0; {$I 'across.inc'}"), "r=3");
  // Unit sources are read the same way.
  EXPECT_EQ(Outcome(u"uses Secret; var r := 0;"), "E 1:12 File \"Secret.pas\" is outside the script paths");
}

TEST_F(SwitchIncludeFiles, TheHostsEventAndFileSystemDecideForThemselves) {
  ASSERT_TRUE(links_) << "symbolic links are not available here";
  // OnInclude answers first, whatever the name.
  w_.Setup.OnInclude = [](const UnicodeString& name, UnicodeString& text) {
    if (name.view() != u"../given.inc") return false;
    text = UnicodeString(u"r := 40;");
    return true;
  };
  EXPECT_EQ(Outcome(u"var r := 0; {$I '../given.inc'}"), "r=40");
  // A name the event does not answer is looked up as usual.
  EXPECT_EQ(Outcome(u"var r := 0; {$I 'one.inc'}"), "r=1");
  EXPECT_EQ(Outcome(u"var r := 0; {$I '../x.inc'}"), "E 1:17 File \"../x.inc\" is outside the script paths");

  // A file system of the host's own says what its names mean.
  class TMemoryFileSystem final : public IzymFileSystem {
   public:
    bool HasFile(const UnicodeString& name) override { return name.view() == u"/virtual/../up.inc"; }
    std::unique_ptr<std::iostream> OpenStream(const UnicodeString&, int32_t) override {
      return std::make_unique<std::stringstream>("r := 7;");
    }
    UnicodeString NormalizeFileName(const UnicodeString& name) override { return name; }
  };
  auto fs = MakeRef<TMemoryFileSystem>();
  w_.Setup.OnInclude = nullptr;
  w_.Setup.FileSystem = fs.get();
  w_.Setup.ScriptPaths = {UnicodeString(u"/virtual")};
  EXPECT_EQ(Outcome(u"var r := 0; {$I '../up.inc'}"), "r=7");
}

}  // namespace
}  // namespace zym::testing
