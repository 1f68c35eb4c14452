// Reading and writing the editor's files: what is refused (binary data,
// too large), what is read as Latin-1, line breaks and byte order marks,
// and saves that fail (read-only, missing folder, full disk) without
// harming the file, through symbolic links rather than over them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bmp.h"
#include "core/file_replace.h"
#include "core/source_file.h"

using namespace lumarc;
namespace fs = std::filesystem;

namespace {

// The span only borrows the string's storage, so the string must outlive it. A temporary passed
// in, as in the NUL cases below, lives until the end of the full expression, which covers the
// decode call.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty content
// fails instead of throwing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller's next step.
void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class SourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("lumarc-src-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run may have the same name. Names()
    // would list its files too.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overloads do not throw, which matters because most tests never create ro.pas.
    fs::permissions(dir_ / "ro.pas", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // The names in the folder, to see that no temporary file was left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no fixed order, so they are sorted to compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST(DecodeSourceText, TextsAndWhatIsRefused) {
  // One malformed UTF-8 sequence makes the whole input Latin-1, each byte becoming the character
  // of the same value: C0 AF, an overlong form of '/', gives U+00C0 U+00AF. Input without any line
  // break, empty input included, reports Lf.
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::u16string Text;
    bool Latin1;
    bool Bom;
    TLineBreaks Breaks;
  } cases[] = {
      {"ascii", "begin\nend.", u"begin\nend.", false, false, TLineBreaks::Lf},
      {"utf-8", "x := '\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80';", u"x := '\u00E4\u20AC\U0001F600';", false, false,
       TLineBreaks::Lf},
      {"crlf", "a\r\nb", u"a\r\nb", false, false, TLineBreaks::CrLf},
      {"cr", "a\rb", u"a\rb", false, false, TLineBreaks::Cr},
      {"bom", "\xEF\xBB\xBFx", u"x", false, true, TLineBreaks::Lf},
      {"latin-1", "caf\xE9", u"caf\u00E9", true, false, TLineBreaks::Lf},
      {"truncated sequence", "a\xC3", u"a\u00C3", true, false, TLineBreaks::Lf},
      {"overlong", "\xC0\xAF", u"\u00C0\u00AF", true, false, TLineBreaks::Lf},
      {"surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080", true, false, TLineBreaks::Lf},
      {"empty", "", u"", false, false, TLineBreaks::Lf},
  };
  for (const TCase& c : cases) {
    const TSourceText t = DecodeSourceText(Bytes(c.Bytes), "f.pas");
    EXPECT_EQ(t.Text, c.Text) << c.Name;
    EXPECT_EQ(t.ReadAsLatin1, c.Latin1) << c.Name;
    EXPECT_EQ(t.HadByteOrderMark, c.Bom) << c.Name;
    EXPECT_EQ(t.Breaks, c.Breaks) << c.Name;
  }
  // The explicit length keeps the NUL in the string. Built from the bare literal, it would end at
  // "ab" and be accepted as plain text.
  EXPECT_THROW(DecodeSourceText(Bytes(std::string("ab\0cd", 5)), "bin.pas"), ESourceFileError);
  // UTF-16 text holds NUL bytes too.
  EXPECT_THROW(DecodeSourceText(Bytes(std::string("\xFF\xFEx\0", 4)), "u16.pas"), ESourceFileError);
  try {
    // One byte past the limit, and otherwise valid ASCII, so only the size can be the reason for
    // refusal.
    DecodeSourceText(Bytes(std::string(kMaxSourceFileBytes + 1, 'a')), "big.pas");
    ADD_FAILURE() << "a file past the limit was accepted";
  } catch (const ESourceFileError& e) {
    EXPECT_NE(std::string(e.what()).find("\"big.pas\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

TEST(EncodeSourceText, RoundTripsThroughDecode) {
  // The characters take one, two, three and four bytes in UTF-8, and U+1F600 is a surrogate pair
  // in the UTF-16 text. The CR LF must pass through unchanged.
  const std::u16string text = u"a\u00E4\u20AC\U0001F600\r\nz";
  const std::string bytes = EncodeSourceText(text);
  EXPECT_EQ(bytes, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\r\nz");
  EXPECT_EQ(DecodeSourceText(Bytes(bytes), "x").Text, text);
  EXPECT_EQ(EncodeSourceText(u"x", true), "\xEF\xBB\xBFx");
  // A lone surrogate has no UTF-8 form: it becomes U+FFFD, not broken bytes.
  EXPECT_EQ(EncodeSourceText(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST_F(SourceFiles, LoadRefusesFoldersAndMissingFilesByName) {
  EXPECT_THROW(LoadSourceFile(dir_), ESourceFileError);
  try {
    LoadSourceFile(dir_ / "missing.pas");
    ADD_FAILURE();
  } catch (const ESourceFileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.pas"), std::string::npos);
  }
  WriteFile(dir_ / "big.pas", std::string(kMaxSourceFileBytes + 10, 'x'));
  EXPECT_THROW(LoadSourceFile(dir_ / "big.pas"), ESourceFileError);
}

TEST_F(SourceFiles, SaveAndLoadRoundTrip) {
  SaveSourceFile(dir_ / "a.pas", u"PrintLn('\u00E4');\r\n");
  EXPECT_EQ(ReadFile(dir_ / "a.pas"), "PrintLn('\xC3\xA4');\r\n");
  const TSourceText t = LoadSourceFile(dir_ / "a.pas");
  EXPECT_EQ(t.Text, u"PrintLn('\u00E4');\r\n");
  EXPECT_EQ(t.Breaks, TLineBreaks::CrLf);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.pas"}));
}

TEST_F(SourceFiles, SaveKeepsTheModeOfAnExistingFile) {
  WriteFile(dir_ / "x.pas", "old");
  // Mode 0640 is set explicitly so that a save which gave the file default permissions would show.
  fs::permissions(dir_ / "x.pas", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SaveSourceFile(dir_ / "x.pas", u"new");
  EXPECT_EQ(ReadFile(dir_ / "x.pas"), "new");
  EXPECT_EQ(fs::status(dir_ / "x.pas").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SourceFiles, SaveWritesThroughASymlinkAndKeepsIt) {
  fs::create_directories(dir_ / "real");
  WriteFile(dir_ / "real" / "t.pas", "old");
  // The target is relative, so it resolves against the folder holding the link, not the working
  // directory of the test.
  fs::create_symlink("real/t.pas", dir_ / "link.pas");
  SaveSourceFile(dir_ / "link.pas", u"new");
  // symlink_status looks at the link itself, where status would follow it and describe t.pas.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.pas")));
  EXPECT_EQ(ReadFile(dir_ / "real" / "t.pas"), "new");
  // The picture's save goes the same way.
  SavePictureBmp(TPictureSurface(2, 2), dir_ / "link.pas");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.pas")));
  EXPECT_EQ(ReadFile(dir_ / "real" / "t.pas").substr(0, 2), "BM");
  EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path().filename(), "t.pas");
}

TEST_F(SourceFiles, FailedSavesSayWhyAndLeaveTheFileAsItWas) {
  WriteFile(dir_ / "ro.pas", "keep");
  fs::permissions(dir_ / "ro.pas", fs::perms::owner_read | fs::perms::group_read);
  struct TCase {
    const char* Name;
    fs::path Path;
    // Text that the message must contain besides the path. "No such file or directory" and "Is a
    // directory" are the system's wordings for ENOENT and EISDIR.
    const char* Cause;
  } cases[] = {
      {"read-only", dir_ / "ro.pas", "read-only"},
      {"missing folder", dir_ / "nope" / "x.pas", "No such file or directory"},
      {"a folder", dir_, "Is a directory"},
      {"a device", "/dev/null", "not a regular file"},
  };
  for (const TCase& c : cases) {
    try {
      SaveSourceFile(c.Path, u"new text");
      ADD_FAILURE() << c.Name << ": saved";
    } catch (const ESourceFileError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.Path.string()), std::string::npos) << c.Name << ": " << what;
      EXPECT_NE(what.find(c.Cause), std::string::npos) << c.Name << ": " << what;
    }
  }
  EXPECT_EQ(ReadFile(dir_ / "ro.pas"), "keep");
  // Neither a temporary file nor the missing folder "nope" may appear after the failed saves.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ro.pas"}));
}

TEST_F(SourceFiles, AWriteCutShortLeavesTheOldFile) {
  // A file size limit makes the write fail as a full disk does.
  WriteFile(dir_ / "f.pas", "old contents");
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with EFBIG, "File too large", instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise the
  // soft one again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    // The text encodes to 100000 bytes, so the 4096-byte limit is reached partway through the
    // write.
    SaveSourceFile(dir_ / "f.pas", std::u16string(100000, u'x'));
  } catch (const ESourceFileError& e) {
    // The outcome is kept in a flag and checked once the limit is lifted, because the limit
    // applies to the whole process, including test output sent to a file.
    failed = std::string(e.what()).find("too large") != std::string::npos;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadFile(dir_ / "f.pas"), "old contents");
  EXPECT_EQ(Names(), (std::vector<std::string>{"f.pas"}));
}

}  // namespace
