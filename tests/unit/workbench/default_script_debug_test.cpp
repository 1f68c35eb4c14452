// The default script under the engine's debugger: a breakpoint in
// Radiance, the ray's fields in the variables view, a few steps, and the
// picture comes out as it does without the debugger.
#include "core/default_script.h"
#include "core/run_controller.h"
#include "core/surface.h"

#include <zym/zym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumarc {
namespace {

// Runs the default script with a debugger attached and checks that watching it does not change the
// picture. The script is cut down to a small seeded rendering, compiled, and loaded into the
// debugger before a breakpoint can settle on a line. During the run the handler records where it
// pauses, inspects the ray at the first pause, steps three times and lets the program go on. The
// colour sum of the 15 x 15 pixels drawn must then equal the expected total.
int64_t PixelSum(const TPictureSurface& surface) {
  int64_t sum = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const TColor c = surface.GetPixel(x, y);
      sum += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
    }
  return sum;
}

// Line of the first statement after `marker` (1-based).
int32_t LineAfter(const std::string& source, const std::string& marker) {
  const size_t at = source.find(marker);
  int32_t line = 1;
  // Counts the line breaks before the marker, so the result is the line the marker itself begins
  // on. For a marker that is not found, the second bound ends the count at the end of the text.
  for (size_t i = 0; i < at && i < source.size(); ++i) line += source[i] == '\n';
  return line;
}

TEST(DefaultScriptDebug, ABreakpointInRadianceShowsTheRayAndTheRunRendersAsBefore) {
  std::string source(DefaultScriptSource());
  const std::string call = "Engine_Run(64,64, 10);";
  const size_t at = source.find(call);
  ASSERT_NE(at, std::string::npos);
  // The fixed seed makes the random samples, and so the colour sum, repeatable.
  source.replace(at, call.size(), "SetRandSeed(1);\nEngine_Run(16,16, 2);");

  TTextPane pane;
  TPictureSurface surface;
  surface.Fill(kWhite);
  TRunControllerHost host;
  host.Now = [] { return zym::UnicodeString(u"T"); };
  TRunController controller(pane, surface, host);
  zym::Ref<zym::IzymProgram> program = controller.Engine().Compile(zym::UnicodeString::FromUtf8(source));
  ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();

  auto debugger = zym::MakeRef<zym::TzymDebugger>();
  const int32_t radiance = LineAfter(source, "PROCEDURE Radiance(");
  EXPECT_EQ(debugger->SetBreakpoint(zym::UnicodeString(), radiance), 0) << "unknown before the program is loaded";
  debugger->LoadProgram(*program->ProgramInstance());
  // Set again now that the program is loaded; the earlier call returned 0 and gave no line to
  // compare with.
  const int32_t first = debugger->SetBreakpoint(zym::UnicodeString(), radiance);
  EXPECT_GT(first, radiance) << "the header moves to the body's first statement";

  std::vector<std::string> rays;
  std::vector<int32_t> lines;
  int steps = 0;
  debugger->Handler = [&](zym::TzymDebugger& d, const zym::TDebugPause& p) {
    lines.push_back(p.Pos.Line);
    // Later pauses find rays filled and skip the inspection, so the fields are listed once.
    if (rays.empty()) {
      EXPECT_EQ(d.CallStack()[0].Routine.ToUtf8(), "Radiance");
      for (const zym::TDebugValue& v : d.Locals(0)) {
        if (v.Name.ToUtf8() != "r") continue;
        EXPECT_TRUE(v.Expandable);
        for (const zym::TDebugValue& field : d.Expand(v))
          rays.push_back(field.Name.ToUtf8() + (field.Expandable ? "+" : "") + " " + field.TypeName.ToUtf8());
      }
      EXPECT_FALSE(d.Evaluate(u"r.Direction.x").IsError) << d.Evaluate(u"r.Direction.x").Text.ToUtf8();
    }
    // The first three pauses each ask for a step and the fourth continues, which makes the four
    // lines expected below.
    if (++steps <= 3) return zym::dcStepOver;
    // Without this, the next call of Radiance would stop at the breakpoint again.
    d.ClearBreakpoints();
    return zym::dcContinue;
  };
  zym::Ref<zym::IzymProgramExecution> exec = program->NewExecution();
  exec->SetDebugger(debugger.get());
  exec->RunWhole();
  EXPECT_EQ(exec->Msgs().Count(), 0) << exec->Msgs().Describe().ToUtf8();
  EXPECT_EQ(rays, (std::vector<std::string>{"Origin+ TVector", "Direction+ TVector"}));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], first);
  // Rising line numbers show that the steps stayed in one pass through the body, without entering
  // a routine further up.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_GT(lines[i], lines[i - 1]) << "steps go down the body";
  EXPECT_EQ(PixelSum(surface), 45823);
}

}  // namespace
}  // namespace lumarc
