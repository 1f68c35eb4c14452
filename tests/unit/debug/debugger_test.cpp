// The engine-side debugger driven by scripts: breakpoints, stepping, the
// call stack, the values of variables and watches, pause and stop.
#include <zym/zym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zym {
namespace {

// The tests compare std::string values, which gtest prints as readable text when an expectation
// fails.
std::string Utf8(const UnicodeString& s) { return s.ToUtf8(); }

// What the test saw at one pause.
struct TSeen {
  TDebugPauseReason Reason;
  int32_t Line;
  // Zero in the main program and one more for each routine call that is still active.
  int32_t Depth;
  // Empty when the pause position has no source file.
  std::string File;
};

// The usual order in a test is Compile, then breakpoints and OnPause, then Run, then checks on
// Seen, Output and Errors. The handler stores each pause in Seen and lets OnPause choose the
// command that resumes the script. Seen is not cleared by Compile or Run, so a test that runs
// several cases clears it itself.
class DebuggerTest : public ::testing::Test {
 protected:
  DebuggerTest() : Engine(MakeRef<TZymScript>()), Debugger(MakeRef<TzymDebugger>()) {
    // Asked while a script is compiled, so a unit has to be in Units before Compile. The loop does
    // not stop at a hit: with two entries of one name the later text wins. An unknown name leaves
    // the source untouched.
    Engine->Config().SetOnNeedUnit([this](const UnicodeString& name, UnicodeString& source) {
      for (auto& [unitName, text] : Units)
        if (unitName == Utf8(name)) source = UnicodeString::FromUtf8(text);
      return Ref<IzymUnit>();
    });
    Debugger->Handler = [this](TzymDebugger& d, const TDebugPause& p) {
      // Recorded before OnPause is called, so inside OnPause Seen already includes the current
      // pause and its size is the number of pauses so far.
      Seen.push_back(TSeen{p.Reason, p.Pos.Line, p.Depth, p.Pos.SourceFile ? Utf8(p.Pos.SourceFile->FileName) : ""});
      EXPECT_TRUE(d.IsPaused());
      // Without an OnPause the script simply goes on, so a test that wants only the lines need not
      // set one.
      return OnPause ? OnPause(d, p) : dcContinue;
    };
  }

  // Compiles `source` and makes the debugger know its statement lines.
  void Compile(const std::string& source) {
    Program = Engine->Compile(UnicodeString::FromUtf8(source));
    // A failed ASSERT leaves this helper only, and the calling test carries on after it.
    ASSERT_TRUE(Program);
    // Hints and warnings count as well as errors, so a test script must compile without a single
    // message.
    ASSERT_EQ(Program->Msgs().Count(), 0) << Utf8(Program->Msgs().Describe());
  }
  // Runs the compiled program with the debugger attached.
  void Run() {
    Exec = Program->NewExecution();
    // Attached before the run starts, so that the first statement can already pause.
    Exec->SetDebugger(Debugger.get());
    Exec->RunWhole();
    // Copied after RunWhole has returned, so both strings describe the finished run and replace
    // those of an earlier one.
    Output = Utf8(Exec->Output()->ToString());
    Errors = Utf8(Exec->Msgs().Describe());
  }
  // The program's output without a debugger, for comparison.
  std::string PlainOutput() {
    // Runs the script a second time in an execution of its own with no debugger set, and leaves
    // Exec, Output and Errors as they were.
    Ref<IzymProgramExecution> plain = Program->RunWhole();
    return Utf8(plain->Output()->ToString());
  }
  std::vector<int32_t> Lines() const {
    std::vector<int32_t> lines;
    for (const TSeen& s : Seen) lines.push_back(s.Line);
    return lines;
  }
  // A missing name gives a marker text instead of a failure, so a test can expect absence inside a
  // longer string, as in "outer:<missing t>". Names are compared exactly, and the first match
  // wins.
  static std::string Find(const std::vector<TDebugValue>& values, const char* name) {
    for (const TDebugValue& v : values)
      if (Utf8(v.Name) == name) return Utf8(v.Text);
    return "<missing " + std::string(name) + ">";
  }
  // The result points into the vector passed in. Keep that vector alive and unchanged while the
  // pointer is used: pass a stored list, not the temporary returned by Globals() or Expand(). Null
  // when the name is missing.
  static const TDebugValue* FindValue(const std::vector<TDebugValue>& values, const char* name) {
    for (const TDebugValue& v : values)
      if (Utf8(v.Name) == name) return &v;
    return nullptr;
  }

