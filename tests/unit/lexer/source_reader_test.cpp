// Reading source files and the token summary of the command-line tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

#include "zym/lexer/source_reader.h"
#include "zym/lexer/token_summary.h"
#include "lexer_test_util.h"

using namespace zym;
using namespace zym::testing;

namespace {

// Without a mark the bytes are taken as UTF-8; a mark selects the encoding and does not appear in
// the decoded text. The surrogate pair case has the little-endian bytes 3D D8 00 DE, read as the
// units D83D and DE00, which together give U+1F600.
TEST(SourceReader, DecodesByByteOrderMark) {
  using namespace std::string_literals;
  // The literals are split after the mark because a hex escape takes in as many hex digits as
  // follow: the "be" of "begin" would otherwise become part of the last escape. The s suffix keeps
  // the NUL bytes of the UTF-16 cases, where a plain literal would end at the first of them.
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"x := 'é';", u"x := 'é';"},
      {"\xEF\xBB\xBF" "begin", u"begin"},                   // UTF-8 mark skipped
      {"\xFF\xFE" "a\0\xE9\0"s, u"aé"},                     // UTF-16 little endian
      {"\xFE\xFF" "\0a\x26\x3A"s, u"a\u263A"},              // UTF-16 big endian
      {"\xFF\xFE" "\x3D\xD8\x00\xDE"s, u"\U0001F600"},      // a surrogate pair
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSourceBytes(c.bytes).view(), std::u16string_view(c.text));
}

TEST(SourceReader, ReadsAFileAndReportsAMissingOne) {
  // The process id keeps test processes that run at the same time from sharing the file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zym_reader_" + std::to_string(::getpid()) + ".pas");
  {
    // Binary mode writes the CR LF as it stands, and the inner scope closes the stream so that the
    // bytes are in the file before it is read.
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF" "var s := 'ü';\r\n";
  }
  EXPECT_EQ(U8(ReadSourceFile(path.string()).view()), "var s := 'ü';\r\n");
  // Removing the file first makes the same path serve as the missing one, so the expected message
  // can be built from it.
  std::filesystem::remove(path);
  try {
    ReadSourceFile(path.string());
    ADD_FAILURE() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(U8(e.Message().view()), "Cannot open file \"" + path.string() + "\"");
  }
}

TEST(SourceReader, RefusesUtf32WithAClearMessage) {
  using namespace std::string_literals;
  // The little-endian UTF-32 mark FF FE 00 00 starts with the UTF-16 mark FF FE, so two bytes are
  // not enough to tell them apart. The check after the loop holds the other side: FF FE 00 01 is
  // UTF-16 with the single unit 0100.
  for (const std::string& bytes : {"\xFF\xFE\0\0" "a\0\0\0"s, "\0\0\xFE\xFF" "\0\0\0a"s}) {
    try {
      DecodeSourceBytes(bytes);
      ADD_FAILURE() << "no exception";
    } catch (const EStreamError& e) {
      EXPECT_EQ(U8(e.Message().view()), "UTF-32 text is not supported; save the source as UTF-8 or UTF-16");
    }
  }
  // A UTF-16 text whose first character is not NUL is still UTF-16.
  EXPECT_EQ(DecodeSourceBytes("\xFF\xFE" "\0\x01"s).view(), std::u16string_view(u"\u0100"));
}

// Decoding piece by piece gives what decoding the whole text gives, also
// where a multi-byte sequence, a surrogate pair or a broken sequence falls
// across the boundary of two pieces.
TEST(SourceReader, ReadingPieceByPieceDecodesAsTheWholeText) {
  using namespace std::string_literals;
  // A fixed seed and a plain remainder, with no library distribution, give the same texts on each
  // run, so a reported round can be repeated.
  std::mt19937 rng(17);
  // Whole sequences of one to four bytes stand beside broken ones: a three-byte sequence without
  // its end, a lone continuation byte and a byte that UTF-8 never uses. Chance may also join E2 98
  // and 80 into a valid character.
  const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x98\xBA", "\xF0\x9F\x98\x80", "\xE2\x98", "\x80", "\xFF", "\r\n"};
  for (int round = 0; round < 20; ++round) {
    std::string utf8;
    while (utf8.size() < 200000) utf8 += pieces[rng() % std::size(pieces)];
    // The expected text comes from the decoder itself, so this test shows only that both ways
    // agree; the fixed cases above check what decoding yields.
    const std::u16string expected(DecodeSourceBytes(utf8).view());
    for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
      std::istringstream in(bytes);
      UnicodeString text;
      // A limit of 0 means no limit.
      ASSERT_EQ(ReadSourceText(in, 0, text), srOk);
      ASSERT_EQ(std::u16string(text.view()), expected) << "round " << round;
    }
    // The same text in UTF-16 of either byte order, odd-sized pieces apart.
    for (bool big : {false, true}) {
      std::string bytes = big ? "\xFE\xFF"s : "\xFF\xFE"s;
      for (char16_t c : expected) {
        // Each unit is split by hand: 00E9 becomes E9 00 in little-endian order and 00 E9 in
        // big-endian order.
        const char hi = char(c >> 8), lo = char(c & 0xFF);
        bytes += big ? std::string{hi, lo} : std::string{lo, hi};
      }
      std::istringstream in(bytes);
      UnicodeString text;
      ASSERT_EQ(ReadSourceText(in, 0, text), srOk);
      ASSERT_EQ(std::u16string(text.view()), expected) << "round " << round << (big ? " big" : " little");
    }
  }
}

