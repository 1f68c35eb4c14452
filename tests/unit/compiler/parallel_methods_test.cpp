// Two executions of one program run at the same time on two threads. The
// method call sites they share keep a dispatch cache that the first call
// fills; each thread must still dispatch every object to its own class.
// Meant to run under ThreadSanitizer too (-DZYM_TSAN=ON).
#include <gtest/gtest.h>

#include <thread>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/result_types.h"

using namespace zym;

namespace {

// Runs `program` `rounds` times; answers the last output, or the first run
// message met.
UnicodeString RunRepeatedly(IzymProgram& program, int rounds) {
  UnicodeString out;
  for (int i = 0; i < rounds; ++i) {
    Ref<IzymProgramExecution> exec = program.NewExecution();
    exec->RunWhole();
    out = exec->Output()->ToString();
    const UnicodeString msgs = exec->Msgs().Describe();
    exec->Close();
    if (!msgs.IsEmpty()) return msgs;
  }
  return out;
}

}  // namespace

TEST(ParallelMethods, TwoExecutionsOfOneProgramDispatchEachObjectToItsClass) {
  const UnicodeString source(
      u"type TA = class function V(n: Integer): Integer; virtual; end;\n"
      u"type TB = class(TA) function V(n: Integer): Integer; override; end;\n"
      u"type TC = class(TB) function V(n: Integer): Integer; override; end;\n"
      u"function TA.V(n: Integer): Integer; begin Result := n; end;\n"
      u"function TB.V(n: Integer): Integer; begin Result := 10 * n; end;\n"
      u"function TC.V(n: Integer): Integer; begin Result := 100 * n; end;\n"
      u"var all: array [0..2] of TA;\n"
      u"var o: TA;\n"
      u"var i, k, s: Integer;\n"
      u"all[0] := TC.Create; all[1] := TA.Create; all[2] := TB.Create;\n"
      u"for k := 1 to 2000 do for i := 0 to 2 do begin o := all[i]; s := s + o.V(k); end;\n"
      u"PrintLn('total ' + IntToStr(s));\n");
  auto engine = MakeRef<TZymScript>();
  Ref<IzymProgram> program = engine->Compile(source);
  ASSERT_EQ(program->Msgs().Describe(), UnicodeString());
  constexpr int kRounds = 20;
  UnicodeString a, b;
  std::thread t1([&] { a = RunRepeatedly(*program, kRounds); });
  std::thread t2([&] { b = RunRepeatedly(*program, kRounds); });
  t1.join();
  t2.join();
  // 111 * (1 + ... + 2000)
  const UnicodeString expected(u"total 222111000\r\n");
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
  program->Close();
}