  Ref<TZymScript> Engine;
  Ref<TzymDebugger> Debugger;
  Ref<IzymProgram> Program;
  // Kept after the run so that a test can still ask for its state and messages.
  Ref<IzymProgramExecution> Exec;
  std::vector<std::pair<std::string, std::string>> Units;
  // The lambdas stored here capture locals of the test by reference, so they may be called only
  // while that test body is running.
  std::function<TDebugCommand(TzymDebugger&, const TDebugPause&)> OnPause;
  std::vector<TSeen> Seen;
  std::string Output, Errors;
};

// The trailing numbers are the script's line numbers that breakpoints and expectations use.
// Several tests share this text, so an added or removed line shifts all their numbers. The lines
// that hold statements are 4, 5, 9, 10 and 11.
const char* const kRoutineScript =
    "procedure Show(a: Integer);\n"  // 1
    "var b: Integer;\n"              // 2
    "begin\n"                        // 3
    "  b := a * 2;\n"                // 4
    "  PrintLn(b);\n"                // 5
    "end;\n"                         // 6
    "\n"                             // 7
    "var i: Integer;\n"              // 8
    "for i := 1 to 3 do\n"           // 9
    "  Show(i);\n"                   // 10
    "PrintLn('done');\n";            // 11

TEST_F(DebuggerTest, ABreakpointInARoutineStopsAtEachCallWithItsFrameAndValues) {
  Compile(kRoutineScript);
  std::vector<std::string> frames, values;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    std::vector<TDebugFrame> stack = d.CallStack();
    EXPECT_EQ(stack.size(), 2u);
    // EXPECT does not end the handler, so this check guards the two index accesses when the size
    // is wrong.
    if (stack.size() == 2) {
      frames.push_back(Utf8(stack[0].Routine) + "@" + std::to_string(stack[0].Pos.Line) + " " +
                       (stack[1].IsMain ? "main" : "?") + "@" + std::to_string(stack[1].Pos.Line));
    }
    std::vector<TDebugValue> locals = d.Locals(0);
    values.push_back("a=" + Find(locals, "a") + " b=" + Find(locals, "b") + " i=" + Find(d.Globals(), "i"));
    return dcContinue;
  };
  EXPECT_EQ(Debugger->SetBreakpoint(UnicodeString(), 5), 0) << "no program known yet";
  Run();
  EXPECT_EQ(Lines(), (std::vector<int32_t>{5, 5, 5}));
  for (const TSeen& s : Seen) {
    EXPECT_EQ(s.Reason, prBreakpoint);
    EXPECT_EQ(s.Depth, 1);
    EXPECT_EQ(s.File, "*MainModule*");
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"Show@5 main@10", "Show@5 main@10", "Show@5 main@10"}));
  EXPECT_EQ(values, (std::vector<std::string>{"a=1 b=2 i=1", "a=2 b=4 i=2", "a=3 b=6 i=3"}));
  // Pausing three times must leave the output as it is without a debugger.
  EXPECT_EQ(Output, PlainOutput());
  EXPECT_EQ(Errors, "");
  EXPECT_EQ(Debugger->Breakpoints().at(0).Line, 5);
  // The debugger lets go of the execution when the run ends, so Execution() is usable only during
  // a run.
  EXPECT_EQ(Debugger->Execution(), nullptr) << "the run ended";
}

TEST_F(DebuggerTest, ABreakpointOnALineWithoutAStatementMovesToTheNextStatement) {
  Compile(kRoutineScript);
  // Loading the program makes its statement lines known without a run, so SetBreakpoint can return
  // the effective line at once.
  Debugger->LoadProgram(*Program->ProgramInstance());
  struct {
    int32_t requested, effective;
  } cases[] = {
      {1, 4},    // a routine header: its first statement
      {3, 4},    // begin
      {6, 9},    // end; then an empty line and a declaration
      {7, 9},    // empty line
      {10, 10},  // a statement line stays
      {12, 0},   // past the last statement: never hit
  };
  for (const auto& c : cases) {
    // Each case starts with no breakpoints, so an earlier one that moved to the same line cannot
    // influence the result.
    Debugger->ClearBreakpoints();
    EXPECT_EQ(Debugger->SetBreakpoint(UnicodeString(kMainModuleName), c.requested), c.effective)
        << "line " << c.requested;
  }
  Debugger->ClearBreakpoints();
  Debugger->SetBreakpoint(UnicodeString(), 7);
  Debugger->SetBreakpoint(UnicodeString(), 12);
  Run();
  EXPECT_EQ(Lines(), (std::vector<int32_t>{9}));
  EXPECT_TRUE(Debugger->RemoveBreakpoint(UnicodeString(), 9)) << "removable where it took effect";
  EXPECT_FALSE(Debugger->RemoveBreakpoint(UnicodeString(), 9));
  ASSERT_EQ(Debugger->Breakpoints().size(), 1u);
  EXPECT_EQ(Debugger->Breakpoints()[0].Line, 0);
}

// A body or branch on a line of its own is a statement line: a breakpoint
// there stops each time it runs, and does not move.
TEST_F(DebuggerTest, BodiesAndBranchesOnTheirOwnLineStopEachTimeTheyRun) {
  struct {
    const char* name;
    const char* head;  // line 2; line 3 is "  n := n + 1;", the statement watched
    int32_t hits;
    const char* tail = "";  // what closes the statement
  } cases[] = {
      {"for to", "for i := 1 to 3 do", 3},
      {"for downto", "for i := 3 downto 1 do", 3},
      {"for step", "for i := 1 to 6 step 2 do", 3},
      {"while", "while n < 4 do", 4},
      {"for in string", "for ch in 'abcd' do", 4},
      {"for in array", "for i in [5, 6] do", 2},
      {"if", "if n = 0 then", 1},
      {"else", "if n > 0 then else", 1},
      {"case", "case n of 0:", 1, "end;\n"},
      {"repeat", "repeat", 3, "until n = 3;\n"},
      {"try finally", "try", 1, "finally end;\n"},
      {"except handler", "try raise Exception.Create('x'); except", 1, "end;\n"},
  };
  for (const auto& c : cases) {
    Seen.clear();
    Compile(std::string("var i, n: Integer; var ch: String;\n") + c.head + "\n  n := n + 1;\n" + c.tail + "PrintLn(n);\n");
    Debugger->ClearBreakpoints();
    // The debugger needs the statement lines of the program just compiled. Without this, the next
    // line could not expect 3 as the effective line.
    Debugger->LoadProgram(*Program->ProgramInstance());
    EXPECT_EQ(Debugger->SetBreakpoint(UnicodeString(), 3), 3) << c.name;
    Run();
    EXPECT_EQ(int32_t(Seen.size()), c.hits) << c.name;
    EXPECT_EQ(Output, std::to_string(c.hits) + "\r\n") << c.name;
  }
}

