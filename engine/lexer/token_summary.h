// Token statistics of a source text, shared by the command-line tools.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "zym/lexer/tokenizer.h"

namespace zym {

struct TTokenSummary {
  int64_t TokenCount = 0;
  std::array<int64_t, kTokenTypeCount> KindCounts{};
  bool ErrorsFound = false;
  UnicodeString Messages;  // Describe of the message list
};

// Tokenizes `code` as the main script with `rules`, counting tokens by
// kind. Switches are kept as ttSWITCH tokens. Scanning stops at the first
// stop error; its message is in the summary like the other messages.
TTokenSummary SummarizeTokens(TTokenizerRules& rules, const UnicodeString& code);

// The summary as UTF-8 lines: the token count, one line per kind that
// occurred (most frequent first), then the messages, if any.
std::string FormatTokenSummary(const TTokenSummary& summary);

// Reads the file at `path` (see ReadSourceFile), prints its summary to
// `out` or the reason it cannot be read to `err`. Answers the exit status
// of the tools: 0 clean, 1 with lexical errors, 2 when unreadable.
int PrintTokenSummaryOfFile(const char* path, std::FILE* out, std::FILE* err);

}  // namespace zym
