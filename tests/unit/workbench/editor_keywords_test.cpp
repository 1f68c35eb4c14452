// The editor's keyword list is the engine's: every reserved word, among
// them those a stock Pascal list lacks.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "core/editor_keywords.h"
#include "zym/lexer/tokens.h"

using namespace lumarc;

TEST(EditorKeywords, AreTheEngineKeywordsInLowerCase) {
  std::set<std::string> words;
  std::istringstream in(EditorKeywords());
  for (std::string w; in >> w;) {
    EXPECT_EQ(zym::KeywordKind(std::u16string(w.begin(), w.end())) != zym::ttNAME, true) << w;
    for (char c : w) EXPECT_FALSE(c >= 'A' && c <= 'Z') << w;
    words.insert(w);
  }
  EXPECT_EQ(words.size(), size_t(zym::KeywordKinds().Count()));
  for (const char* w : {"xor", "lazy", "ensure", "implies", "sar", "begin", "downto", "lambda"})
    EXPECT_EQ(words.count(w), 1u) << w;
}