TEST_F(DebuggerTest, RecursionShowsEveryActivationWithItsOwnParameters) {
  Compile(
      "function Fact(n: Integer): Integer;\n"  // 1
      "begin\n"                                // 2
      "  if n <= 1 then\n"                     // 3
      "    Result := 1\n"                      // 4
      "  else\n"                               // 5
      "    Result := n * Fact(n - 1);\n"       // 6
      "end;\n"                                 // 7
      "PrintLn(Fact(4));\n");                  // 8
  std::vector<std::string> stack;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    for (int32_t f = 0; f < d.FrameCount(); ++f) {
      TDebugFrame frame = d.CallStack()[size_t(f)];
      stack.push_back((frame.IsMain ? std::string("main") : Utf8(frame.Routine)) + ":" +
                      std::to_string(frame.Pos.Line) + ":" + Find(d.Locals(f), "n"));
      if (!frame.IsMain) {
        EXPECT_EQ(Utf8(d.Evaluate(u"Result", f).Text), "0");
      }
    }
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 4);
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].Depth, 4);
  EXPECT_EQ(stack, (std::vector<std::string>{"Fact:4:1", "Fact:6:2", "Fact:6:3", "Fact:6:4", "main:8:<missing n>"}));
  EXPECT_EQ(Output, "24\r\n");
}

const char* const kNestedCalls =
    "procedure Inner;\n"        // 1
    "begin\n"                   // 2
    "  PrintLn('inner');\n"     // 3
    "end;\n"                    // 4
    "procedure Outer;\n"        // 5
    "begin\n"                   // 6
    "  Inner;\n"                // 7
    "  PrintLn('outer');\n"     // 8
    "end;\n"                    // 9
    "Outer;\n"                  // 10
    "PrintLn('main');\n";       // 11

TEST_F(DebuggerTest, StepIntoOverAndOutFollowTheCallDepth) {
  struct TCase {
    const char* name;
    // When the list is used up the handler answers with continue, so a pause after the last
    // command does not leave the script waiting.
    std::vector<TDebugCommand> commands;  // given at each pause in turn
    std::vector<std::pair<int32_t, int32_t>> pauses;  // line, depth
  } cases[] = {
      {"into all the way", {dcStepInto, dcStepInto, dcStepInto, dcStepInto, dcStepInto},
       {{10, 0}, {7, 1}, {3, 2}, {8, 1}, {11, 0}}},
      {"over from main", {dcStepOver, dcStepOver}, {{10, 0}, {11, 0}}},
      {"into then over", {dcStepInto, dcStepOver, dcStepOver}, {{10, 0}, {7, 1}, {8, 1}, {11, 0}}},
      {"out of the innermost", {dcStepInto, dcStepInto, dcStepOut, dcStepOut}, {{10, 0}, {7, 1}, {3, 2}, {8, 1}, {11, 0}}},
      {"over off the end of a routine", {dcStepInto, dcStepInto, dcStepOver, dcStepOver}, {{10, 0}, {7, 1}, {3, 2}, {8, 1}, {11, 0}}},
      {"continue ends the stepping", {dcStepInto, dcContinue}, {{10, 0}, {7, 1}}},
  };
  // Compiled once for all cases: Run makes a new execution of the same program each time.
  Compile(kNestedCalls);
  for (const TCase& c : cases) {
    Seen.clear();
    size_t next = 0;
    OnPause = [&](TzymDebugger&, const TDebugPause&) {
      return next < c.commands.size() ? c.commands[next++] : dcContinue;
    };
    Debugger->SetBreakOnEntry(true);
    Run();
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const TSeen& s : Seen) got.emplace_back(s.Line, s.Depth);
    EXPECT_EQ(got, c.pauses) << c.name;
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen[0].Reason, prEntry) << c.name;
    // No breakpoint is set, so whatever stops after the entry must come from a step.
    for (size_t i = 1; i < Seen.size(); ++i) EXPECT_EQ(Seen[i].Reason, prStep) << c.name;
    // Stepping must not skip or repeat a statement: each sequence of commands ends with the same
    // three lines of output.
    EXPECT_EQ(Output, "inner\r\nouter\r\nmain\r\n") << c.name;
  }
}

TEST_F(DebuggerTest, StepOverALoopOnOneLineRunsItWholeButStopsAtALoopBodyOnItsOwnLine) {
  Compile(
      "var i, s: Integer;\n"                   // 1
      "for i := 1 to 3 do s := s + i;\n"       // 2
      "for i := 1 to 2 do\n"                   // 3
      "  s := s + 10;\n"                       // 4
      "PrintLn(s);\n");                        // 5
  OnPause = [&](TzymDebugger&, const TDebugPause&) { return dcStepOver; };
  Debugger->SetBreakOnEntry(true);
  Run();
  EXPECT_EQ(Lines(), (std::vector<int32_t>{2, 3, 4, 4, 5}));
  // The first loop adds 1 + 2 + 3 = 6 and the second 2 * 10, giving 26.
  EXPECT_EQ(Output, "26\r\n");
}

TEST_F(DebuggerTest, ABreakpointInsideACallStopsAStepOverThatCall) {
  Compile(kNestedCalls);
  std::vector<TDebugCommand> commands = {dcStepOver, dcStepOver, dcStepOut};
  size_t next = 0;
  OnPause = [&](TzymDebugger&, const TDebugPause&) { return next < commands.size() ? commands[next++] : dcContinue; };
  Debugger->SetBreakOnEntry(true);
  Debugger->SetBreakpoint(UnicodeString(), 3);
  Run();
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const TSeen& s : Seen) got.emplace_back(s.Line, s.Depth);
  // Over Outer from line 10 meets the breakpoint in Inner; over from there
  // returns to Outer; out of Outer lands in the main program.
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {3, 2}, {8, 1}, {11, 0}}));
  ASSERT_EQ(Seen.size(), 4u);
  EXPECT_EQ(Seen[1].Reason, prBreakpoint);
  EXPECT_EQ(Seen[2].Reason, prStep);
}

