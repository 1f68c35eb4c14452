// Reading the position back from a message line, as the result pane's
// click handler does.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/message_position.h"

using namespace lumarc;

namespace {

TEST(FindMessagePosition, ReadsTheLocationBracket) {
  struct TCase {
    std::u16string Line;
    std::optional<TMessagePosition> Expected;
  } cases[] = {
      {u"Syntax Error: \";\" expected [line: 12, column: 7]", TMessagePosition{12, 7}},
      {u"Hint: Variable \"x\" declared but never used [line: 3, column: 5]", TMessagePosition{3, 5}},
      {u"Runtime Error: Division by zero [line: 40]", TMessagePosition{40, 1}},
      // The bracket of the message is the last one.
      {u"Syntax Error: Unknown name \"a [line: 1, column: 1]\" [line: 9, column: 2]", TMessagePosition{9, 2}},
      // Trailing text after the bracket (a line break) is fine.
      {u"Error: x [line: 2, column: 3]\r", TMessagePosition{2, 3}},
      // Another file's position is not the editor's.
      {u"Syntax Error: x [line: 2, column: 3, file: other.inc]", std::nullopt},
      {u"Started: 05/01/2027 10:00:00", std::nullopt},
      {u"[10:00:00] [line: x]", std::nullopt},
      {u"Error: x [line: 0, column: 3]", std::nullopt},
      {u"Error: x [line: 99999999999, column: 3]", std::nullopt},
      {u"Error: x [line: 4, column: ]", std::nullopt},
      {u"Error: x [line: 4", std::nullopt},
      {u"", std::nullopt},
  };
  for (const TCase& c : cases) {
    const std::string name(c.Line.begin(), c.Line.end());
    EXPECT_EQ(FindMessagePosition(c.Line), c.Expected) << name;
  }
}

}  // namespace
