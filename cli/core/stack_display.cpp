/*
 * Rewrites the text of a run's messages for display in one pass over its lines, shortening runs of
 * equal neighbours and naming main-program frames. Only adjacent lines are compared, so a cycle of
 * two alternating frames is shown in full.
 */
#include "cli/core/stack_display.h"

#include <string>
#include <string_view>

#include "zym/zym.h"

namespace zym::cli {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// A call-stack line of the main program is its location alone, which
// starts with a blank: " [line: 3, column: 1]".
bool IsMainProgramFrame(std::u16string_view line) { return line.size() > 1 && line[0] == u' ' && line[1] == u'['; }

}  // namespace

UnicodeString ReadableRunMessages(const UnicodeString& described) {
  std::u16string_view text = described.view();
  std::u16string out;
  out.reserve(text.size() < 4096 ? text.size() : 4096);
  std::u16string_view previous;
  // Without this flag an empty first line would equal the initial empty `previous` and count as a
  // repeat.
  bool havePrevious = false;
  int64_t repeats = 0;  // lines equal to `previous` after it
  auto endRun = [&] {
    // For 10 equal lines `repeats` is 9: three were shown, and the note counts 9 - 2 = 7 more.
    if (repeats > kRepeatedLinesShown - 1) {
      out += Format(kRepeatedLinesFmt, {repeats - (kRepeatedLinesShown - 1)}).view();
      out += kLineBreak;
    }
    repeats = 0;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(kLineBreak, at);
    const bool terminated = end != std::u16string_view::npos;
    if (!terminated) end = text.size();
    std::u16string_view line = text.substr(at, end - at);
    at = terminated ? end + kLineBreak.size() : end;
    if (havePrevious && line == previous) {
      ++repeats;
      if (repeats > kRepeatedLinesShown - 1) continue;
    } else {
      endRun();
      previous = line;
      havePrevious = true;
    }
    if (IsMainProgramFrame(line)) out += kMainProgramFrame;
    out += line;
    if (terminated) out += kLineBreak;
  }
  // A run reaching the end of the text has no differing line to close it.
  endRun();
  return UnicodeString(out);
}

}  // namespace zym::cli
