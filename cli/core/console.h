// Console output of the runner.
#pragma once

#include <cstdio>
#include <string>

#include <zym/zym.h>

namespace zym::cli {

// Writes UTF-8 text with "\r\n" line breaks as "\n"; a "\r" at the end of
// one piece waits for the next, since PrintLn appends its line break
// separately.
class TConsoleWriter {
 public:
  explicit TConsoleWriter(std::FILE* out) : out_(out) {}
  void Write(const UnicodeString& text);
  void Finish();

 private:
  std::FILE* out_;
  bool pendingCR_ = false;
};

}  // namespace zym::cli
