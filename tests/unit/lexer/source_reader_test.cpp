// Reading source files and the token summary of the command-line tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "lexer/source_reader.h"
#include "lexer/token_summary.h"
#include "lexer_test_util.h"

using namespace zym;
using namespace zym::testing;

namespace {

TEST(SourceReader, DecodesByByteOrderMark) {
  using namespace std::string_literals;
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
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zym_reader_" + std::to_string(::getpid()) + ".pas");
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF" "var s := 'ü';\r\n";
  }
  EXPECT_EQ(U8(ReadSourceFile(path.string()).view()), "var s := 'ü';\r\n");
  std::filesystem::remove(path);
  try {
    ReadSourceFile(path.string());
    ADD_FAILURE() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(U8(e.Message().view()), "Cannot open file \"" + path.string() + "\"");
  }
}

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
