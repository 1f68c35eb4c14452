#include "core/message_position.h"

namespace lumarc {

namespace {

// Reads a positive decimal number at `at`, advancing it; 0 when there is
// none or it does not fit.
int32_t ReadNumber(std::u16string_view text, size_t& at) {
  int64_t value = 0;
  const size_t start = at;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    value = value * 10 + (text[at] - u'0');
    if (value > INT32_MAX) return 0;
    ++at;
  }
  return at == start ? 0 : int32_t(value);
}

bool Accept(std::u16string_view text, size_t& at, std::u16string_view word) {
  if (text.substr(at, word.size()) != word) return false;
  at += word.size();
  return true;
}

}  // namespace

std::optional<TMessagePosition> FindMessagePosition(std::u16string_view message) {
  // The location bracket is the message's last part; a script's own text
  // inside the message may hold something that looks like one earlier on.
  size_t at = message.rfind(u" [line: ");
  if (at == std::u16string_view::npos) return std::nullopt;
  at += 8;
  TMessagePosition pos;
  pos.Line = ReadNumber(message, at);
  if (pos.Line == 0) return std::nullopt;
  pos.Column = 1;
  if (Accept(message, at, u", column: ")) {
    pos.Column = ReadNumber(message, at);
    if (pos.Column == 0) return std::nullopt;
  }
  if (!Accept(message, at, u"]")) return std::nullopt;
  return pos;
}

}  // namespace lumarc
