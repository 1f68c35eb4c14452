// The Run command with a debugger attached: every run it starts gets the
// debugger before it begins, so a breakpoint in a routine pauses each call
// with its parameter readable, a stop given at a pause ends the run before
// the paused statement, and detaching it runs the script straight through.
#include <gtest/gtest.h>

#include <zym/debugger.h>

#include <string>
#include <vector>

#include "core/run_controller.h"
#include "core/surface.h"

using namespace lumarc;
using zym::UnicodeString;

namespace {

// Line 3 is the body of Mark; line 7 its call in the loop.
constexpr char16_t kScript[] =
    u"procedure Mark(x: Integer);\r\n"
    u"begin\r\n"
    u"  PutPixel(x, 0, 255, 0, 0);\r\n"
    u"end;\r\n"
    u"var i: Integer;\r\n"
    u"for i := 0 to 3 do\r\n"
    u"  Mark(i);\r\n"
    u"writeln('done');\r\n";

struct TDebugRun {
  TTextPane pane;
  TPictureSurface surface{8, 8};
  TRunController controller{pane, surface, Host()};
  zym::Ref<zym::TzymDebugger> debugger = zym::MakeRef<zym::TzymDebugger>();
  // One entry per pause: "line routine x=value".
  std::vector<std::string> pauses;
  // The command given at each pause.
  zym::TDebugCommand command = zym::dcContinue;

  static TRunControllerHost Host() {
    TRunControllerHost host;
    host.Now = [] { return UnicodeString(u"T"); };
    return host;
  }
  TDebugRun() {
    surface.Fill(kWhite);
    debugger->Handler = [this](zym::TzymDebugger& d, const zym::TDebugPause& p) {
      std::string entry = std::to_string(p.Pos.Line) + " " + d.CallStack()[0].Routine.ToUtf8();
      for (const zym::TDebugValue& v : d.Locals(0)) entry += " " + v.Name.ToUtf8() + "=" + v.Text.ToUtf8();
      pauses.push_back(entry);
      return command;
    };
  }
  int RedPixels() const {
    int red = 0;
    for (int x = 0; x < 8; ++x) red += surface.GetPixel(x, 0) == 0x0000FFu;
    return red;
  }
};

TEST(RunControllerDebug, ABreakpointInARoutinePausesEachCallOfEveryRun) {
  TDebugRun r;
  r.controller.SetDebugger(r.debugger.get());
  EXPECT_EQ(r.controller.Debugger(), r.debugger.get());
  EXPECT_EQ(r.debugger->SetBreakpoint(UnicodeString(), 3), 0) << "no program is known yet";
  const std::vector<std::string> expected = {"3 Mark x=0", "3 Mark x=1", "3 Mark x=2", "3 Mark x=3"};
  for (int run = 0; run < 2; ++run) {
    r.pauses.clear();
    r.surface.Fill(kWhite);
    r.controller.Run(UnicodeString(kScript));
    EXPECT_EQ(r.pauses, expected) << "run " << run;
    EXPECT_EQ(r.RedPixels(), 4);
    EXPECT_EQ(r.pane.Text().ToUtf8(), "Started: T\r\n[T] done\r\nFinished: T\r\n");
    // The execution stays open until the next run or FinishCurrent.
    EXPECT_NE(r.debugger->Execution(), nullptr);
    r.controller.FinishCurrent();
    EXPECT_EQ(r.debugger->Execution(), nullptr);
  }
}

TEST(RunControllerDebug, AStopAtAPauseEndsTheRunBeforeThePausedStatement) {
  TDebugRun r;
  r.controller.SetDebugger(r.debugger.get());
  r.debugger->SetBreakpoint(UnicodeString(), 3);
  r.command = zym::dcStop;
  r.controller.Run(UnicodeString(kScript));
  EXPECT_EQ(r.pauses, std::vector<std::string>{"3 Mark x=0"});
  EXPECT_EQ(r.RedPixels(), 0);
  EXPECT_EQ(r.pane.Text().ToUtf8().find("done"), std::string::npos) << r.pane.Text().ToUtf8();
}

TEST(RunControllerDebug, DetachedTheScriptRunsStraightThrough) {
  TDebugRun r;
  r.debugger->SetBreakpoint(UnicodeString(), 3);
  r.controller.SetDebugger(r.debugger.get());
  r.controller.SetDebugger(nullptr);
  r.controller.Run(UnicodeString(kScript));
  EXPECT_TRUE(r.pauses.empty());
  EXPECT_EQ(r.RedPixels(), 4);
  EXPECT_EQ(r.pane.Text().ToUtf8(), "Started: T\r\n[T] done\r\nFinished: T\r\n");
}

}  // namespace
