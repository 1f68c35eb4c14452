/*
 * Converts text to UTF-8, normalises its line breaks and flushes every piece, so a failure shows
 * at the write that caused it. Finish must follow the last Write, or a held "\r" is lost.
 */
#include "cli/core/console.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace zym::cli {

void TConsoleWriter::Write(const UnicodeString& text) {
  if (Failed()) return;
  std::string bytes = text.ToUtf8();
  if (bytes.empty()) return;
  std::string plain;
  plain.reserve(bytes.size() + 1);
  size_t i = 0;
  if (pendingCR_) {
    // A held "\r" is dropped before "\n" but written before anything else: "a\r" then "b" keeps
    // it.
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
  Put(plain.data(), plain.size());
}

void TConsoleWriter::Finish() {
  if (pendingCR_) Put("\r", 1);
  pendingCR_ = false;
  // With no bytes, Put only flushes.
  Put(nullptr, 0);
}

void TConsoleWriter::Put(const char* bytes, size_t count) {
  if (Failed()) return;
  errno = 0;
  const bool written = (count == 0 || std::fwrite(bytes, 1, count, out_) == count) && std::fflush(out_) == 0;
  if (written) return;
  // A stream closed beneath stdio may fail without errno.
  error_ = errno != 0 ? errno : EIO;
  if (onFailure_) onFailure_(failureContext_);
}

std::string TConsoleWriter::FailureText() const { return Failed() ? std::strerror(error_) : std::string(); }

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace zym::cli
