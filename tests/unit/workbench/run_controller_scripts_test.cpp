// The Run and Stop commands with real scripts: a warning keeps the script
// from running, a Stop pressed during the run (inside Pump) ends it at its
// next statement, and what the script drew stays in the picture.
#include <gtest/gtest.h>

#include "core/run_controller.h"
#include "core/surface.h"

using namespace lumarc;
using zym::UnicodeString;

namespace {

struct TScriptRun {
  TTextPane pane;
  TPictureSurface surface;
  int pumps = 0;
  std::function<void(TRunController&)> onPump;
  TRunController controller{pane, surface, Host()};
  // Fixed line times; each Pump counts and runs onPump.
  TRunControllerHost Host() {
    TRunControllerHost host;
    host.Now = [] { return UnicodeString(u"T"); };
    host.Pump = [this] {
      ++pumps;
      if (onPump) onPump(controller);
    };
    return host;
  }
  TScriptRun() { surface.Fill(kWhite); }
};

TEST(RunControllerScripts, AWarningKeepsTheScriptFromRunning) {
  TScriptRun r;
  r.controller.Run(UnicodeString(u"PutPixel(1, 1, 0, 0, 0);\r\nwhile True do Pump;"));
  EXPECT_EQ(r.pumps, 0);
  EXPECT_EQ(r.surface.GetPixel(1, 1), kWhite);
  // The messages replace the pane's text.
  EXPECT_EQ(r.pane.Text().ToUtf8(), "Warning: Infinite loop [line: 2, column: 1]\r\nFinished: T\r\n");
}

TEST(RunControllerScripts, AStopDuringTheRunEndsItAndKeepsWhatWasDrawn) {
  TScriptRun r;
  r.onPump = [&](TRunController& c) {
    if (r.pumps == 3) c.Stop();
  };
  r.controller.Run(UnicodeString(
      u"var i: Integer;\r\n"
      u"for i := 0 to 99 do begin PutPixel(i, 0, 255, 0, 0); Pump; end;\r\n"
      u"writeln('not reached');"));
  EXPECT_EQ(r.pumps, 3);
  EXPECT_EQ(r.surface.GetPixel(2, 0), 0x0000FFu);
  EXPECT_EQ(r.surface.GetPixel(3, 0), kWhite);
  EXPECT_EQ(r.pane.Text().ToUtf8(), "Started: T\r\nFinished: T\r\n");
}

TEST(RunControllerScripts, WritelnLinesAndARunTimeErrorReachThePane) {
  TScriptRun r;
  r.controller.Run(UnicodeString(u"writeln('a' + IntToStr(1));\r\nvar a: array of Integer;\r\na[2] := 0;"));
  const std::string text = r.pane.Text().ToUtf8();
  EXPECT_EQ(text, "Started: T\r\n[T] a1\r\nFinished: T\r\n");
  // The run-time error stays in the execution's messages.
  ASSERT_NE(r.controller.CurrentExecution(), nullptr);
  const std::string errors = r.controller.CurrentExecution()->Msgs().Describe().ToUtf8();
  EXPECT_NE(errors.find("[line: 3, column: "), std::string::npos) << errors;
}

}  // namespace
