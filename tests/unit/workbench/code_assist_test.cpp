// The smart editor's GUI-free parts: when a live compile is due, back and
// forward through jumps, the names the commands work on, the rename
// checks and the completion list.
#include <gtest/gtest.h>

#include <string>

#include "core/code_words.h"
#include "core/live_compile.h"
#include "core/navigation.h"

using namespace lumarc;

namespace {

// Drives the editor's helper logic without a window or a real clock. The schedule tests pass their
// own times in milliseconds, start a compile with Begin and use the number it returns to ask
// whether that compile is still current. The history tests hand Jumped, Back and Forward the place
// being left, which is what lets the opposite direction return to it. The word tests run tables of
// lines with columns counted from 1, and Narrow turns their ASCII text into something a failure
// message can print.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

TEST(LiveCompileSchedule, WaitsForAQuietPeriodAfterTheLastEdit) {
  TLiveCompileSchedule s;
  EXPECT_EQ(s.Wait(0), std::nullopt) << "nothing edited, nothing to compile";
  s.NoteEdited(1000);
  EXPECT_EQ(s.Wait(1000), TLiveCompileSchedule::kQuietMs);
  // Each keystroke pushes the compile back.
  s.NoteEdited(1300);
  // Counted from the edit at 1300, not the one at 1000: 300 ms have passed and 100 remain, which
  // makes the quiet period 400 ms. Later the wait stays at 0 and does not go negative.
  EXPECT_EQ(s.Wait(1600), 100);
  EXPECT_EQ(s.Wait(1700), 0);
  EXPECT_EQ(s.Wait(9000), 0);
  // Begin takes the pending edit with it, so Wait has nothing to report until the next edit.
  const uint64_t g = s.Begin();
  EXPECT_TRUE(s.Current(g));
  EXPECT_EQ(s.Wait(9000), std::nullopt) << "the text was compiled";
}

TEST(LiveCompileSchedule, ANewerEditSupersedesARunningCompile) {
  TLiveCompileSchedule s;
  s.NoteEdited(0);
  const uint64_t g = s.Begin();
  s.NoteEdited(50);
  EXPECT_FALSE(s.Current(g)) << "its result is stale";
  EXPECT_EQ(s.Wait(50), TLiveCompileSchedule::kQuietMs) << "the newer text gets its own compile";
  const uint64_t h = s.Begin();
  EXPECT_TRUE(s.Current(h));
  EXPECT_FALSE(s.Current(g));
}

TEST(LiveCompileSchedule, ACancelledCompileLeavesItsTextToCompile) {
  TLiveCompileSchedule s;
  s.NoteEdited(0);
  const uint64_t g = s.Begin();
  // Cancelled for a run, with no edit since: compiled after the run.
  s.NoteRunStarted();
  // Giving up the current compile makes its text pending again, but Wait stays empty as long as
  // the run is active.
  s.Abandoned(g);
  EXPECT_EQ(s.Wait(1000), std::nullopt);
  s.NoteRunEnded(1000);
  // The quiet period starts anew when the run ends. Counted from the edit at 0 it would be long
  // over, and the wait would be 0.
  EXPECT_EQ(s.Wait(1000), TLiveCompileSchedule::kQuietMs);
  s.NoteEdited(1100);
  const uint64_t h = s.Begin();
  // An older compile abandoned late changes nothing for a newer one.
  s.Abandoned(g);
  EXPECT_TRUE(s.Current(h));
  EXPECT_EQ(s.Wait(5000), std::nullopt);
}

TEST(LiveCompileSchedule, NeverWhileARunIsActive) {
  TLiveCompileSchedule s;
  s.NoteEdited(0);
  s.NoteRunStarted();
  EXPECT_EQ(s.Wait(10000), std::nullopt);
  s.NoteEdited(20000);
  EXPECT_EQ(s.Wait(30000), std::nullopt);
  // After the run, the edits made before and during it are compiled a
  // quiet period later.
  s.NoteRunEnded(40000);
  // Counted from the end of the run at 40000, although the last edit was at 20000.
  EXPECT_EQ(s.Wait(40000), TLiveCompileSchedule::kQuietMs);
  s.Begin();
  s.NoteRunStarted();
  s.NoteRunEnded(50000);
  EXPECT_EQ(s.Wait(50000), std::nullopt) << "a run alone changes nothing to compile";
}

TEST(NavigationHistory, BackAndForwardAsInABrowser) {
  TNavigationHistory h;
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_EQ(h.Back({5, 5}), std::nullopt);
  // The failed Back before this must not have stored 5:5 as a place to go forward to.
  EXPECT_EQ(h.Forward({5, 5}), std::nullopt);
  h.Jumped({10, 3});  // 10:3 -> 2:1
  h.Jumped({2, 1});   // 2:1 -> 40:7
  EXPECT_EQ(h.Back({40, 7}), (TEditorPlace{2, 1}));
  EXPECT_EQ(h.Back({2, 1}), (TEditorPlace{10, 3}));
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_EQ(h.Forward({10, 3}), (TEditorPlace{2, 1}));
  // 40:7 was never passed to Jumped; it is known because the first Back was given it as the place
  // being left.
  EXPECT_EQ(h.Forward({2, 1}), (TEditorPlace{40, 7}));
  EXPECT_FALSE(h.CanGoForward());
  // A new jump forgets the way forward.
  EXPECT_EQ(h.Back({40, 7}), (TEditorPlace{2, 1}));
  h.Jumped({2, 1});
  EXPECT_FALSE(h.CanGoForward());
  // The place being left need not be where the last jump landed: from 8:8, Back still returns the
  // most recent origin, 2:1.
  EXPECT_EQ(h.Back({8, 8}), (TEditorPlace{2, 1}));
  h.Clear();
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_FALSE(h.CanGoForward());
}

TEST(NavigationHistory, KeepsABoundedNumberOfPlaces) {
  TNavigationHistory h;
  for (int i = 1; i <= int(TNavigationHistory::kMaxPlaces) + 20; ++i) h.Jumped({i, 1});
  int steps = 0;
  std::optional<TEditorPlace> last;
  TEditorPlace at{1000, 1};
  // Each place returned is passed in as the next one to leave, as an editor would do, until the
  // history is empty.
  while (const auto p = h.Back(at)) {
    last = p;
    at = *p;
    ++steps;
  }
  EXPECT_EQ(steps, int(TNavigationHistory::kMaxPlaces));
  EXPECT_EQ(last, (TEditorPlace{21, 1})) << "the oldest places went first";
}

TEST(CodeWords, NameSpanAt) {
  struct TCase {
    std::u16string_view Line;
    // End is the column just after the name: "total" fills columns 3 to 7, giving 3 and 8. Equal
    // Start and End mean that there is no name at the column.
    int Column, Start, End;
  } cases[] = {
      {u"  total := total + 1;", 3, 3, 8},   // at its first character
      {u"  total := total + 1;", 6, 3, 8},   // inside
      {u"  total := total + 1;", 8, 3, 8},   // just after it
      {u"  total := total + 1;", 9, 9, 9},   // a space after a space
      {u"  total := total + 1;", 20, 20, 20},  // a number is no name
      {u"p.Name_2", 3, 3, 9},
      {u"p.Name_2", 2, 1, 2},                // the dot follows p
      {u"x", 50, 50, 50},                    // beyond the line: the last name only when just after it
      {u"ab", 3, 1, 3},
      {u"", 1, 1, 1},
  };
  for (const TCase& c : cases) {
    const TNameSpan s = NameSpanAt(c.Line, c.Column);
    EXPECT_EQ(s.Start, c.Start) << Narrow(c.Line) << " @" << c.Column;
    EXPECT_EQ(s.End, c.End) << Narrow(c.Line) << " @" << c.Column;
  }
}

TEST(CodeWords, CompletionContextAt) {
  struct TCase {
    std::u16string_view Line;
    int Column;
    int Start;
    // The prefix stops at the caret, not at the end of the word: in "  p.Na" column 6 gives "N"
    // and column 7 "Na", both starting at 5.
    std::u16string_view Prefix;
    bool AfterDot;
  } cases[] = {
      {u"  wri", 6, 3, u"wri", false},
      {u"  p.", 5, 5, u"", true},
      {u"  p.Na", 7, 5, u"Na", true},
      {u"  p.Na", 6, 5, u"N", true},
      {u"x := ", 6, 6, u"", false},
      {u"", 1, 1, u"", false},
  };
  for (const TCase& c : cases) {
    const TCompletionContext got = CompletionContextAt(c.Line, c.Column);
    EXPECT_EQ(got.Start, c.Start) << Narrow(c.Line) << " @" << c.Column;
    EXPECT_EQ(got.Prefix, c.Prefix) << Narrow(c.Line) << " @" << c.Column;
    EXPECT_EQ(got.AfterDot, c.AfterDot) << Narrow(c.Line) << " @" << c.Column;
  }
}

TEST(CodeWords, DotOpensMembers) {
  struct TCase {
    std::u16string_view Line;
    // This is the column of the dot itself, not of the caret after it: in "p_2." the dot is the
    // fourth character. A digit before the dot does not decide the matter, since "p_2" is a name
    // while "1" and "1e5" are numbers.
    int Column;
    bool Opens;
  } cases[] = {
      {u"p.", 2, true},        {u"  list[i].", 10, true}, {u"Make().", 7, true},
      {u"x := 1.", 7, false},  {u"a := 1e5.", 9, false},  {u"for i := 0..", 12, false},
      {u".", 1, false},        {u"p. ", 3, false},        {u"p.", 5, false},
      {u"p_2.", 4, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(DotOpensMembers(c.Line, c.Column), c.Opens) << Narrow(c.Line) << " @" << c.Column;
}

TEST(CodeWords, RenameProblem) {
  // An empty result means that the name can be used.
  EXPECT_EQ(RenameProblem(u"Total2"), u"");
  EXPECT_EQ(RenameProblem(u"_x"), u"");
  EXPECT_EQ(RenameProblem(u""), u"The new name is empty.");
  EXPECT_EQ(RenameProblem(u"2x"), u"\"2x\" is not a valid name.");
  EXPECT_EQ(RenameProblem(u"a b"), u"\"a b\" is not a valid name.");
  EXPECT_EQ(RenameProblem(u"a.b"), u"\"a.b\" is not a valid name.");
  // Reserved words are matched without regard to case, and the message keeps the spelling as
  // typed.
  EXPECT_EQ(RenameProblem(u"Begin"), u"\"Begin\" is a reserved word.");
  EXPECT_EQ(RenameProblem(u"xor"), u"\"xor\" is a reserved word.");
}

TEST(CodeWords, FilterCompletionsByPrefixSortedAndOnce) {
  std::vector<TInsightCompletion> items = {
      {u"Width", TInsightKind::Field, u"local"},   {u"writeln", TInsightKind::Routine, {}},
      {u"height", TInsightKind::Field, {}},        {u"WIDTH", TInsightKind::Variable, u"outer"},
      {u"Wr", TInsightKind::Variable, {}},         {u"w", TInsightKind::Variable, {}},
  };
  // Case is ignored here too: "wI" matches both "Width" and "WIDTH", which count as one name.
  const auto got = FilterCompletions(items, u"wI");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Detail, u"local") << "the first of two equal names stays";
  std::vector<std::u16string> names;
  for (const auto& c : FilterCompletions(items, u"w")) names.push_back(c.Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"w", u"Width", u"Wr", u"writeln"}));
  // An empty prefix matches all six items, and the duplicate "WIDTH" drops out, leaving five.
  EXPECT_EQ(FilterCompletions(items, u"").size(), 5u);
  EXPECT_TRUE(FilterCompletions(items, u"zz").empty());
}

}  // namespace
