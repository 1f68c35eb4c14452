/*
 * Counts the tokens of a text by kind and renders the tally for the command-line tools. Errors in
 * the text travel inside the summary next to the counts reached so far, while a file that cannot
 * be read ends the run before any scanning.
 */
#include "zym/lexer/token_summary.h"

#include <algorithm>
#include <vector>

#include "zym/lexer/pascal_rules.h"
#include "zym/lexer/source_reader.h"
#include "zym/util/exceptions.h"

namespace zym {

namespace {

// Answering true makes the scanner emit a ttSWITCH token; on false it would start over and the
// switch would go uncounted.
bool KeepEverySwitch(void*, const UnicodeString&) { return true; }

}  // namespace

TTokenSummary SummarizeTokens(TTokenizerRules& rules, const UnicodeString& code) {
  TTokenSummary summary;
  // The tokenizer keeps raw pointers to the source file and to msgs, so both are declared before
  // it and outlive it.
  TSourceList sources;
  TzymCompileMessageList msgs;
  std::unique_ptr<TTokenizer> tokenizer = rules.NewTokenizer(&msgs);
  tokenizer->SetOnSwitchName(KeepEverySwitch, nullptr);
  tokenizer->OpenSource(sources.Add(UnicodeString(kMainModuleName), code));
  try {
    while (tokenizer->HasMore()) {
      ++summary.TokenCount;
      ++summary.KindCounts[tokenizer->CurrentToken()->Kind];
      tokenizer->DropToken();
    }
  } catch (const ECompileError&) {
    // Already recorded by the message list.
  } catch (const Exception& e) {
    // Added here so that ErrorsFound and Messages, read below, include it.
    msgs.AddError(NullPos, e.Message());
  }
  summary.ErrorsFound = msgs.ErrorsFound();
  summary.Messages = msgs.Describe();
  return summary;
}

std::string FormatTokenSummary(const TTokenSummary& summary) {
  std::string out = "tokens: " + std::to_string(summary.TokenCount) + "\n";
  std::vector<int> kinds;
  for (int k = 0; k < kTokenTypeCount; ++k)
    if (summary.KindCounts[size_t(k)] > 0) kinds.push_back(k);
  // Stable, so kinds with equal counts stay in enum order: counts 5, 9, 5 print as 9, first 5,
  // second 5.
  std::stable_sort(kinds.begin(), kinds.end(), [&](int a, int b) {
    return summary.KindCounts[size_t(a)] > summary.KindCounts[size_t(b)];
  });
  for (int k : kinds) {
    std::u16string_view display = TokenDisplayText(TTokenType(k));
    std::string label = display.empty() ? std::string("None") : Utf16ToUtf8(display);
    std::string count = std::to_string(summary.KindCounts[size_t(k)]);
    // Pads the label to 16 columns: a 4-character label gets 12 spaces, one of 16 or more gets a
    // single space.
    out += "  " + label + std::string(label.size() < 16 ? 16 - label.size() : 1, ' ') + count + "\n";
  }
  if (!summary.Messages.IsEmpty()) {
    out += "messages:\n";
    // The list separates messages with CR LF; the console wants LF.
    for (char c : summary.Messages.ToUtf8())
      if (c != '\r') out += c;
  }
  return out;
}

int PrintTokenSummaryOfFile(const char* path, std::FILE* out, std::FILE* err) {
  UnicodeString code;
  try {
    code = ReadSourceFile(path);
  } catch (const Exception& e) {
    std::fprintf(err, "%s\n", e.what());
    return 2;
  }
  auto rules = MakePascalRules();
  const TTokenSummary summary = SummarizeTokens(*rules, code);
  std::fputs(FormatTokenSummary(summary).c_str(), out);
  return summary.ErrorsFound ? 1 : 0;
}

}  // namespace zym
