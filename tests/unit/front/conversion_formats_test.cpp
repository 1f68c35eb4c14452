// Variant conversions between text and numbers follow the configured
// regional settings, as StrToFloat and FloatToStr do: at run time and in
// constants folded while compiling. Outside a run they use the defaults.
#include <gtest/gtest.h>

#include <string>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/util/variant.h"

using namespace zym;

namespace {

std::string RunOutput(TZymScript& engine, const char16_t* source) {
  Ref<IzymProgram> prog = engine.Compile(UnicodeString(source));
  const std::string messages = prog->Msgs().Describe().ToUtf8();
  if (!messages.empty()) return "compile: " + messages;
  std::string out;
  {
    Ref<IzymProgramExecution> exec = prog->RunWhole();
    out = exec->Output()->ToString().ToUtf8() + exec->Msgs().Describe().ToUtf8();
  }
  prog->Close();
  return out;
}

TEST(ConversionFormats, VariantTextAndNumbersUseTheConfiguredDecimalSeparator) {
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  engine->Config().Formats().DecimalSeparator = u',';
  struct Case {
    const char16_t* source;
    const char* output;
  } cases[] = {
      {u"var v: Variant := 1.5; var s: String := v; PrintLn(s);", "1,5\r\n"},
      {u"var v: Variant := '2,25'; var f: Float := v; PrintLn(FloatToStr(f * 2));", "4,5\r\n"},
      {u"var v: Variant := '2,5'; PrintLn(v + 1);", "3,5\r\n"},
      {u"var v: Variant := '2,5'; var i: Integer := v; PrintLn(i);", "2\r\n"},
      {u"const c: Variant = 0.25; var s: String := c; PrintLn(s);", "0,25\r\n"},
      // As StrToFloat: the other separator is no decimal point.
      {u"PrintLn(StrToFloat('0,5') = Variant('0,5'));", "True\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunOutput(*engine, c.source), c.output) << UnicodeString(c.source).ToUtf8();

  // The settings last only while a run or compile is under way.
  EXPECT_EQ(Variant::Float(1.5).ToString().ToUtf8(), "1.5");
  EXPECT_EQ(Variant::Str(UnicodeString(u"0.5")).ToDouble(), 0.5);
}

}  // namespace
