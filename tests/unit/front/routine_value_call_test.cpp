// Calls through routine values name the routine the value held, also when
// executions of one program call through the same site at once, each site
// meeting routines the other executions have not met yet.
#include <zym/zym.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Eight routines reached through one call site, in an order that starts at
// `first`: each fails, and the handler prints what the message names.
constexpr const char16_t* kSource =
    u"type TProc = procedure;\n"
    u"procedure R0; var a: array of Integer; begin a[0] := 0; end;\n"
    u"procedure R1; var a: array of Integer; begin a[1] := 0; end;\n"
    u"procedure R2; var a: array of Integer; begin a[2] := 0; end;\n"
    u"procedure R3; var a: array of Integer; begin a[3] := 0; end;\n"
    u"procedure R4; var a: array of Integer; begin a[4] := 0; end;\n"
    u"procedure R5; var a: array of Integer; begin a[5] := 0; end;\n"
    u"procedure R6; var a: array of Integer; begin a[6] := 0; end;\n"
    u"procedure R7; var a: array of Integer; begin a[7] := 0; end;\n"
    u"var all: array of TProc := [@R0, @R1, @R2, @R3, @R4, @R5, @R6, @R7];\n"
    u"var first := ParamCount;\n"
    u"var i, round: Integer;\n"
    u"for round := 1 to 20 do\n"
    u"  for i := 0 to 7 do\n"
    u"    try\n"
    u"      all[(first + i) mod 8]();\n"
    u"    except\n"
    u"      on E: Exception do if round = 20 then PrintLn(E.Message);\n"
    u"    end;\n";

std::string Expected(int first) {
  std::string out;
  for (int i = 0; i < 8; ++i) {
    const int k = (first + i) % 8;
    out += "Upper bound exceeded! Index " + std::to_string(k) + " in R" + std::to_string(k) +
           " [line: " + std::to_string(k + 2) + ", column: 48]\r\n";
  }
  return out;
}

TEST(RoutineValueCalls, ExecutionsOnThreadsNameTheRoutineEachValueHeld) {
  auto engine = zym::MakeRef<zym::TZymScript>();
  zym::Ref<zym::IzymProgram> program = engine->Compile(zym::UnicodeString(kSource));
  ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
  constexpr int kRuns = 6;
  std::vector<std::string> outputs(kRuns), messages(kRuns);
  std::vector<std::thread> threads;
  for (int t = 0; t < kRuns; ++t) {
    threads.emplace_back([&, t] {
      // ParamCount tells each run where to start in the list.
      std::vector<zym::Variant> params(size_t(t), zym::Variant::Str(zym::UnicodeString(u"x")));
      zym::Ref<zym::IzymProgramExecution> run = program->RunWholeWith(params);
      outputs[size_t(t)] = run->Output()->ToString().ToUtf8();
      messages[size_t(t)] = run->Msgs().Describe().ToUtf8();
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kRuns; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(messages[size_t(t)], "");
    EXPECT_EQ(outputs[size_t(t)], Expected(t));
  }
}

}  // namespace