TEST_F(DebuggerTest, NestedRoutinesSeeTheirParentsFrameAndBlocksTheirOwnVariables) {
  Compile(
      "procedure Outer(x: Integer);\n"   // 1
      "var y: Integer;\n"                // 2
      "begin\n"                          // 3
      "  procedure Inner;\n"             // 4
      "  begin\n"                        // 5
      "    PrintLn(x + y);\n"            // 6
      "  end;\n"                         // 7
      "  y := 5;\n"                      // 8
      "  begin\n"                        // 9
      "    var t := 3;\n"                // 10
      "    Inner;\n"                     // 11
      "    PrintLn(t);\n"                // 12
      "  end;\n"                         // 13
      "end;\n"                           // 14
      "Outer(2);\n");                    // 15
  std::vector<std::string> seen;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    std::string names;
    for (const TDebugValue& v : d.Locals(0)) names += Utf8(v.Name) + "=" + Utf8(v.Text) + " ";
    seen.push_back(names + "| x=" + Utf8(d.Evaluate(u"x").Text) + " y=" + Utf8(d.Evaluate(u"y").Text) +
                   " outer:" + Find(d.Locals(1), "t"));
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 6);
  Debugger->SetBreakpoint(UnicodeString(), 12);
  Run();
  EXPECT_EQ(Lines(), (std::vector<int32_t>{6, 12}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "| x=2 y=5 outer:3");
  EXPECT_EQ(seen[1], "x=2 y=5 t=3 | x=2 y=5 outer:<missing t>");
  EXPECT_EQ(Output, "7\r\n3\r\n");
}

TEST_F(DebuggerTest, BreakpointsInAUnitAreSetByItsSourceName) {
  // Added before Compile, which asks for the unit's source.
  Units.emplace_back("Geometry",
                     "unit Geometry;\n"                            // 1
                     "interface\n"                                 // 2
                     "function Area(w, h: Integer): Integer;\n"    // 3
                     "implementation\n"                            // 4
                     "function Area(w, h: Integer): Integer;\n"    // 5
                     "begin\n"                                     // 6
                     "  Result := w * h;\n"                        // 7
                     "end;\n"                                      // 8
                     "end.\n");                                    // 9
  Compile("uses Geometry;\nPrintLn(Area(2, 3));\n");
  // The unit's source as the program registered it.
  UnicodeString unitFile;
  // The file name to use for a breakpoint is read from the program's own list, so the test does
  // not assume how a unit's name is turned into a file name. The loop keeps the last unit found,
  // and here there is just one.
  for (int32_t i = 0; i < Program->SourceFiles().Count(); ++i)
    if (Program->SourceFiles().Kinds(i) == skUnit) unitFile = Program->SourceFiles().Items(i)->FileName;
  ASSERT_GT(unitFile.Length(), 0);
  std::string routine, w, h;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    routine = Utf8(d.CallStack()[0].Routine);
    w = Utf8(d.Evaluate(u"w").Text);
    h = Utf8(d.Evaluate(u"h").Text);
    return dcContinue;
  };
  Debugger->SetBreakpoint(unitFile, 6);
  Debugger->SetBreakpoint(UnicodeString(), 7) ;  // the main script has no line 7
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].Line, 7);
  EXPECT_EQ(Seen[0].File, Utf8(unitFile));
  EXPECT_EQ(routine, "Area");
  EXPECT_EQ(w + "," + h, "2,3");
  EXPECT_EQ(Output, "6\r\n");
}

TEST_F(DebuggerTest, AUnitsInitializationAndFinalizationStopAtTheirBreakpoints) {
  Units.emplace_back("Sections",
                     "unit Sections;\n"           // 1
                     "interface\n"                // 2
                     "var Count: Integer;\n"      // 3
                     "implementation\n"           // 4
                     "initialization\n"           // 5
                     "  Count := 2;\n"            // 6
                     "finalization\n"             // 7
                     "  PrintLn('final');\n"      // 8
                     "end.\n");                   // 9
  Compile("uses Sections;\nPrintLn(Count);\n");
  UnicodeString unitFile;
  for (int32_t i = 0; i < Program->SourceFiles().Count(); ++i)
    if (Program->SourceFiles().Kinds(i) == skUnit) unitFile = Program->SourceFiles().Items(i)->FileName;
  std::vector<std::string> counts;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    counts.push_back(Find(d.Globals(), "Count"));
    return dcContinue;
  };
  Debugger->SetBreakpoint(unitFile, 5);
  Debugger->SetBreakpoint(unitFile, 8);
  Debugger->SetBreakpoint(UnicodeString(), 2);
  Run();
  std::vector<std::pair<std::string, int32_t>> got;
  for (const TSeen& s : Seen) got.emplace_back(s.File == "*MainModule*" ? "main" : "unit", s.Line);
  // The order shows the life of a unit: its initialization runs before the main program and its
  // finalization after it, and the debugger is still attached for the latter.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{"unit", 6}, {"main", 2}, {"unit", 8}}));
  EXPECT_EQ(counts, (std::vector<std::string>{"0", "2", "2"}));
  EXPECT_EQ(Output, "2\r\nfinal\r\n");
}

TEST_F(DebuggerTest, AnAnonymousRoutineStopsAtItsBreakpointAndSeesItsHolder) {
  // Set before Compile, because the script's anonymous function uses k, a variable of the routine
  // around it.
  Engine->Config().SetCompilerOptions(TCompilerOptions{coOptimize, coAllowClosures});
  Compile(
      "type TF = function(x: Integer): Integer;\n"  // 1
      "procedure Outer;\n"                          // 2
      "var k: Integer;\n"                           // 3
      "    f: TF;\n"                                // 4
      "begin\n"                                     // 5
      "  k := 5;\n"                                 // 6
      "  f := function(x: Integer): Integer\n"      // 7
      "  begin\n"                                   // 8
      "\n"                                          // 9
      "    Result := x * k;\n"                      // 10
      "  end;\n"                                    // 11
      "  PrintLn(f(3));\n"                          // 12
      "end;\n"                                      // 13
      "Outer;\n");                                  // 14
  std::string values;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    values = Utf8(d.Evaluate(u"x").Text) + " " + Utf8(d.Evaluate(u"k").Text) + " depth " + std::to_string(d.FrameCount());
    return dcContinue;
  };
  Debugger->LoadProgram(*Program->ProgramInstance());
  EXPECT_EQ(Debugger->SetBreakpoint(UnicodeString(), 9), 10);
  Run();
  EXPECT_EQ(Lines(), (std::vector<int32_t>{10}));
  // Frame 0 is the anonymous function with x = 3. It reaches k = 5 in Outer, and the depth of 3
  // counts the function, Outer and the main program.
  EXPECT_EQ(values, "3 5 depth 3");
  EXPECT_EQ(Output, "15\r\n");
}