// The limit counts decoded UTF-16 units, not bytes, and a text of exactly the limit is still
// accepted. After the mark, 200 bytes make 100 units and pass a limit of 100, while 202 bytes make
// 101 and fail.
TEST(SourceReader, ReadingStopsAtTheLimit) {
  struct Case {
    std::string bytes;
    int32_t limit;
    TSourceReadResult result;
  } cases[] = {
      {std::string(100, 'x'), 100, srOk},
      {std::string(101, 'x'), 100, srTooLarge},
      {std::string(300000, 'x'), 300000, srOk},
      {std::string(300001, 'x'), 300000, srTooLarge},
      {"\xFF\xFE" + std::string(200, 'x'), 100, srOk},       // 100 UTF-16 units
      {"\xFF\xFE" + std::string(202, 'x'), 100, srTooLarge},
      {std::string(400000, 'x'), 0, srOk},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    UnicodeString text;
    EXPECT_EQ(ReadSourceText(in, c.limit, text), c.result) << c.bytes.size() << " " << c.limit;
  }
  // A stream without end is read no further than the limit and one piece.
  std::FILE* zero = std::fopen("/dev/zero", "rb");
  ASSERT_NE(zero, nullptr);
  UnicodeString text;
  EXPECT_EQ(ReadSourceText(zero, 1000000, text), srTooLarge);
  // The margin of 100000 bytes leaves room for the piece being read when the limit is passed. A
  // reader that took in the whole stream before checking would never return here.
  EXPECT_LT(std::ftell(zero), 1100000);
  std::fclose(zero);
}

TEST(SourceReader, AFileOverTheLimitIsRefusedWithItsName) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zym_reader_big_" + std::to_string(::getpid()) + ".pas");
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF" << std::string(100, 'a');
  }
  // The file has 103 bytes, but the mark does not count, so its 100 letters just fit the limit.
  EXPECT_EQ(ReadSourceFile(path.string(), 100).Length(), 100);
  EXPECT_EQ(ReadSourceFile(path.string()).Length(), 100);
  try {
    // One less than the length is enough to be refused, and the message names both the file and
    // the limit.
    ReadSourceFile(path.string(), 99);
    ADD_FAILURE() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(U8(e.Message().view()), "Source file \"" + path.string() + "\" is too large (more than 99 characters)");
  }
  std::filesystem::remove(path);
}

// The switch contributes three of the 13 tokens: its name, the plus sign and the closing brace.
// That is why "+" is counted twice though the code adds only once. With no messages recorded, the
// formatted text ends after the counts.
TEST(TokenSummary, CountsByKindMostFrequentFirst) {
  const TTokenSummary s = SummarizeTokens(PascalRules(), UnicodeString(u"{$R+} a := a + 1; b := 'x';"));
  EXPECT_EQ(s.TokenCount, 13);
  EXPECT_FALSE(s.ErrorsFound);
  EXPECT_EQ(s.KindCounts[ttSWITCH], 1);
  EXPECT_EQ(FormatTokenSummary(s),
            "tokens: 13\n"
            "  NAME            3\n"
            "  +               2\n"
            "  ;               2\n"
            "  :=              2\n"
            "  StrVal          1\n"
            "  IntVal          1\n"
            "  SWITCH          1\n"
            "  }               1\n");
}

// Counting ends at the backquote, so the three tokens before it remain in the summary and the "b"
// after it is not counted. The error reaches the caller as a flag and a message, not as an
// exception.
TEST(TokenSummary, StopsAtALexicalErrorAndShowsTheMessages) {
  const TTokenSummary s = SummarizeTokens(PascalRules(), UnicodeString(u"a := 1\r\n` b"));
  EXPECT_EQ(s.TokenCount, 3);
  EXPECT_TRUE(s.ErrorsFound);
  EXPECT_EQ(FormatTokenSummary(s),
            "tokens: 3\n"
            "  IntVal          1\n"
            "  NAME            1\n"
            "  :=              1\n"
            "messages:\n"
            "Syntax Error: Invalid character (found \"`\") [line: 2, column: 1]\n");

  // A conversion error without position is recorded like the compiler does.
  const TTokenSummary c = SummarizeTokens(PascalRules(), UnicodeString(u"x #$4_1"));
  EXPECT_EQ(c.TokenCount, 1);
  EXPECT_EQ(U8(c.Messages.view()), "Syntax Error: '$4_1' is not a valid integer value\r\n");
}

}  // namespace
