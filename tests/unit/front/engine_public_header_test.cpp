// A host that includes only the public header makes an engine, compiles a
// script, runs it and reads what it printed.
#include <zym/zym.h>

#include <gtest/gtest.h>

namespace {

TEST(PublicHeader, IsEnoughToCompileAndRunThroughTheEngine) {
  auto engine = zym::MakeRef<zym::TZymScript>();
  engine->Config().SetCompilerOptions(zym::TCompilerOptions{zym::coOptimize});
  zym::Ref<zym::IzymProgram> program = engine->Compile(zym::UnicodeString(u"PrintLn('a');"));
  ASSERT_TRUE(program);
  ASSERT_NE(program->SourceFiles().Find(zym::kMainModuleName), nullptr);
  if (!engine->Compiler()) {
    // Until a compiler is installed, the program says so and refuses to run.
    EXPECT_EQ(program->Msgs().Describe(), zym::UnicodeString(u"Compile Error: No compiler is available\r\n"));
    EXPECT_THROW((void)program->NewExecution(), zym::Exception);
    return;
  }
  ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
  zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
  EXPECT_EQ(run->Msgs().Count(), 0) << run->Msgs().Describe().ToUtf8();
  EXPECT_EQ(run->Output()->ToString(), zym::UnicodeString(u"a\r\n"));
}

}  // namespace