TEST_F(DebuggerTest, AnExceptionUnwindsThroughAPausedFrameIntoTheCallersHandler) {
  // Line 4 fails: a run-time error of the engine, or a script's raise.
  struct {
    const char* name;
    const char* failing;
    const char* handler;
    const char* output;
  } cases[] = {
      {"run-time error", "  PrintLn(a[n]);\n", "  PrintLn('caught');\n", "caught\r\nafter\r\n"},
      {"raise", "  if n > 0 then raise Exception.Create('boom ' + IntToStr(n));\n", "  on E: Exception do PrintLn(E.Message);\n",
       "boom 5\r\nafter\r\n"},
  };
  for (const auto& c : cases) {
    Seen.clear();
    Compile(std::string("procedure Fail(n: Integer);\n"  // 1
                        "var a: array[1..2] of Integer;\n"  // 2
                        "begin\n") +                        // 3
            c.failing +                                      // 4
            "  PrintLn('not reached');\n"                   // 5
            "end;\n"                                        // 6
            "try\n"                                         // 7
            "  Fail(5);\n"                                  // 8
            "except\n" +                                    // 9
            c.handler +                                      // 10
            "end;\n"                                        // 11
            "PrintLn('after');\n");                         // 12
    std::vector<size_t> depths;
    OnPause = [&](TzymDebugger& d, const TDebugPause&) {
      depths.push_back(d.CallStack().size());
      return dcStepOver;
    };
    Debugger->ClearBreakpoints();
    Debugger->SetBreakpoint(UnicodeString(), 4);
    Run();
    EXPECT_EQ(Lines(), (std::vector<int32_t>{4, 10, 12})) << c.name;
    // These sizes count the main program's frame: two while Fail is active, one once it has been
    // left.
    EXPECT_EQ(depths, (std::vector<size_t>{2, 1, 1})) << c.name;
    EXPECT_EQ(Output, c.output) << c.name;
    EXPECT_EQ(Errors, "") << c.name;
  }
}

TEST_F(DebuggerTest, ObjectsShowTheirClassAndExpandToTheirFields) {
  Compile(
      "type TNode = class\n"              // 1
      "  Value: Integer;\n"               // 2
      "  Name: String;\n"                 // 3
      "  Next: TNode;\n"                  // 4
      "end;\n"                            // 5
      "var n := TNode.Create;\n"          // 6
      "var none: TNode;\n"                // 7
      "n.Value := 4; n.Name := 'a';\n"    // 8
      "n.Next := TNode.Create;\n"         // 9
      "n.Next.Value := 9;\n"              // 10
      "PrintLn(n.Value);\n");             // 11
  std::vector<TDebugValue> globals, fields, next;
  std::string watch;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    globals = d.Globals();
    if (const TDebugValue* v = FindValue(globals, "n")) fields = d.Expand(*v);
    // If n was not found, fields is still empty and this lookup gives null, so the checks below
    // fail without a null pointer being used.
    if (const TDebugValue* v = FindValue(fields, "Next")) next = d.Expand(*v);
    watch = Utf8(d.Evaluate(u"n.Next.Value").Text);
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 11);
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Find(globals, "n"), "TNode");
  EXPECT_EQ(Find(globals, "none"), "nil");
  ASSERT_NE(FindValue(globals, "none"), nullptr);
  // A nil reference has no fields to open, although its variable has a class type.
  EXPECT_FALSE(FindValue(globals, "none")->Expandable);
  EXPECT_TRUE(FindValue(globals, "n")->Expandable);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(Find(fields, "Value") + " " + Find(fields, "Name") + " " + Find(fields, "Next"), "4 'a' TNode");
  EXPECT_EQ(Find(next, "Value") + " " + Find(next, "Next"), "9 nil");
  // The watch must reach the same 9 through its member path that expanding n and then Next shows.
  EXPECT_EQ(watch, "9");
}

TEST_F(DebuggerTest, AMethodFrameShowsSelfAndItsFieldsByName) {
  Compile(
      "type TCounter = class\n"                     // 1
      "  Count: Integer;\n"                         // 2
      "  procedure Bump(by: Integer);\n"            // 3
      "end;\n"                                      // 4
      "procedure TCounter.Bump(by: Integer);\n"     // 5
      "begin\n"                                     // 6
      "  Count := Count + by;\n"                    // 7
      "end;\n"                                      // 8
      "var c := TCounter.Create;\n"                 // 9
      "c.Bump(2);\n"                                // 10
      "c.Bump(3);\n");                              // 11
  std::vector<std::string> seen;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    std::vector<TDebugValue> locals = d.Locals(0);
    // Count is asked for twice, by its bare name and through Self. The two must agree, because in
    // a method the bare name stands for the field of the current object.
    seen.push_back(Utf8(d.CallStack()[0].Routine) + " by=" + Find(locals, "by") + " Self=" + Find(locals, "Self") +
                   " Count=" + Utf8(d.Evaluate(u"Count").Text) + " Self.Count=" + Utf8(d.Evaluate(u"Self.Count").Text));
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 7);
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"TCounter.Bump by=2 Self=TCounter Count=0 Self.Count=0",
                                            "TCounter.Bump by=3 Self=TCounter Count=2 Self.Count=2"}));
  EXPECT_EQ(Errors, "");
}

