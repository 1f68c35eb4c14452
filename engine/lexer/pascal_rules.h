// The lexical rules of the script language: the states, character classes
// and transitions that drive the tokenizer engine, and the reserved-word and
// symbol sets. Built once per compiler and shared by its tokenizers.
#pragma once

#include "zym/lexer/tokenizer.h"

namespace zym {

class TPascalTokenizerStateRules : public TTokenizerRules {
  ZYM_CLASS(TPascalTokenizerStateRules, TTokenizerRules)
 public:
  TPascalTokenizerStateRules();
  TState* InitialState() const override { return sStart_; }

  static constexpr int kStateCount = 43;

 private:
  TState* sStart_;
};

// A new rule set, sealed and ready for NewTokenizer.
Ref<TPascalTokenizerStateRules> MakePascalRules();

}  // namespace zym
