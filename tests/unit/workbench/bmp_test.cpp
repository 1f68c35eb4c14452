// The picture's BMP file: header fields, row order and padding, the round
// trip through a file, and saves that fail without harming what was there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>


#include "core/bmp.h"
#include "core/surface.h"

using namespace lumarc;
namespace fs = std::filesystem;

namespace {

// Checks the BMP encoder and decoder first in memory, then through real files. Random pictures
// from Sample are encoded, the little-endian helpers read the header and pixels back, and Set32 or
// direct byte writes turn a good file into variants that must decode or be refused. The
// PictureFile tests save and load in a private folder, compare the bytes on disk with
// EncodePictureBmp and list the folder through Entries, so that a leftover temporary file would
// show. Refusals are expected as EPictureFileError, with the file name in the message or the bare
// reason in Cause().
uint32_t Get32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
         uint32_t(d[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
// The inverse of Get32: the least significant byte goes first, so uint32_t(-4) is stored as FC FF
// FF FF.
void Set32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A file that cannot be opened yields an empty vector, not an error, so the caller's comparison of
// size or content is what fails.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content) {
  // The stream is a temporary, destroyed at the end of the statement, so the content is flushed
  // and the file closed before the caller goes on. Existing content is truncated.
  std::ofstream(path, std::ios::binary) << content;
}

bool SamePixels(const TPictureSurface& a, const TPictureSurface& b) {
  // The sizes must be compared first: std::equal takes its length from a alone and would read past
  // the end of a smaller b.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  return std::equal(a.Pixels(), a.Pixels() + size_t(a.RowBytes()) * size_t(a.Height()), b.Pixels());
}

// A picture of random colours, so that any misplaced byte shows.
TPictureSurface Sample(int32_t width, int32_t height) {
  TPictureSurface s(width, height);
  // The seed comes from the size, so a given size yields the same picture in each run; 5 x 4 seeds
  // with 5 * 31 + 4 = 159.
  std::mt19937 rng(uint32_t(width * 31 + height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) s.SetPixel(x, y, TColor(rng()) & kWhite);
  return s;
}

// Each test works in a folder of its own, removed afterwards.
class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The random suffix keeps two processes that run the same test at once out of each other's
    // folder.
    dir_ = fs::temp_directory_path() /
           ("lumarc_bmp_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // A test that made the folder read-only may end before restoring it, and the entries could not
    // be deleted then. The error_code overloads keep a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // The names in the folder, to see that no temporary file was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST(Bmp, FullPictureHeader) {
  const std::vector<uint8_t> d = EncodePictureBmp(TPictureSurface());
  // A row of 1024 * 3 = 3072 bytes is already a multiple of four, so no padding enters the size.
  const uint32_t image = 1024 * 3 * 1024;
  // 54 is the 14-byte file header plus the 40-byte info header. The assertion stops the test here
  // because the reads below index without a bounds check.
  ASSERT_EQ(d.size(), 54u + image);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  EXPECT_EQ(Get32(d, 2), 54u + image);  // file size
  EXPECT_EQ(Get32(d, 6), 0u);           // reserved
  EXPECT_EQ(Get32(d, 10), 54u);         // pixel data offset
  EXPECT_EQ(Get32(d, 14), 40u);         // BITMAPINFOHEADER
  EXPECT_EQ(Get32(d, 18), 1024u);
  EXPECT_EQ(Get32(d, 22), 1024u);       // positive: bottom-up
  EXPECT_EQ(Get16(d, 26), 1u);          // planes
  EXPECT_EQ(Get16(d, 28), 24u);         // bits per pixel
  EXPECT_EQ(Get32(d, 30), 0u);          // uncompressed
  EXPECT_EQ(Get32(d, 34), image);
  EXPECT_EQ(Get32(d, 46), 0u);          // no palette
  // A fresh picture is white throughout.
  EXPECT_TRUE(std::all_of(d.begin() + 54, d.end(), [](uint8_t v) { return v == 0xFF; }));
}

// Rows are stored bottom-up as blue, green, red, each padded with zeros to a
// multiple of four bytes.
TEST(Bmp, RowOrderChannelOrderAndPadding) {
  struct {
    int32_t width;
    // The width times three, rounded up to a multiple of four: 5 pixels take 15 bytes and are
    // stored in 16, while 4 pixels take exactly 12.
    uint32_t row_bytes;
  } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {7, 24}};
  for (const auto& c : cases) {
    TPictureSurface s = Sample(c.width, 3);
    const std::vector<uint8_t> d = EncodePictureBmp(s);
    ASSERT_EQ(d.size(), 54u + c.row_bytes * 3) << c.width;
    EXPECT_EQ(Get32(d, 2), d.size());
    EXPECT_EQ(Get32(d, 34), c.row_bytes * 3);
    for (int32_t y = 0; y < 3; ++y) {
      // With three rows, picture row y is stored at position 2 - y. At width 5 the top row
      // therefore starts at 54 + 2 * 16 = 86, and the bottom row at 54.
      const size_t row = 54 + size_t(2 - y) * c.row_bytes;
      for (int32_t x = 0; x < c.width; ++x) {
        const TColor color = s.GetPixel(x, y);
        EXPECT_EQ(d[row + size_t(x) * 3 + 0], BlueOf(color));
        EXPECT_EQ(d[row + size_t(x) * 3 + 1], GreenOf(color));
        EXPECT_EQ(d[row + size_t(x) * 3 + 2], RedOf(color));
      }
      for (size_t pad = size_t(c.width) * 3; pad < c.row_bytes; ++pad) EXPECT_EQ(d[row + pad], 0);
    }
    EXPECT_TRUE(SamePixels(DecodePictureBmp(d, "sample"), s)) << c.width;
  }
}

TEST(Bmp, DecodeReadsTopDownRows) {
  TPictureSurface s = Sample(5, 4);
  std::vector<uint8_t> d = EncodePictureBmp(s);
  // Reverse the stored rows and mark them top-down with a negative height.
  std::vector<uint8_t> flipped(d.begin(), d.begin() + 54);
  // Stored row 3 is the top of the picture, so copying from 3 down to 0 puts the top row first.
  // Each row is 16 bytes: 5 * 3 plus one of padding.
  for (int row = 3; row >= 0; --row)
    flipped.insert(flipped.end(), d.begin() + 54 + row * 16, d.begin() + 54 + (row + 1) * 16);
  Set32(flipped, 22, uint32_t(-4));
  EXPECT_TRUE(SamePixels(DecodePictureBmp(flipped, "flipped"), s));
}

TEST(Bmp, DecodeRejectsWhatIsNotA24BitBitmap) {
  using Data = std::vector<uint8_t>;
  const Data good = EncodePictureBmp(Sample(5, 4));
  struct {
    const char* what;
    std::function<void(Data&)> spoil;
  } cases[] = {
      {"too short", [](Data& d) { d.resize(40); }},
      {"pixel data cut", [](Data& d) { d.pop_back(); }},
      {"signature", [](Data& d) { d[0] = 'X'; }},
      {"32 bits per pixel", [](Data& d) { d[28] = 32; }},
      {"compressed", [](Data& d) { Set32(d, 30, 1); }},
      {"zero width", [](Data& d) { Set32(d, 18, 0); }},
      {"zero height", [](Data& d) { Set32(d, 22, 0); }},
      {"huge width", [](Data& d) { Set32(d, 18, 0x7FFFFFFF); }},
      {"offset beyond the data", [](Data& d) { Set32(d, 10, 1000); }},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh copy, so one defect cannot hide behind an earlier one.
    Data d = good;
    c.spoil(d);
    try {
      DecodePictureBmp(d, "broken.bmp");
      // ADD_FAILURE records the failure without leaving the loop, so the remaining cases still
      // run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EPictureFileError& e) {
      // The decoder gets bytes, not a path; the name passed beside them has to turn up in the
      // message.
      EXPECT_NE(std::string(e.what()).find("broken.bmp"), std::string::npos) << e.what();
    }
  }
}

TEST_F(PictureFile, RoundTripWhateverTheExtension) {
  TPictureSurface s;
  DrawRectangle(s, 0, 0, 127, 127, 0, 0, 0);
  DrawEllipse(s, 600, 400, 301, 151, 200, 100, 50);
  DrawLine(s, 0, 1023, 1023, 0, 10, 220, 30);
  // The last pixel of the bottom row, a place where an error in row order or row length would
  // show.
  DrawPutPixel(s, 1023, 1023, 1, 2, 3);
  for (const char* name : {"picture.bmp", "picture.png", "picture"}) {
    const fs::path path = dir_ / name;
    SavePictureBmp(s, path);
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 54u + 1024 * 3 * 1024) << name;
    // The same bytes are expected under each name: the extension does not select another format.
    EXPECT_EQ(file, EncodePictureBmp(s)) << name;
    EXPECT_TRUE(SamePixels(LoadPictureBmp(path), s)) << name;
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"picture", "picture.bmp", "picture.png"}));
}