TEST_F(DebuggerTest, AnUnhandledExceptionWhileSteppingEndsTheRunWithItsMessage) {
  Compile(
      "procedure Fail(n: Integer);\n"            // 1
      "var a: array[1..2] of Integer;\n"         // 2
      "begin\n"                                  // 3
      "  PrintLn(a[n]);\n"                       // 4
      "end;\n"                                   // 5
      "Fail(5);\n"                               // 6
      "PrintLn('not reached');\n");              // 7
  OnPause = [&](TzymDebugger&, const TDebugPause&) { return dcStepOver; };
  Debugger->SetBreakpoint(UnicodeString(), 4);
  Run();
  EXPECT_EQ(Lines(), (std::vector<int32_t>{4}));
  EXPECT_EQ(Output, "");
  Ref<IzymProgramExecution> plain = Program->RunWhole();
  // Stepping must not change the report: the messages equal those of a run without a debugger,
  // including their positions.
  EXPECT_EQ(Errors, Utf8(plain->Msgs().Describe()));
  EXPECT_NE(Errors.find("Upper bound exceeded"), std::string::npos) << Errors;
  // A run that ends in an exception must also leave the debugger with no frames.
  EXPECT_EQ(Debugger->FrameCount(), 0);
}

TEST_F(DebuggerTest, StopWhilePausedEndsTheRunAsStopped) {
  Compile(
      "var i: Integer;\n"            // 1
      "for i := 1 to 5 do begin\n"   // 2
      "  PrintLn(i);\n"              // 3
      "end;\n");                     // 4
  // The stop command, or the host's own Stop (a window closed while
  // paused) before it lets the run go on.
  for (bool byCommand : {true, false}) {
    Seen.clear();
    OnPause = [&](TzymDebugger& d, const TDebugPause&) {
      // Seen already holds the current pause, so the first one passes and prints 1. The second
      // ends the run before PrintLn(2), which is why the output is just one line.
      if (Seen.size() < 2) return dcContinue;
      if (byCommand) return dcStop;
      // The stop request has to survive the continue returned next: resuming must not cancel it.
      d.Execution()->Stop();
      return dcContinue;
    };
    Debugger->ClearBreakpoints();
    Debugger->SetBreakpoint(UnicodeString(), 3);
    Run();
    EXPECT_EQ(Lines(), (std::vector<int32_t>{3, 3})) << byCommand;
    EXPECT_EQ(Output, "1\r\n") << byCommand;
    EXPECT_NE(Errors.find("Script was stopped."), std::string::npos) << Errors;
    // Stopping brings the execution back to its ready state by either route.
    EXPECT_EQ(Exec->ProgramState(), psReadyToRun);
  }
}

TEST_F(DebuggerTest, APauseRequestFromAnotherThreadPausesTheNextStatement) {
  Compile(
      "var n: Integer;\n"     // 1
      "while n >= 0 do\n"     // 2
      "  n := n + 1;\n");     // 3
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    // The variable must be readable although the pause was requested at a moment the script did
    // not choose.
    EXPECT_NE(Find(d.Globals(), "n"), "<missing n>");
    return dcStop;
  };
  // Done by hand instead of through Run(), so that the thread starts when the debugger is already
  // attached and the call to RunWhole can follow it.
  Exec = Program->NewExecution();
  Exec->SetDebugger(Debugger.get());
  // Written by this thread and read by the other one, hence atomic.
  std::atomic<bool> done{false};
  std::thread pauser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The request is repeated until the run is over, so the test does not depend on the first one
    // arriving while the script is already running.
    while (!done.load()) {
      Debugger->Pause();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  Exec->RunWhole(10000);
  // Set before the join, since the thread's loop ends only when it sees this flag. The join must
  // come before the thread object goes out of scope, as destroying a joinable std::thread
  // terminates the process.
  done = true;
  pauser.join();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].Reason, prPauseRequest);
  EXPECT_TRUE(Seen[0].Line == 2 || Seen[0].Line == 3) << Seen[0].Line;
  EXPECT_NE(Utf8(Exec->Msgs().Describe()).find("Script was stopped."), std::string::npos);
}

// A host unit whose Pump asks the debugger to pause, as a window host's
// message pump does when the user presses Pause, and whose Twice calls the
// script's function Square back.
class HostDebuggerTest : public DebuggerTest {
 protected:
  HostDebuggerTest() : Host(MakeRef<TzymUnit>()) {
    Host->SetUnitName(u"Host");
    Host->AddFunction(u"Pump", {}, u"", [this](TProgramInfo&) { Debugger->Pause(); });
    // Looks up Square in the execution that is calling, so a script that uses Twice has to declare
    // Square itself. Twice(3) calls Square(3) = 9 and returns 18.
    Host->AddFunction(u"Twice", {{u"x", u"Integer"}}, u"Integer", [](TProgramInfo& info) {
      auto& exec = static_cast<IzymProgramExecution&>(*info.Execution);
      Ref<IInfo> square = ProgramInfoOf(exec)->Func(u"Square")->Call({Variant::Int(info.ValueAsInteger(u"x"))});
      info.SetResultInteger(2 * square->ValueAsInteger());
    });
    Host->SetScript(Engine.get());
  }
  // Detaches the unit while Engine still exists: this body runs before the members of the base
  // class are destroyed.
  ~HostDebuggerTest() override { Host->SetScript(nullptr); }
  Ref<TzymUnit> Host;
};

TEST_F(HostDebuggerTest, APauseRequestedInsideAHostRoutineStopsAtTheNextStatement) {
  Compile(
      "var n := 1;\n"   // 1
      "Pump;\n"         // 2
      "n := 2;\n"       // 3
      "PrintLn(n);\n");  // 4
  std::string n;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    n = Find(d.Globals(), "n");
    return dcContinue;
  };
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].Reason, prPauseRequest);
  EXPECT_EQ(Seen[0].Line, 3);
  EXPECT_EQ(n, "1");
  EXPECT_EQ(Output, "2\r\n");
}

