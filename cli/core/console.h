// Console output of the runner.
#pragma once

#include <cstdio>
#include <string>

#include <zym/zym.h>

namespace zym::cli {

// Writes UTF-8 text with "\r\n" line breaks as "\n"; a "\r" at the end of
// one piece waits for the next, since PrintLn appends its line break
// separately.
//
// A failed write (a full disk, a closed stream, a pipe whose reader is
// gone) is remembered with its reason: nothing more is written, and the
// failure handler is called once, so the runner can stop the run.
class TConsoleWriter {
 public:
  using TFailureHandler = void (*)(void* context);

  explicit TConsoleWriter(std::FILE* out) : out_(out) {}
  void Write(const UnicodeString& text);
  void Finish();

  void SetFailureHandler(TFailureHandler handler, void* context) noexcept {
    onFailure_ = handler;
    failureContext_ = context;
  }
  bool Failed() const noexcept { return error_ != 0; }
  // The reason of the first failed write ("No space left on device").
  std::string FailureText() const;

 private:
  void Put(const char* bytes, size_t count);

  std::FILE* out_;
  bool pendingCR_ = false;
  int error_ = 0;
  TFailureHandler onFailure_ = nullptr;
  void* failureContext_ = nullptr;
};

// Makes a write to a pipe whose reader is gone fail with EPIPE instead of
// killing the process, so the run can end in order (the picture saved, the
// reason reported).
void IgnoreBrokenPipe();

}  // namespace zym::cli