TEST_F(PictureFile, SaveReplacesAnExistingFile) {
  const fs::path path = dir_ / "out.bmp";
  WriteFile(path, std::string(5'000'000, 'x'));  // longer than the picture
  // A row of 31 pixels takes 93 bytes, padded to 96, so the new file has 54 + 17 * 96 = 1686
  // bytes. Any remainder of the old content would break the comparison below.
  const TPictureSurface s = Sample(31, 17);
  SavePictureBmp(s, path);
  EXPECT_EQ(ReadFile(path), EncodePictureBmp(s));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.bmp"});
}

// Every failed save raises an error naming the file, leaves what was at the
// target untouched and no temporary file behind.
TEST_F(PictureFile, FailedSaveKeepsWhatWasThere) {
  const TPictureSurface s = Sample(8, 8);
  // Tries one save that has to fail. An exception of another type is not caught here and fails the
  // test by itself.
  auto expect_failure = [&](const fs::path& path) {
    try {
      SavePictureBmp(s, path);
      ADD_FAILURE() << path << ": saved";
    } catch (const EPictureFileError& e) {
      EXPECT_NE(std::string(e.what()).find(path.filename().string()), std::string::npos) << e.what();
    }
  };

  // The parent folder does not exist. The last check of this test also shows that the save did not
  // create it.
  expect_failure(dir_ / "missing" / "out.bmp");

  // The target is a folder: the temporary file is written, the rename fails.
  fs::create_directory(dir_ / "folder.bmp");
  // The file inside makes it visible if the folder was emptied or replaced.
  WriteFile(dir_ / "folder.bmp" / "inside", "keep");
  expect_failure(dir_ / "folder.bmp");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.bmp"));
  EXPECT_EQ(ReadFile(dir_ / "folder.bmp" / "inside").size(), 4u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"folder.bmp"});
}

