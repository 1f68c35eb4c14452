// The switches behind the engine's front door: the configuration's
// conditional symbols, include event and filter reach the switch readers.
#include <gtest/gtest.h>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/filter.h"

using namespace zym;

namespace {

// Compiles the source with the engine's current configuration and returns one string for the tests
// to compare: the compile messages, then the output, then the messages of the run. Only errors
// prevent the run, so a warning stands in front of the output.
UnicodeString CompileAndRun(TZymScript& engine, const char16_t* source) {
  Ref<IzymProgram> program = engine.Compile(UnicodeString(source));
  UnicodeString out = program->Msgs().Describe();
  if (!program->Msgs().ErrorsFound()) {
    Ref<IzymProgramExecution> exec = program->NewExecution();
    exec->RunWhole();
    out += exec->Output()->ToString() + exec->Msgs().Describe();
    exec->Close();
  }
  program->Close();
  return out;
}

// Turns every "@" into "+" and notes each text it filters.
class TAtFilter final : public TzymFilter {
 public:
  UnicodeString FilterText(const UnicodeString& source, TzymMessageList& messages) override {
    ++Calls;
    // The warning goes to the list passed in and has no position, so its text shows no line or
    // column.
    if (source.view().find(u"NOTE") != std::u16string_view::npos) 
      messages.Append(MakeRef<TWarningMessage>(&messages, UnicodeString(u"filtered a note"), NullPos));
    std::u16string s(source.view());
    for (char16_t& c : s)
      if (c == u'@') c = u'+';
    return UnicodeString(s);
  }
  int Calls = 0;
};

TEST(SwitchEngine, ConfiguredSymbolsAreSeenInTheMainScriptButNotInUnits) {
  auto engine = MakeRef<TZymScript>();
  engine->Config().Conditionals() = {UnicodeString(u"FROM_CONFIG")};
  // Only U gets a text; the empty Ref returned means the unit comes as source, not as a ready unit
  // object.
  engine->Config().SetOnNeedUnit([](const UnicodeString& name, UnicodeString& text) -> Ref<IzymUnit> {
    if (name.view() == u"U")
      text = UnicodeString(
          u"unit U; interface\n"
          u"{$IFDEF FROM_CONFIG} const Seen = 'unit sees it'; {$ELSE} const Seen = 'unit does not'; {$ENDIF}\n"
          u"{$DEFINE FROM_UNIT}\n"
          u"implementation end.");
    return {};
  });
  // Seen carries the branch the unit took into the main script's output, and FROM_UNIT would print
  // a third line if it reached the main script.
  EXPECT_EQ(CompileAndRun(*engine, u"uses U;\n"
                                   u"{$IFDEF FROM_CONFIG} PrintLn('main sees it'); {$ENDIF}\n"
                                   u"PrintLn(Seen);\n"
                                   u"{$IFDEF FROM_UNIT} PrintLn('unit symbol leaked'); {$ENDIF}"),
            UnicodeString(u"main sees it\r\nunit does not\r\n"));
  // A symbol the script defines stays with that program.
  EXPECT_EQ(CompileAndRun(*engine, u"{$UNDEF FROM_CONFIG} {$IFNDEF FROM_CONFIG} PrintLn('gone'); {$ENDIF}"),
            UnicodeString(u"gone\r\n"));
  // The same engine compiles again after a script undefined the symbol, so each program must start
  // from the configured symbols.
  EXPECT_EQ(CompileAndRun(*engine, u"{$IFDEF FROM_CONFIG} PrintLn('back'); {$ENDIF}"), UnicodeString(u"back\r\n"));
}

TEST(SwitchEngine, IncludeEventAndFilterComeFromTheConfiguration) {
  auto engine = MakeRef<TZymScript>();
  engine->Config().SetOnInclude([](const UnicodeString& name, UnicodeString& text) {
    // Unfiltered, "1 @ 2" would not give the 3 expected below; NOTE sits in a Pascal comment, so
    // it triggers the warning without affecting the code.
    if (name.view() == u"sum.inc") text = UnicodeString(u"PrintLn(1 @ 2); // NOTE");
  });
  EXPECT_EQ(CompileAndRun(*engine, u"{$F 'sum.inc'}"),
            UnicodeString(u"Syntax Error: There is no filter assigned to TZymScriptII.Config.Filter [line: 1, column: 5]\r\n"));

  TAtFilter filter;
  engine->Config().SetFilter(&filter);
  // The main source and the filtered include go through the filter, and
  // the filter's messages land in the program's list.
  EXPECT_EQ(CompileAndRun(*engine, u"PrintLn(40 @ 2); {$FILTER 'sum.inc'}"),
            UnicodeString(u"Warning: filtered a note\r\n42\r\n3\r\n"));
  // One call for the main source and one for sum.inc; check this before the next compile, which
  // filters again.
  EXPECT_EQ(filter.Calls, 2);
  EXPECT_EQ(CompileAndRun(*engine, u"{$I 'other.inc'}"),
            UnicodeString(u"Compile Error: Couldn't find file \"other.inc\" on input paths [line: 1, column: 5]\r\n"));
  // The engine was given a pointer to a local that is destroyed before the engine reference, so it
  // is cleared first.
  engine->Config().SetFilter(nullptr);
}

}  // namespace