TEST_F(HostDebuggerTest, AScriptRoutineCalledBackByAHostRoutineShowsTheHostFrame) {
  Compile(
      "function Square(k: Integer): Integer;\n"  // 1
      "begin\n"                                  // 2
      "  Result := k * k;\n"                     // 3
      "end;\n"                                   // 4
      "var v := 3;\n"                            // 5
      "PrintLn(Twice(v));\n");                   // 6
  std::vector<std::string> stack;
  std::string k;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    // HasData is false for the frame of a host routine, and the test marks it so that the expected
    // stack shows the host between the two script frames.
    for (const TDebugFrame& f : d.CallStack())
      stack.push_back((f.IsMain ? std::string("main") : Utf8(f.Routine)) + (f.HasData ? "" : "(host)") + ":" +
                      std::to_string(f.Pos.Line));
    k = Utf8(d.Evaluate(u"k").Text);
    EXPECT_TRUE(d.Locals(1).empty()) << "a host routine has no script values";
    return dcStepOut;
  };
  Debugger->SetBreakpoint(UnicodeString(), 3);
  Run();
  EXPECT_EQ(stack, (std::vector<std::string>{"Square:3", "Twice(host):6", "main:6"}));
  EXPECT_EQ(k, "3");
  EXPECT_EQ(Lines(), (std::vector<int32_t>{3})) << "no statement follows in the main program";
  EXPECT_EQ(Output, "18\r\n");
  EXPECT_EQ(Errors, "");
}

TEST_F(DebuggerTest, RecordsAndArraysAreShownAndExpand) {
  Compile(
      "type TVec = record X, Y: Float; end;\n"                      // 1
      "type TRay = record Origin, Dir: TVec; Depth: Integer; end;\n"  // 2
      "var r: TRay;\n"                                              // 3
      "var a: array[1..3] of Integer;\n"                            // 4
      "var d: array of String;\n"                                   // 5
      "var name := 'it''s';\n"                                      // 6
      "var ok := True;\n"                                           // 7
      "r.Dir.X := 1.5; r.Depth := 2; a[2] := 7;\n"                  // 8
      "d.SetLength(2); d[1] := 'hi';\n"                             // 9
      "PrintLn('x');\n");                                           // 10
  std::vector<TDebugValue> globals, ray, dir, arr, dyn;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    globals = d.Globals();
    if (const TDebugValue* r = FindValue(globals, "r")) {
      ray = d.Expand(*r);
      if (const TDebugValue* v = FindValue(ray, "Dir")) dir = d.Expand(*v);
    }
    if (const TDebugValue* a = FindValue(globals, "a")) arr = d.Expand(*a);
    if (const TDebugValue* v = FindValue(globals, "d")) dyn = d.Expand(*v);
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 10);
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  // A record shows its fields in declaration order, nested records included. Fields the script did
  // not set appear as 0.
  EXPECT_EQ(Find(globals, "r"), "(Origin: (X: 0; Y: 0); Dir: (X: 1.5; Y: 0); Depth: 2)");
  EXPECT_EQ(Find(globals, "a"), "[0, 7, 0]");
  EXPECT_EQ(Find(globals, "d"), "['', 'hi']");
  // Strings are shown as script literals, in quotes and with an inner quote doubled.
  EXPECT_EQ(Find(globals, "name"), "'it''s'");
  EXPECT_EQ(Find(globals, "ok"), "True");
  const TDebugValue* r = FindValue(globals, "r");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Expandable);
  EXPECT_EQ(Utf8(r->TypeName), "TRay");
  ASSERT_EQ(ray.size(), 3u);
  EXPECT_EQ(Utf8(ray[0].Name) + "," + Utf8(ray[1].Name) + "," + Utf8(ray[2].Name), "Origin,Dir,Depth");
  EXPECT_FALSE(ray[2].Expandable);
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(Find(dir, "X"), "1.5");
  ASSERT_EQ(arr.size(), 3u);
  // Elements are named by their script index. The array starts at 1, so "[2]" is its middle
  // element, while in the dynamic array d "[1]" is the second one.
  EXPECT_EQ(Find(arr, "[2]"), "7");
  EXPECT_EQ(Find(arr, "[1]"), "0");
  ASSERT_EQ(dyn.size(), 2u);
  EXPECT_EQ(Find(dyn, "[1]"), "'hi'");
  EXPECT_FALSE(FindValue(globals, "ok")->Expandable);
}

TEST_F(DebuggerTest, ValuesOfOtherKindsAreShownAsText) {
  Compile(
      "type TColor = (Red, Green, Blue);\n"
      "type TProc = procedure;\n"
      "procedure Nop; begin end;\n"
      "var c := Green;\n"
      "var v: Variant := 2.5;\n"
      "var e: Variant;\n"
      "var p: TProc := Nop;\n"
      "var k := TObject;\n"
      "var f := 1e300 * 10;\n"
      "PrintLn(Ord(c));\n");
  std::vector<TDebugValue> globals;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    globals = d.Globals();
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 10);
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  std::map<std::string, std::string> byName;  // in name order, whatever the table's order
  // A value that could not be read gets a "!" here, which would break the comparison below even if
  // its text happened to match.
  for (const TDebugValue& v : globals) byName[Utf8(v.Name)] = Utf8(v.Text) + (v.IsError ? "!" : "");
  std::string all;
  for (const auto& [name, text] : byName) all += name + "=" + text + " ";
  EXPECT_EQ(all, "c=Green e=Unassigned f=1E301 k=TObject p=(routine) v=2.5 ");
}

