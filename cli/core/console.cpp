#include "cli/core/console.h"

namespace zym::cli {

void TConsoleWriter::Write(const UnicodeString& text) {
  std::string bytes = text.ToUtf8();
  if (bytes.empty()) return;
  std::string plain;
  plain.reserve(bytes.size() + 1);
  size_t i = 0;
  if (pendingCR_) {
    if (bytes[0] != '\n') plain += '\r';
    pendingCR_ = false;
  }
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') {
      if (i + 1 == bytes.size()) {
        pendingCR_ = true;
        break;
      }
      if (bytes[i + 1] == '\n') continue;
    }
    plain += c;
  }
  std::fwrite(plain.data(), 1, plain.size(), out_);
  std::fflush(out_);
}

void TConsoleWriter::Finish() {
  if (pendingCR_) std::fputc('\r', out_);
  pendingCR_ = false;
  std::fflush(out_);
}

}  // namespace zym::cli
