/*
 * Checks how a run's message text is made readable: a long run of identical lines shrinks to three
 * and a count, and a stack line without a routine name is given to the main program. A single
 * table pairs each input with its expected output, and two helpers build both sides from lines
 * ending in CR LF.
 */
#include "cli/core/stack_display.h"

#include <gtest/gtest.h>

#include <string>

namespace zym::cli {
namespace {

// Lines joined as a message list ends them.
std::u16string Lines(std::initializer_list<std::u16string> lines) {
  // The last line is terminated too, so the case with an unterminated last line is written as a
  // plain literal instead.
  std::u16string s;
  for (const std::u16string& l : lines) s += l + u"\r\n";
  return s;
}

std::u16string Repeated(const std::u16string& line, int times) {
  std::u16string s;
  for (int i = 0; i < times; ++i) s += line + u"\r\n";
  return s;
}

TEST(StackDisplay, CollapsesRunsOfIdenticalLinesAndNamesTheMainFrame) {
  const std::u16string head = u"Runtime Error: Maximal recursion exceeded (1024 calls) in R [line: 1, column: 32]";
  const std::u16string frame = u"R [line: 1, column: 32]";
  // The count is what remains after the three lines kept: 4 frames give 1, and 1022 give 1022 - 3
  // = 1019. The head line differs from the frames below it, so it is not part of their run.
  // Counting starts anew whenever the line changes: the final two A lines stay whole although five
  // A lines came earlier. A run that reaches the end of the text must still get its count line.
  struct {
    const char* name;
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {"no stack", Lines({u"Runtime Error: boom [line: 2, column: 3]"}),
       Lines({u"Runtime Error: boom [line: 2, column: 3]"})},
      {"main frame named", Lines({u"Runtime Error: x in B [line: 1, column: 20]", u"B [line: 2, column: 20]",
                                  u" [line: 3, column: 1]"}),
       Lines({u"Runtime Error: x in B [line: 1, column: 20]", u"B [line: 2, column: 20]",
              u"main program [line: 3, column: 1]"})},
      {"three identical lines stay", Lines({head}) + Repeated(frame, 3) + Lines({u" [line: 2, column: 1]"}),
       Lines({head}) + Repeated(frame, 3) + Lines({u"main program [line: 2, column: 1]"})},
      {"a fourth one is counted", Lines({head}) + Repeated(frame, 4) + Lines({u" [line: 2, column: 1]"}),
       Lines({head}) + Repeated(frame, 3) +
           Lines({u"[Previous line repeated 1 more times]", u"main program [line: 2, column: 1]"})},
      {"a deep recursion", Lines({head}) + Repeated(frame, 1022) + Lines({u" [line: 2, column: 1]"}),
       Lines({head}) + Repeated(frame, 3) +
           Lines({u"[Previous line repeated 1019 more times]", u"main program [line: 2, column: 1]"})},
      {"runs end at the last line", Lines({head}) + Repeated(frame, 6),
       Lines({head}) + Repeated(frame, 3) + Lines({u"[Previous line repeated 3 more times]"})},
      {"separate runs are each collapsed",
       Repeated(u"A [line: 1, column: 1]", 5) + Repeated(u"B [line: 2, column: 1]", 5) +
           Repeated(u"A [line: 1, column: 1]", 2),
       Repeated(u"A [line: 1, column: 1]", 3) + Lines({u"[Previous line repeated 2 more times]"}) +
           Repeated(u"B [line: 2, column: 1]", 3) + Lines({u"[Previous line repeated 2 more times]"}) +
           Repeated(u"A [line: 1, column: 1]", 2)},
      {"an unterminated last line stays unterminated", u"Runtime Error: x\r\n [line: 4, column: 1]",
       u"Runtime Error: x\r\nmain program [line: 4, column: 1]"},
      {"empty", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole text is compared, line ends included, so a lost or added CR LF fails as well.
    EXPECT_EQ(ReadableRunMessages(UnicodeString(c.in)).view(), std::u16string_view(c.out));
  }
}

}  // namespace
}  // namespace zym::cli