TEST_F(DebuggerTest, WatchExpressionsReadNamesMembersAndIndicesInAFrame) {
  Compile(
      "type TVec = record X, Y: Float; end;\n"             // 1
      "var v: array[0..2] of TVec;\n"                      // 2
      "var k := 1;\n"                                      // 3
      "procedure Scale(f: Float; var t: TVec);\n"          // 4
      "var m: Float;\n"                                    // 5
      "begin\n"                                            // 6
      "  m := f * 2;\n"                                    // 7
      "  t.X := t.X * m;\n"                                // 8
      "end;\n"                                             // 9
      "v[1].X := 3; v[1].Y := 4;\n"                        // 10
      "Scale(0.5, v[k]);\n"                                // 11
      "PrintLn(v[1].X);\n");                               // 12
  // Each entry is an expression and the frame to read it in: 0 is Scale, 1 the main program. Hence
  // m is found in frame 0 but out of scope in frame 1. Entries such as `t.y` and `V[ 1 ] . x` show
  // that letter case and blanks do not matter.
  std::vector<std::pair<const char*, int32_t>> watches = {
      {"m", 0}, {"f", 0}, {"t.X", 0}, {"t.y", 0}, {"v[k].X", 0}, {"v[1].Y", 1}, {"v.length", 0}, {"k", 1},
      {"V[ 1 ] . x", 0}, {"nope", 0}, {"t.Z", 0}, {"v[3]", 0}, {"v[", 0}, {"m m", 0}, {"v[k, 1]", 0}, {"m", 1},
  };
  std::vector<std::string> got;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    for (auto& [text, frame] : watches) {
      TDebugValue v = d.Evaluate(UnicodeString::FromUtf8(text).view(), frame);
      got.push_back((v.IsError ? "error: " : "") + Utf8(v.Text));
    }
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 8);
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  std::vector<std::string> expected = {
      "1", "0.5", "3", "4", "3", "4", "3", "1", "3",
      "error: \"nope\" is not in scope",
      "error: \"Z\" is not in scope",
      "error: Upper bound exceeded! Index 0",
      "error: Watch syntax error at character 3",
      "error: Watch syntax error at character 3",
      "error: Too many indices",
      "error: \"m\" is not in scope",
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(Output, "3\r\n");
}

TEST_F(DebuggerTest, WatchExpressionsComputeWithTheValuesOfAFrame) {
  Compile(
      "type TVec = record X, Y: Float; end;\n"             // 1
      "var v: array[0..2] of TVec;\n"                      // 2
      "var k := 1;\n"                                      // 3
      "var s := 'ab';\n"                                   // 4
      "procedure Scale(f: Float; var t: TVec);\n"          // 5
      "begin\n"                                            // 6
      "  t.X := t.X * f;\n"                                // 7
      "end;\n"                                             // 8
      "v[1].X := 3;\n"                                     // 9
      "Scale(0.5, v[k]);\n");                              // 10
  // Seventy brackets around a valid name: the watch has to end in an error message at the nesting
  // limit instead of being read to the end.
  const std::string deep = std::string(70, '(') + "k" + std::string(70, ')');
  struct {
    // The type is left empty for watches that fail, since the comparison adds no type name to an
    // error. At the pause k = 1, f = 0.5 and v[1].X = 3, so `f * 3 + 1` is 2.5 and `v[k].X * f` is
    // 1.5.
    std::string watch, text, type;
  } cases[] = {
      {"k + 1", "2", "Integer"},
      {"k - 3", "-2", "Integer"},
      {"-k * 4", "-4", "Integer"},
      {"7 div 2 + 7 mod 3", "4", "Integer"},
      {"7 / 2", "3.5", "Float"},
      {"f * 3 + 1", "2.5", "Float"},
      {"(k + 1) * 3", "6", "Integer"},
      {"v[k + 1].X", "0", "Float"},
      {"v[k].X * f", "1.5", "Float"},
      {"1e2 + 2.5e-1", "100.25", "Float"},
      {"t.X > 2", "True", "Boolean"},
      {"k <> 1", "False", "Boolean"},
      {"k <= 1", "True", "Boolean"},
      {"True = (k = 1)", "True", "Boolean"},
      {"s + 'c'", "'abc'", "String"},
      {"s < 'b'", "True", "Boolean"},
      {"'it''s'", "'it''s'", "String"},
      {"k div 0", "error: Division by zero", ""},
      {"k + 'a'", "error: Operator + does not apply to these values", ""},
      {"t + 1", "error: \"t\" is not a simple value", ""},
      {"v[1.5]", "error: Index is not an integer", ""},
      {"(k + 1", "error: Watch syntax error at character 7", ""},
      {"'open", "error: Watch syntax error at character 6", ""},
      {deep, "error: Watch nested too deeply", ""},
  };
  std::vector<std::string> got, expected;
  OnPause = [&](TzymDebugger& d, const TDebugPause&) {
    for (const auto& c : cases) {
      TDebugValue v = d.Evaluate(UnicodeString::FromUtf8(c.watch).view());
      got.push_back(c.watch + " -> " + (v.IsError ? "error: " : "") + Utf8(v.Text) + (v.IsError ? "" : " " + Utf8(v.TypeName)));
      // Built next to the result so that both carry the watch text, and a mismatch shows which
      // expression it belongs to.
      expected.push_back(c.watch + " -> " + c.text + (c.type.empty() ? "" : " " + c.type));
    }
    return dcContinue;
  };
  Debugger->SetBreakpoint(UnicodeString(), 7);
  Run();
  ASSERT_EQ(Seen.size(), 1u);
  // Both lists are filled inside the handler, so they would also be equal if it had never run. The
  // size shows that each case was evaluated.
  ASSERT_EQ(got.size(), std::size(cases));
  EXPECT_EQ(got, expected);
}

TEST_F(DebuggerTest, WithoutBreakpointsTheRunIsUnchangedAndFailuresKeepTheirPositions) {
  Compile(kRoutineScript);
  // The debugger is attached but has no breakpoints or steps to serve, so the handler must not be
  // called at all.
  Run();
  EXPECT_TRUE(Seen.empty());
  EXPECT_EQ(Output, PlainOutput());
  Compile(
      "var a: array[1..2] of Integer;\n"
      "var i := 3;\n"
      "PrintLn(a[i]);\n");
  Run();
  Ref<IzymProgramExecution> plain = Program->RunWhole();
  EXPECT_EQ(Errors, Utf8(plain->Msgs().Describe()));
  EXPECT_NE(Errors.find("line: 3"), std::string::npos) << Errors;
}

}  // namespace
}  // namespace zym
