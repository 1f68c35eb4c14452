/*
 * Builds the keyword string on the first call by walking the engine's token types and keeping
 * those in its keyword set; later calls return the same string.
 */
#include "core/editor_keywords.h"

#include <zym/zym.h>

namespace lumarc {

const std::string& EditorKeywords() {
  static const std::string words = [] {
    std::string s;
    for (int t = 0; t < zym::kTokenTypeCount; ++t) {
      if (!zym::KeywordKinds().Has(zym::TTokenType(t))) continue;
      if (!s.empty()) s += ' ';
      for (char16_t c : zym::TokenDisplayText(zym::TTokenType(t)))
        s += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    return s;
  }();
  return words;
}

}  // namespace lumarc
