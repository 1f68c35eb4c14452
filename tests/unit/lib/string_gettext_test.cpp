// The localisation hook `_`.
#include <gtest/gtest.h>

#include "zym/lib/string_gettext.h"
#include "support/test_world.h"

using namespace zym;
using namespace zym::lib;
using namespace zym::testing;

namespace {

// Stands in for a real localizer by putting brackets around a text, so the tests can tell a
// translated text from one passed through. GetText asks the localizer set on the execution, and
// returns the text itself when there is no localizer or no execution.
class TBracketLocalizer final : public IzymLocalizer {
 public:
  UnicodeString LocalizeSymbol(const TResourceStringSymbol&) override { return UnicodeString(u"symbol"); }
  UnicodeString LocalizeString(const UnicodeString& text) override { return u"[" + text + u"]"; }
};

TEST(StringGetText, TranslatesThroughTheLocalizerOfTheExecution) {
  TRunWorld w;
  Ref<TzymProgramExecution> exec = w.NewExec();
  const UnicodeString text(u"Hello");
  EXPECT_EQ(GetText(exec.get(), text), u"Hello");  // no localizer: the text itself

  auto localizer = MakeRef<TBracketLocalizer>();
  exec->SetLocalizer(localizer.get());
  EXPECT_EQ(GetText(exec.get(), text), u"[Hello]");
  // An empty text is handed to the localizer too, hence the bare brackets.
  EXPECT_EQ(GetText(exec.get(), UnicodeString()), u"[]");
}

TEST(StringGetText, WithoutAnExecutionTheTextPassesUnchanged) {
  EXPECT_EQ(GetText(nullptr, UnicodeString(u"Hello")), u"Hello");
}

}  // namespace