TEST_F(PictureFile, FailedSaveInAReadOnlyFolderKeepsTheOldPicture) {
  const fs::path path = dir_ / "old.bmp";
  WriteFile(path, "old picture");
  // Read and execute without write: names can be listed and files opened, but no entry can be
  // created, renamed or removed.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user writes anyway, and the test has nothing to show.
  if (std::ofstream(dir_ / "probe")) {
    fs::permissions(dir_, fs::perms::owner_all);
    GTEST_SKIP() << "folder permissions are not enforced for this user";
  }
  EXPECT_THROW(SavePictureBmp(Sample(8, 8), path), EPictureFileError);
  fs::permissions(dir_, fs::perms::owner_all);
  // The size is enough to tell the two apart: the old text has 11 bytes, an encoded 8 x 8 picture
  // 54 + 8 * 24 = 246.
  EXPECT_EQ(ReadFile(path).size(), std::string("old picture").size());
  EXPECT_EQ(Entries(), std::vector<std::string>{"old.bmp"});
}

// A link is written through and stays a link; a FIFO, a device and a
// folder are refused with the reason alone, and stay what they were.
TEST_F(PictureFile, LinksAreWrittenThroughAndSpecialFilesRefused) {
  const TPictureSurface s = Sample(16, 9);
  const std::vector<uint8_t> bmp = EncodePictureBmp(s);

  WriteFile(dir_ / "real.bmp", "old");
  fs::create_symlink("real.bmp", dir_ / "link.bmp");
  fs::create_symlink("link.bmp", dir_ / "link2.bmp");  // a chain of links
  SavePictureBmp(s, dir_ / "link2.bmp");
  // symlink_status looks at the link itself; fs::status would follow it and report the regular
  // file behind it.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.bmp")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link2.bmp")));
  EXPECT_EQ(ReadFile(dir_ / "real.bmp"), bmp);

  fs::create_symlink("made.bmp", dir_ / "dangling.bmp");  // the named file is created
  SavePictureBmp(s, dir_ / "dangling.bmp");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "dangling.bmp")));
  EXPECT_EQ(ReadFile(dir_ / "made.bmp"), bmp);

  // An ordinary open for writing blocks on a FIFO until a reader appears. There is none here, so a
  // save that opened it that way would hang the test.
  ASSERT_EQ(mkfifo((dir_ / "fifo.bmp").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "null.bmp");
  fs::create_directory(dir_ / "adir");
  struct Case {
    fs::path path;
    // Compared with Cause() as a whole, so the reason must come without the file name.
    std::string cause;
  };
  const Case refused[] = {
      {dir_ / "fifo.bmp", "it is not a regular file"},
      {dir_ / "null.bmp", "it is not a regular file"},
      {dir_ / "adir" / "", "Is a directory"},
  };
  for (const Case& c : refused) {
    try {
      SavePictureBmp(s, c.path);
      ADD_FAILURE() << c.path << ": saved";
    } catch (const EPictureFileError& e) {
      EXPECT_EQ(e.Cause(), c.cause) << c.path;
    }
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo.bmp")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "null.bmp")));
  // Replacing the link's target by a renamed temporary file would have turned the device into a
  // regular file.
  EXPECT_TRUE(fs::is_character_file(fs::status("/dev/null")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"adir", "dangling.bmp", "fifo.bmp", "link.bmp", "link2.bmp",
                                                 "made.bmp", "null.bmp", "real.bmp"}));
}

TEST_F(PictureFile, LoadFailureNamesTheFile) {
  fs::create_directory(dir_ / "folder.bmp");
  // One name that does not exist and one that exists but cannot be read as a file; both must be
  // reported by name.
  for (const char* name : {"absent.bmp", "folder.bmp"}) {
    try {
      LoadPictureBmp(dir_ / name);
      ADD_FAILURE() << name << ": loaded";
    } catch (const EPictureFileError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

}  // namespace
