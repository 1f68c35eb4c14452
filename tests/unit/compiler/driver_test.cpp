// The compiler's frame: the compile entry, the top level of a script and
// the messages faults of the source become.
#include <gtest/gtest.h>

#include "support/compile_world.h"

namespace zym::testing {
namespace {

TEST(CompilerDriver, EmptyScriptCompilesIntoARunnableProgram) {
  TCompileWorld w;
  for (const char16_t* src : {u"", u"   ", u"// only a comment\n", u";"}) {
    Ref<TzymMainProgram> prog = w.Compile(src);
    EXPECT_EQ(TCompileWorld::Messages(*prog), "");
    ASSERT_TRUE(prog->MainBlock);
    TCompiledRun run(*prog);
    EXPECT_EQ(run.RuntimeMessages(), "");
  }
}

TEST(CompilerDriver, SmokeArithmetic) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var x := 1 + 2 * 3;");
  EXPECT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"x").ToInt64(), 7);
}

}  // namespace
}  // namespace zym::testing
