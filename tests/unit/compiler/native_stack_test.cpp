// The native stack: deep recursion and deeply nested source end with a
// message however small the stack of the thread that compiles and runs
// them, and a host can give the engine a smaller budget of it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"

using namespace zym;

namespace {

// Runs `work` on a new thread with a stack of `bytes`.
void OnThreadWithStack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto entry = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

struct TResult {
  std::string compile;  // compile messages
  std::string run;      // run-time messages
};

// Compiles and runs `source` with a recursion limit far beyond what any
// native stack holds, so the native stack is what ends a deep recursion.
TResult CompileAndRun(const std::u16string& source, int64_t budget = 0) {
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  engine->Config().SetMaxRecursionDepth(10'000'000);
  engine->Config().SetNativeStackBudget(budget);
  TResult r;
  Ref<IzymProgram> program = engine->Compile(UnicodeString(source));
  r.compile = program->Msgs().Describe().ToUtf8();
  if (!program->Msgs().ErrorsFound()) {
    Ref<IzymProgramExecution> exec = program->NewExecution();
    exec->RunWhole(0);
    r.run = exec->Msgs().Describe().ToUtf8();
  }
  program->Close();
  return r;
}

std::u16string Repeat(std::u16string_view piece, int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

const std::u16string kRecursion =
    u"function F(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0 else Result := F(n - 1) + 1;\nend;\n"
    u"PrintLn(F(10000000));";
// Each call's body evaluates a tall expression below the next call.
const std::u16string kDeepBodies = u"var x := 1;\nfunction F(n: Integer): Integer;\nbegin\n  if n = 0 then exit 0;\n"
                                   u"  Result := F(n - 1)" +
                                   Repeat(u" + x", 2000) + u";\nend;\nPrintLn(F(1000000));";
// 980 levels of nesting: within the compiler's limit, beyond what a small
// stack holds.
const std::u16string kNestedParens = u"PrintLn(" + Repeat(u"(", 490) + u"1" + Repeat(u")", 490) + u");";

TEST(NativeStack, ASmallThreadStackEndsDeepRecursionAndNestingWithAMessage) {
  struct Case {
    const char* name;
    const std::u16string* source;
    size_t stack;
    const char* compileMessage;  // null: compiles
    const char* runMessage;
  };
  const size_t kKiB = 1024;
  const Case cases[] = {
      {"recursion", &kRecursion, 1024 * kKiB, nullptr, "calls exhausted the native stack) in F [line: 3, column: 44]"},
      {"recursion", &kRecursion, 2048 * kKiB, nullptr, "calls exhausted the native stack) in F [line: 3, column: 44]"},
      {"deep bodies", &kDeepBodies, 1024 * kKiB, nullptr, "calls exhausted the native stack) in F [line: 5, column: 13]"},
      {"nested parentheses", &kNestedParens, 128 * kKiB, "Syntax Error: Source nested too deeply (more than ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on a stack of " + std::to_string(c.stack / kKiB) + " KiB");
    TResult r;
    OnThreadWithStack(c.stack, [&] { r = CompileAndRun(*c.source); });
    if (c.compileMessage) {
      EXPECT_EQ(r.compile.rfind(c.compileMessage, 0), 0u) << r.compile.substr(0, 300);
      continue;
    }
    EXPECT_EQ(r.compile, "");
    EXPECT_EQ(r.run.rfind("Runtime Error: Maximal recursion exceeded (", 0), 0u) << r.run.substr(0, 300);
    EXPECT_NE(r.run.find(c.runMessage), std::string::npos) << r.run.substr(0, 300);
  }
  // On the test's own stack the nested source compiles and runs.
  const TResult plain = CompileAndRun(kNestedParens);
  EXPECT_EQ(plain.compile + plain.run, "");
}

// The calls a message counts ("Maximal recursion exceeded (N calls ...").
int64_t CallsReached(const std::string& run) {
  const size_t open = run.find('(');
  return open == std::string::npos ? -1 : std::stoll(run.substr(open + 1));
}

TEST(NativeStack, AConfiguredBudgetBoundsTheCalls) {
  const TResult whole = CompileAndRun(kRecursion);
  const TResult small = CompileAndRun(kRecursion, int64_t(256) << 10);
  const TResult smaller = CompileAndRun(kRecursion, int64_t(64) << 10);
  ASSERT_NE(small.run.find("exhausted the native stack"), std::string::npos) << small.run.substr(0, 200);
  ASSERT_NE(smaller.run.find("exhausted the native stack"), std::string::npos) << smaller.run.substr(0, 200);
  EXPECT_GT(CallsReached(whole.run), CallsReached(small.run));
  EXPECT_GT(CallsReached(small.run), CallsReached(smaller.run));
  EXPECT_GT(CallsReached(smaller.run), 0);
  // The compiler keeps to the budget too.
  const TResult nested = CompileAndRun(kNestedParens, int64_t(64) << 10);
  EXPECT_EQ(nested.compile.rfind("Syntax Error: Source nested too deeply (more than ", 0), 0u)
      << nested.compile.substr(0, 200);
}

}  // namespace
