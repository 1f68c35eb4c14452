// User hints, warnings and errors, the switches that filter hints and
// warnings, and resource directives.
#include <gtest/gtest.h>

#include <vector>

#include "switch_test_world.h"

namespace zym::testing {
namespace {

TEST(SwitchMessages, UserMessagesAreAddedAtTheirDirective) {
  const TOutcomeCase cases[] = {
      {u"var r := 0;\n{$HINT 'h'} {$WARNING 'w'}\n  {$ERROR 'e'} r := 1;", "H 2:3 h\nW 2:15 w\nC 3:5 e"},
      {u"var r := 0; {$hint 'lower case'}", "H 1:15 lower case\nr=0"},
      // FATAL ends the compile
      {u"var r := 0; {$FATAL 'f'} {$HINT 'never'} r := ;", "C 1:15 f"},
      // without a literal
      {u"var r := 0; {$HINT}", "E 1:19 String expected"},
      {u"var r := 0; {$WARNING 5 6} {$HINT 'goes on'}", "E 1:23 String expected\nH 1:30 goes on"},
      {u"var r := 0; {$ERROR nope}", "E 1:21 String expected"},
      {u"var r := 0; {$FATAL 5} {$HINT 'never'}", "E 1:21 String expected"},
      {u"var r := 0; {$HINT 'a' 'b'}", "H 1:15 a\nE 1:24 \"}\" expected"},
  };
  for (const TOutcomeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    // A new world for each row keeps one row's setup out of the next.
    TSwitchWorld w;
    EXPECT_EQ(w.Outcome(c.Source), c.Outcome);
  }
}

TEST(SwitchMessages, HintsAndWarningsSwitchesSetTheFilters) {
  struct TCase {
    // The level set before the compile, which {$HINTS ON} returns to.
    TzymHintsLevel Configured;
    bool HintsDisabled;
    const char16_t* Source;
    const char* Outcome;
    // The filter level once the compile has ended. It is checked separately because a source
    // without hints shows nothing of it in its messages.
    TzymHintsLevel LevelAfter;
  };
  const TCase cases[] = {
      {hlNormal, false, u"var r := 0; {$HINTS OFF} {$HINT 'a'} {$HINTS ON} {$HINT 'b'}", "H 1:52 b\nr=0", hlNormal},
      {hlNormal, false, u"var r := 0; {$hints off} {$HINT 'a'} {$Hints Normal} {$HINT 'b'}", "H 1:56 b\nr=0", hlNormal},
      // ON goes back to the configured level, not to the last one set
      {hlStrict, false, u"var r := 0; {$HINTS PEDANTIC} {$HINTS ON}", "r=0", hlStrict},
      {hlNormal, false, u"var r := 0; {$HINTS STRICT}", "r=0", hlStrict},
      {hlNormal, false, u"var r := 0; {$HINTS pedantic}", "r=0", hlPedantic},
      // with hints disabled by the options, ON keeps them off
      {hlPedantic, true, u"var r := 0; {$HINT 'a'} {$HINTS ON} {$HINT 'b'} {$HINTS NORMAL} {$HINT 'c'}",
       "H 1:67 c\nr=0", hlNormal},
      {hlNormal, false, u"var r := 0; {$WARNINGS OFF} {$WARNING 'a'} {$WARNINGS on} {$WARNING 'b'}",
       "W 1:61 b\nr=0", hlNormal},
      // bad words are errors, and the filter stays as it was
      {hlNormal, false, u"var r := 0; {$HINTS MAYBE} {$HINT 'a'}", "E 1:21 ON/OFF expected\nH 1:30 a", hlNormal},
      {hlNormal, false, u"var r := 0; {$HINTS}", "E 1:20 ON/OFF expected", hlNormal},
      {hlNormal, false, u"var r := 0; {$WARNINGS NORMAL} {$WARNING 'a'}", "E 1:24 ON/OFF expected\nW 1:34 a",
       hlNormal},
      {hlNormal, false, u"var r := 0; {$WARNINGS 'OFF'}", "E 1:24 ON/OFF expected", hlNormal},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TSwitchWorld w;
    w.Setup.HintsLevel = c.Configured;
    w.Setup.Options.HintsDisabled = c.HintsDisabled;
    // The program is compiled here and passed to the static Outcome, since the overload that takes
    // a source drops the program and its final hints level could not be read.
    Ref<TzymMainProgram> prog = w.Compile(c.Source);
    EXPECT_EQ(TSwitchWorld::Outcome(*prog), c.Outcome);
    EXPECT_EQ(prog->Msgs().HintsLevel(), c.LevelAfter);
  }
}

// ON lifts the option for warnings, so only 'b' is reported. Hints differ: with HintsDisabled set,
// their ON changes nothing.
TEST(SwitchMessages, WarningsSwitchOverridesTheConfiguredOption) {
  TSwitchWorld w;
  w.Setup.Options.WarningsDisabled = true;
  EXPECT_EQ(w.Outcome(u"var r := 0; {$WARNING 'a'} {$WARNINGS ON} {$WARNING 'b'}"), "W 1:45 b\nr=0");
}

TEST(SwitchMessages, ResourceDirectivesReachTheHost) {
  TSwitchWorld w;
  std::vector<std::string> seen;
  // The handler holds a reference to seen, so seen has to live through every compile that can call
  // it.
  w.Setup.OnResource = [&seen](TzymCompiler&, const UnicodeString& name) { seen.push_back(name.ToUtf8()); };
  // The unquoted c.res is an error at its first letter, and the compile goes on far enough to
  // report the empty {$R} at its brace as well.
  EXPECT_EQ(w.Outcome(u"var r := 0; {$R 'a.res'} {$RESOURCE 'b.res'} {$R c.res} {$R}"),
            "E 1:50 String expected\nE 1:60 String expected");
  // Names arrive in source order, and neither of the failed directives calls the handler.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.res", "b.res"}));
  // Without a host event a resource directive is read and ignored.
  w.Setup.OnResource = nullptr;
  EXPECT_EQ(w.Outcome(u"var r := 1; {$R 'x.res'}"), "r=1");
}

}  // namespace
}  // namespace zym::testing
