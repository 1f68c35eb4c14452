// Compile-time file access and the lookup of files on the script paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "zym/compiler/file_system.h"
#include "zym/util/exceptions.h"

namespace zym {
namespace {

// Gives each test its own folder tree under the temporary directory, with the subfolders a and b,
// and removes it afterwards. Tests name files relative to root_: Write creates one there, and Dir
// turns a relative name into the full path that the file system functions take.
class ScriptPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the folder name, so tests of this fixture never see each other's
    // files.
    root_ = std::filesystem::temp_directory_path() /
            ("zym_paths_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "a");
    std::filesystem::create_directories(root_ / "b");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& rel, const std::string& bytes) {
    // Binary mode keeps line ends and byte order marks as given. The temporary stream closes at
    // the end of the statement, so the file is complete before a test reads it.
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  UnicodeString Dir(const std::string& rel) { return UnicodeString::FromUtf8((root_ / rel).string()); }

  std::filesystem::path root_;
  TzymOSFileSystem fs_;
};

TEST_F(ScriptPaths, TheFirstPathHoldingTheFileWins) {
  Write("a/u.pas", "from a");
  Write("b/u.pas", "from b");
  Write("b/only.pas", "only b");
  UnicodeString text;
  // Both folders hold u.pas, so the text shows which path was searched first. The CR LF at its end
  // is not in the file: loading ends each line with one.
  ASSERT_TRUE(LoadFromScriptPaths(fs_, {Dir("a"), Dir("b")}, u"u.pas", text));
  EXPECT_EQ(text.ToUtf8(), "from a\r\n");
  // Folder a lacks only.pas, so the search goes on to b; a path may end in a slash or not.
  ASSERT_TRUE(LoadFromScriptPaths(fs_, {Dir("a") + u"/", Dir("b")}, u"only.pas", text));
  EXPECT_EQ(text.ToUtf8(), "only b\r\n");
  EXPECT_FALSE(LoadFromScriptPaths(fs_, {Dir("a"), Dir("b")}, u"none.pas", text));
  EXPECT_FALSE(LoadFromScriptPaths(fs_, {}, u"u.pas", text));  // no paths, nothing found
  // An empty entry is the name alone.
  ASSERT_TRUE(LoadFromScriptPaths(fs_, {UnicodeString()}, Dir("b") + u"/u.pas", text));
  EXPECT_EQ(text.ToUtf8(), "from b\r\n");
}

TEST(ScriptText, LinesAreJoinedWithCrLfAndEncodingsDecoded) {
  struct TCase {
    std::string Bytes;
    std::string Text;
  };
  // CR, LF and CR LF each end a line and blank lines stay, so "a\rb\n\nc" gives four lines. Empty
  // input gives one space, not an empty text. The UTF-16 cases pass their length of 6 because the
  // string constructor would otherwise stop at the first zero byte.
  const TCase cases[] = {
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\n\nc", "a\r\nb\r\n\r\nc\r\n"},
      {"", " "},
      {"\xEF\xBB\xBFx\xC3\xA9", "x\xC3\xA9\r\n"},
      {std::string("\xFF\xFEh\0i\0", 6), "hi\r\n"},
      {std::string("\xFE\xFF\0h\0i", 6), "hi\r\n"},
  };
  for (const TCase& c : cases) {
    std::istringstream in(c.Bytes);
    EXPECT_EQ(ReadScriptText(in).ToUtf8(), c.Text);
  }
}

TEST_F(ScriptPaths, StreamsOpenInTheirModes) {
  const UnicodeString name = Dir("a") + u"/f.txt";
  EXPECT_FALSE(fs_.HasFile(name));
  EXPECT_THROW(fs_.OpenStream(name, fomRead), EStreamError);
  *fs_.OpenStream(name, fomCreateTruncate) << "hello world";
  EXPECT_TRUE(fs_.HasFile(name));
  *fs_.OpenStream(name, fomCreate) << "HELLO";  // overwrites from the start, keeps the rest
  {
    // The block closes this reader before the file is truncated below. Five bytes were written
    // over the eleven of "hello world", so " world" remains.
    auto in = fs_.OpenStream(name, fomRead);
    std::string all((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "HELLO world");
  }
  *fs_.OpenStream(name, fomCreateTruncate) << "x";
  auto in = fs_.OpenStream(name, fomRead);
  std::string all((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "x");
  // An unknown mode raises EAssertionFailed, unlike the EStreamError for a missing file.
  EXPECT_THROW(fs_.OpenStream(name, 7), EAssertionFailed);
  EXPECT_FALSE(fs_.HasFile(Dir("a")));  // a folder is no file
}

}  // namespace
}  // namespace zym
