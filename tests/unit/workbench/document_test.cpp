// The document's Modified flag and title, the close decision with its three
// answers, and the recent-files list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document.h"

using namespace lumarc;

namespace {

TEST(DocumentState, ModifiedAndTitle) {
  TDocumentState d;
  EXPECT_FALSE(d.Modified());
  EXPECT_EQ(d.Title(), "lumarc");
  d.NoteEdited();
  EXPECT_TRUE(d.Modified());
  EXPECT_EQ(d.Title(), "*lumarc");
  // Clears the flag the edit set, and the title keeps just the last part of the path.
  d.NoteOpenedOrSaved("scripts/scene.pas");
  EXPECT_FALSE(d.Modified());
  EXPECT_EQ(d.Title(), "scene.pas - lumarc");
  d.NoteEdited();
  EXPECT_EQ(d.Title(), "*scene.pas - lumarc");
}

// Records the steps closing takes and answers as told.
struct TSteps final : ICloseSteps {
  TSaveAnswer Answer = TSaveAnswer::Cancel;
  bool SaveSucceeds = true;
  std::vector<std::string> Log;
  TSaveAnswer AskSaveChanges() override {
    Log.push_back("ask");
    return Answer;
  }
  void Stop() override { Log.push_back("stop"); }
  bool Save() override {
    Log.push_back("save");
    return SaveSucceeds;
  }
};

TEST(DecideClose, TheThreeAnswers) {
  struct TCase {
    const char* Name;
    bool Modified;
    TSaveAnswer Answer;
    bool SaveSucceeds;
    bool Closes;
    // The exact sequence, so a save before the stop fails too. An empty list means no question was
    // asked, which leaves the first case's Yes without effect.
    std::vector<std::string> Log;
  } cases[] = {
      {"unmodified closes without asking", false, TSaveAnswer::Yes, true, true, {}},
      {"cancel stays", true, TSaveAnswer::Cancel, true, false, {"ask"}},
      {"no stops and closes", true, TSaveAnswer::No, true, true, {"ask", "stop"}},
      {"yes stops, saves, closes", true, TSaveAnswer::Yes, true, true, {"ask", "stop", "save"}},
      {"yes with the save cancelled or failed stays", true, TSaveAnswer::Yes, false, false,
       {"ask", "stop", "save"}},
  };
  for (const TCase& c : cases) {
    // Fresh for each case, because Log only grows.
    TSteps steps;
    steps.Answer = c.Answer;
    steps.SaveSucceeds = c.SaveSucceeds;
    EXPECT_EQ(DecideClose(c.Modified, steps), c.Closes) << c.Name;
    EXPECT_EQ(steps.Log, c.Log) << c.Name;
  }
}

TEST(RecentFiles, MostRecentFirstWithoutDuplicatesAndCapped) {
  TRecentFiles r;
  r.Add("a.pas");
  r.Add("b.pas");
  // A listed name moves to the front, turning b, a into a, b; the empty name after it adds no
  // entry.
  r.Add("a.pas");
  r.Add("");
  EXPECT_EQ(r.Items(), (std::vector<std::string>{"a.pas", "b.pas"}));
  for (int i = 0; i < 10; ++i) r.Add("f" + std::to_string(i) + ".pas");
  ASSERT_EQ(r.Items().size(), TRecentFiles::kMaxCount);
  EXPECT_EQ(r.Items().front(), "f9.pas");
  // With f9 newest and f2 oldest, eight names remain: f0, f1 and both earlier files were pushed
  // out.
  EXPECT_EQ(r.Items().back(), "f2.pas");
  r.Remove("f5.pas");
  EXPECT_EQ(r.Items().size(), TRecentFiles::kMaxCount - 1);
  // Replaces the whole list in the given order; the repeated x.pas keeps its first place.
  r.Assign({"x.pas", "y.pas", "x.pas"});
  EXPECT_EQ(r.Items(), (std::vector<std::string>{"x.pas", "y.pas"}));
}

}  // namespace
