// Internal checks say where they fired: the message stays the unit's short
// text, the exception carries the file, the line and the condition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zym/util/blockstream.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

EAssertionFailed Caught(void (*raise)()) {
  try {
    raise();
  } catch (const EAssertionFailed& e) {
    return e;
  }
  ADD_FAILURE() << "no assertion fired";
  return EAssertionFailed(UnicodeString());
}

constexpr uint32_t kCheckLine = __LINE__ + 3;
void FailingCheck() {
  int count = 2;
  ZYM_ASSERT(count > 2 && count != 0, "zymTest");
}

constexpr uint32_t kRaiseLine = __LINE__ + 1;
void UnconditionalRaise() { AssertionFailure(u"zymTest"); }

}  // namespace

TEST(Assertion, RecordsFileLineAndCondition) {
  EAssertionFailed e = Caught(&FailingCheck);
  EXPECT_EQ(e.Message(), u"Assertion failure (zymTest)");
  // Outside the engine's folders the file is named without its folder.
  EXPECT_STREQ(e.File(), "assertion_test.cpp");
  EXPECT_EQ(e.Line(), kCheckLine);
  EXPECT_STREQ(e.Condition(), "count > 2 && count != 0");
  EXPECT_EQ(e.Where(), "Assertion failure (zymTest) at assertion_test.cpp:" + std::to_string(kCheckLine) +
                           ": count > 2 && count != 0");
}

TEST(Assertion, AnUnconditionalRaiseHasItsCallersPlace) {
  EAssertionFailed e = Caught(&UnconditionalRaise);
  EXPECT_EQ(e.Message(), u"Assertion failure (zymTest)");
  EXPECT_STREQ(e.File(), "assertion_test.cpp");
  EXPECT_EQ(e.Line(), kRaiseLine);
  EXPECT_STREQ(e.Condition(), "");
  EXPECT_EQ(e.Where(), "Assertion failure (zymTest) at assertion_test.cpp:" + std::to_string(kRaiseLine));
}

// A check inside the engine names its file from the engine's folder on, so
// a report reads the same whichever machine built it.
TEST(Assertion, AnEngineCheckNamesItsFileInTheSourceTree) {
  TWriteOnlyBlockStream stream;
  stream.Write("abc", 3);  // an odd byte count is no UTF-16 text
  try {
    (void)stream.ToString();
    FAIL() << "no assertion fired";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), u"Assertion failure (zymUtils)");
    EXPECT_STREQ(e.File(), "engine/util/blockstream.cpp");
    EXPECT_GT(e.Line(), 0u);
    EXPECT_STREQ(e.Condition(), "(total_ & 1) == 0");
  }
}

TEST(Assertion, AnExceptionMadeFromATextAloneHasNoPlace) {
  EAssertionFailed e(UnicodeString(u"Assertion failure (zymSymbols)"));
  EXPECT_STREQ(e.File(), "");
  EXPECT_EQ(e.Line(), 0u);
  EXPECT_EQ(e.Where(), "Assertion failure (zymSymbols)");
}
