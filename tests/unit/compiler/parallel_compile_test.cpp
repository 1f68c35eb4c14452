// Two engines compile and run at the same time on two threads. They share
// the process-wide internal table, the system table and the operator
// registry; the test is meant to run under ThreadSanitizer too
// (-DZYM_TSAN=ON), where any unguarded write to that shared state shows.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/result_types.h"
#include "zym/lib/string_conv.h"

using namespace zym;

namespace {

// Compiles and runs `source` on a fresh engine `rounds` times; answers the
// last output, or the first compile or run message met.
UnicodeString CompileAndRun(const UnicodeString& source, int rounds) {
  auto engine = MakeRef<TZymScript>();
  UnicodeString out;
  for (int i = 0; i < rounds; ++i) {
    Ref<IzymProgram> program = engine->Compile(source);
    if (!program->Msgs().Describe().IsEmpty()) return program->Msgs().Describe();
    Ref<IzymProgramExecution> exec = program->NewExecution();
    exec->RunWhole();
    out = exec->Output()->ToString() + exec->Msgs().Describe();
    exec->Close();
    exec = nullptr;  // a program closes only once its executions are gone
    program->Close();
  }
  return out;
}

}  // namespace

TEST(ParallelCompile, TwoEnginesOnTwoThreadsGiveTheirOwnResults) {
  const UnicodeString first(
      u"var s := 0;\n"
      u"var i: Integer;\n"
      u"for i := 1 to 100 do s := s + i;\n"
      u"PrintLn(IntToStr(s) + ' ' + UpperCase('ab'));\n");
  const UnicodeString second(
      u"var f: Float := 0;\n"
      u"var t := '';\n"
      u"var i: Integer;\n"
      u"for i := 1 to 4 do begin f := f + Sqrt(Float(i * i)); t := t + IntToStr(i); end;\n"
      u"PrintLn(FloatToStr(f) + ' ' + t);\n");
  constexpr int kRounds = 20;
  UnicodeString a, b;
  std::thread t1([&] { a = CompileAndRun(first, kRounds); });
  std::thread t2([&] { b = CompileAndRun(second, kRounds); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, UnicodeString(u"5050 AB\r\n"));
  EXPECT_EQ(b, UnicodeString(u"10 1234\r\n"));
}

TEST(ParallelCompile, ManyThreadsShareTheFirstUseOfTheInternalTables) {
  // Each thread makes its first engine at the same moment, so the
  // one-time registrations race unless they are guarded.
  std::vector<std::thread> threads;
  std::vector<UnicodeString> outs(6);
  for (size_t i = 0; i < outs.size(); ++i)
    threads.emplace_back([&outs, i] {
      outs[i] = CompileAndRun(UnicodeString(u"PrintLn(IntToStr(") + lib::IntToStr(int64_t(i)) +
                                  UnicodeString(u" * 7));"),
                              3);
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outs.size(); ++i)
    EXPECT_EQ(outs[i], lib::IntToStr(int64_t(i * 7)) + UnicodeString(u"\r\n")) << i;
}
