// TWriteOnlyBlockStream: block layout of large writes, content, refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zym/util/blockstream.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

using Block = TWriteOnlyBlockStream::BlockInfo;
// The layout strings below spell this size out as 8184, so a changed payload means reworking that
// table too.
constexpr int32_t kStd = TWriteOnlyBlockStream::kBlockPayload;

// Because 7 is odd, the bytes repeat only after 256 positions, so a lost or shifted byte shows in
// a comparison; seed 1 gives 1, 8, 15 and so on.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + size_t(seed)) & 0xFF);
  return s;
}

// "used/size" per block, readable in failure output.
std::string Layout(const std::vector<Block>& blocks) {
  std::string s;
  for (const Block& b : blocks) s += std::to_string(b.used) + "/" + std::to_string(b.size) + " ";
  return s;
}

// Each case writes the given sizes in turn and checks the resulting chain.
TEST(BlockStream, BlockLayoutOfWrites) {
  // A write first tops up a partly used block; a rest above 4092, half of 8184, gets a block of
  // exactly its own size, followed by a fresh standard one. In {8000, 8000, 8000} the second write
  // puts 184 bytes into the first block and 7816 into a dedicated one, and the third fits the
  // fresh block. An empty block gives way to a dedicated one, so {10000} shows no leading 0/8184.
  struct {
    std::vector<int> writes;
    std::string layout;
  } cases[] = {
      {{}, "0/8184 "},
      {{100}, "100/8184 "},
      {{8184}, "8184/8184 "},                              // exactly fits
      {{10000}, "10000/10000 0/8184 "},                    // dedicated, then a fresh block
      {{100, 10000}, "8184/8184 1916/8184 "},              // top up, rest in a standard block
      {{100, 8084 + 4092}, "8184/8184 4092/8184 "},        // rest at the threshold
      {{100, 8084 + 4093}, "8184/8184 4093/4093 0/8184 "}, // rest just above it
      {{100, 20000}, "8184/8184 11916/11916 0/8184 "},
      {{10000, 10000}, "10000/10000 10000/10000 0/8184 "},
      {{10000, 5, 9000}, "10000/10000 8184/8184 821/8184 "},
      {{8000, 8000, 8000}, "8184/8184 7816/7816 8000/8184 "},
  };
  for (const auto& c : cases) {
    TWriteOnlyBlockStream stream;
    std::string expected;
    int seed = 0;
    for (int n : c.writes) {
      // A new seed per write lets the content check notice writes stored in the wrong order.
      std::string data = Pattern(size_t(n), ++seed);
      stream.Write(data.data(), n);
      expected += data;
    }
    EXPECT_EQ(Layout(stream.Blocks()), c.layout);
    EXPECT_EQ(stream.Size(), int64_t(expected.size()));
    EXPECT_EQ(stream.ToBytes(), expected) << c.layout;
  }
}

TEST(BlockStream, SmallWritesAcrossBlockEnds) {
  TWriteOnlyBlockStream stream;
  std::string expected = Pattern(kStd - 1, 3);
  stream.Write(expected.data(), int64_t(expected.size()));
  // One byte is left in the first block, so the low byte 0x42 ends it and 0x41 opens the second.
  stream.WriteChar(u'\u4142');  // splits over two blocks
  expected += "\x42\x41";
  for (int i = 0; i < kStd; ++i) {  // fills the second block, then one more
    stream.WriteByte(uint8_t(i));
    expected += char(uint8_t(i));
  }
  // 8183 + 2 + 8184 bytes make 16369, which is two full blocks and one byte.
  EXPECT_EQ(Layout(stream.Blocks()), "8184/8184 8184/8184 1/8184 ");
  EXPECT_EQ(stream.ToBytes(), expected);
  stream.Write(nullptr, 0);
  EXPECT_EQ(stream.Size(), int64_t(expected.size()));
}

TEST(BlockStream, WriteTextRoundTripsThroughToString) {
  TWriteOnlyBlockStream stream;
  UnicodeString expected;
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    UnicodeString piece(int32_t(rng() % 120), char16_t(0x400 + i));
    if (i % 50 == 0) piece = UnicodeString(5000, u'x');  // dedicated blocks too
    stream.WriteText(piece);
    stream.WriteChar(u'\u00E9');
    expected += piece;
    expected += u'\u00E9';
  }
  EXPECT_EQ(stream.Size(), int64_t(expected.Length()) * 2);
  EXPECT_EQ(stream.ToString(), expected);
  // Zero bytes count as an even size, so an empty stream converts to an empty text without an
  // assertion.
  EXPECT_TRUE(TWriteOnlyBlockStream().ToString().IsEmpty());
}

TEST(BlockStream, OddSizeToStringIsAnInternalError) {
  TWriteOnlyBlockStream stream;
  stream.Write("abc", 3);
  try {
    (void)stream.ToString();
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), u"Assertion failure (zymUtils)");
  }
}

TEST(BlockStream, ReadAndSeekAreRefused) {
  TWriteOnlyBlockStream stream;
  stream.Write("ab", 2);
  char buf[2];
  // Both calls need their own try, or the first exception would skip the second call. Two bytes
  // are present, so the read is not refused for lack of data.
  for (int op = 0; op < 2; ++op) {
    try {
      if (op == 0)
        stream.Read(buf, 2);
      else
        stream.Seek(0, 0);
      ADD_FAILURE() << "no exception for op " << op;
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Message(), u"not allowed");
    }
  }
}

TEST(BlockStream, ClearStartsOverWithOneEmptyBlock) {
  // 100 leaves a partly used standard block and 10000 leaves dedicated ones; clearing must bring
  // both back to the same start.
  for (int first : {100, 10000}) {
    TWriteOnlyBlockStream stream;
    std::string data = Pattern(size_t(first), 1);
    stream.Write(data.data(), first);
    stream.Write(data.data(), first);
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(Layout(stream.Blocks()), "0/8184 ");
    stream.WriteText(u"ok");
    EXPECT_EQ(stream.ToString(), u"ok");
  }
}

}  // namespace
