// How zym shows the messages of a failed run. The messages keep the text a
// host sees; only the display changes: a run of identical call-stack lines
// (a deep recursion) is shown as its first lines and one line counting the
// rest, as Python's traceback does, and the main program's frame, whose
// location has no routine name, is named.
#pragma once

#include "zym/text.h"

namespace zym::cli {

// The name shown for the frame of the main program.
inline constexpr char16_t kMainProgramFrame[] = u"main program";
// Identical lines shown in full before the rest of their run is counted.
inline constexpr int kRepeatedLinesShown = 3;
inline constexpr char16_t kRepeatedLinesFmt[] = u"[Previous line repeated %d more times]";

// `described`: the Describe() text of a run's message list, each line
// ended by CR LF.
UnicodeString ReadableRunMessages(const UnicodeString& described);

}  // namespace zym::cli
