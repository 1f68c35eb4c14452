// Shared helpers of the lexer tests: scan a text with the Pascal rules and
// collect what came out.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zym/lexer/messages.h"
#include "zym/lexer/pascal_rules.h"
#include "zym/lexer/tokenizer.h"

namespace zym::testing {

inline TPascalTokenizerStateRules& PascalRules() {
  static Ref<TPascalTokenizerStateRules> rules = MakePascalRules();
  return *rules;
}

struct Tok {
  TTokenType kind;
  std::u16string text;
  int32_t line;
  int32_t column;
  int64_t intValue;
  double floatValue;
};

// One tokenizer over one main-script source.
struct Scanner {
  TSourceList sources;
  TzymCompileMessageList msgs;
  std::unique_ptr<TTokenizer> tk;
  TSourceFile* file;

  explicit Scanner(std::u16string_view code)
      : tk(PascalRules().NewTokenizer(&msgs)),
        file(sources.Add(UnicodeString(kMainModuleName), UnicodeString(code))) {
    tk->OpenSource(file);
  }

  // Reads tokens until the end or a stop error.
  std::vector<Tok> All(bool* stopped = nullptr) {
    std::vector<Tok> out;
    if (stopped) *stopped = false;
    try {
      while (tk->HasMore()) {
        TTokenRecord* t = tk->CurrentToken();
        out.push_back({t->Kind, std::u16string(t->TokenText.view()), t->Pos.Line, t->Pos.Column,
                       t->IntegerValue, t->FloatValue});
        tk->DropToken();
      }
    } catch (const ECompileError&) {
      if (!stopped) throw;
      *stopped = true;
    }
    return out;
  }
};

inline std::vector<Tok> Lex(std::u16string_view code) { return Scanner(code).All(); }

// The single token of `code`; fails the test when there is not exactly one.
inline Tok One(std::u16string_view code) {
  std::vector<Tok> toks = Lex(code);
  EXPECT_EQ(toks.size(), 1u) << "in " << Utf16ToUtf8(code);
  return toks.empty() ? Tok{ttNone, u"", 0, 0, 0, 0} : toks[0];
}

inline std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

}  // namespace zym::testing
