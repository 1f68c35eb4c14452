// A host that includes only the public header makes an engine, compiles a
// script, runs it and reads what it printed.
#include <zym/zym.h>

#include <gtest/gtest.h>

namespace {

TEST(PublicHeader, IsEnoughToCompileAndRunThroughTheEngine) {
  auto engine = zym::MakeRef<zym::TZymScript>();
  // Every engine comes with its compiler; a program that only says no
  // compiler is available would not be a compiled program.
  ASSERT_NE(engine->Compiler(), nullptr);
  engine->Config().SetCompilerOptions(zym::TCompilerOptions{zym::coOptimize});
  zym::Ref<zym::IzymProgram> program = engine->Compile(zym::UnicodeString(u"PrintLn('a');"));
  ASSERT_TRUE(program);
  ASSERT_NE(program->SourceFiles().Find(zym::kMainModuleName), nullptr);
  ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
  zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
  EXPECT_EQ(run->Msgs().Count(), 0) << run->Msgs().Describe().ToUtf8();
  EXPECT_EQ(run->Output()->ToString(), zym::UnicodeString(u"a\r\n"));

  // A fault of the source is an error message of the program.
  zym::Ref<zym::IzymProgram> faulty = engine->Compile(zym::UnicodeString(u"PrintLn(;"));
  ASSERT_NE(faulty->Msgs().Count(), 0);
  EXPECT_TRUE(faulty->Msgs().ErrorsFound());
}

}  // namespace
