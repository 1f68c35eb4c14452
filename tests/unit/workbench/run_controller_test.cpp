// The Run and Stop commands: the pane's lines, messages that keep a script
// from running, run-time failures that stay out of the pane, a stop during
// the run, a second Run ending the first, a Run arriving while a script
// runs, and the engine set up with the "CustomFunctions" unit. A stand-in
// compiler turns a source text into a program whose main block runs the
// test's statements.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "core/run_controller.h"
#include "zym/front/compile_backend.h"
#include "zym/front/internal_unit.h"
#include "support/test_world.h"
#include "zym/symbols/symbol_table.h"

using namespace lumarc;
using namespace zym;
using namespace zym::testing;

namespace {

// What the stand-in compiler does for a source text: add messages, or
// build a main block of statements.
struct TScript {
  std::vector<UnicodeString> Warnings;
  std::vector<std::function<void(TzymExecution&)>> Statements;
  // Statements of the finalization block; none when empty.
  std::vector<std::function<void(TzymExecution&)>> Finalization;
};
std::map<std::u16string, TScript>* gScripts = nullptr;
int gCompiles = 0;

class TStandInCompiler final : public IzymCompileBackend {
 public:
  void BeginCompile(TzymCompileRequest& setup) override { setup_ = &setup; }
  void ReadMain(TSourceFile& file) override {
    ++gCompiles;
    const TScript& script = gScripts->at(std::u16string(file.Code.view()));
    for (const UnicodeString& w : script.Warnings) setup_->Msgs->AddWarning(NullPos, w);
    auto block = MakeRef<TTestBlock>(NullPos);
    for (const auto& s : script.Statements) block->AddStatement(MakeRef<TTestStmt>(NullPos, s));
    setup_->Program->MainBlock = block;
    if (!script.Finalization.empty()) {
      auto final = MakeRef<TBlockFinalExpr>(NullPos);
      for (const auto& f : script.Finalization) final->AddStatement(MakeRef<TTestStmt>(NullPos, f));
      setup_->Program->FinalBlock = final;
    }
  }
  void ReadInto(TSourceFile& file) override { ReadMain(file); }
  int32_t LinesRead() const override { return 1; }
  void ClearCompileState() noexcept override { setup_ = nullptr; }

 private:
  TzymCompileRequest* setup_ = nullptr;
};

class RunController : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = FrontHooks();
    FrontHooks().NewCompiler = [] { return std::unique_ptr<IzymCompileBackend>(new TStandInCompiler); };
    FrontHooks().BuildSystemTable = [](TzymConfiguration&) { return MakeRef<TSystemSymbolTable>(); };
    gScripts = &scripts_;
    gCompiles = 0;
  }
  void TearDown() override {
    controller_.reset();
    FrontHooks() = saved_;
    gScripts = nullptr;
  }

  // A controller whose clock counts: T1, T2, ...
  TRunController& Controller() {
    if (!controller_) {
      TRunControllerHost host;
      host.Now = [this] { return UnicodeString(u"T") + UnicodeString::FromUtf8(std::to_string(++ticks_)); };
      host.ShowOutput = [this] { ++shown_; };
      controller_ = std::make_unique<TRunController>(pane_, surface_, host);
    }
    return *controller_;
  }
  TScript& Script(const char16_t* source) { return scripts_[source]; }
  std::string Pane() const { return pane_.Text().ToUtf8(); }

  TTextPane pane_;
  TPictureSurface surface_{16, 16};
  int ticks_ = 0;
  int shown_ = 0;

 private:
  TzymFrontHooks saved_;
  std::map<std::u16string, TScript> scripts_;
  std::unique_ptr<TRunController> controller_;
};

TEST_F(RunController, TheEngineListsTheCustomFunctionsUnit) {
  TRunController& c = Controller();
  const TIzymUnitList& units = c.Engine().Config().UnitList();
  ASSERT_EQ(units.Count(), 3);
  EXPECT_EQ(units[2], static_cast<IzymUnit*>(&c.HostUnit()));
  EXPECT_EQ(c.HostUnit().UnitName(), UnicodeString(u"CustomFunctions"));
  EXPECT_EQ(c.HostUnit().Script(), &c.Engine());
  EXPECT_EQ(c.HostUnit().Functions().Count(), 6);
  EXPECT_EQ(c.CurrentProgram(), nullptr);
  EXPECT_EQ(c.CurrentExecution(), nullptr);
}

TEST_F(RunController, ACleanRunShowsStartedThenFinished) {
  int ran = 0;
  std::string paneDuringRun;
  Script(u"ok").Statements = {[&](TzymExecution&) {
    ++ran;
    paneDuringRun = Pane();
  }};
  Controller().Run(UnicodeString(u"ok"));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(paneDuringRun, "Started: T1\r\n");
  EXPECT_EQ(Pane(), "Started: T1\r\nFinished: T2\r\n");
  EXPECT_EQ(shown_, 1);
  // The execution is left running until the next Run.
  ASSERT_NE(Controller().CurrentExecution(), nullptr);
  EXPECT_EQ(Controller().CurrentExecution()->ProgramState(), psRunning);
}

TEST_F(RunController, AnyCompileMessageReplacesThePaneAndKeepsTheScriptFromRunning) {
  int ran = 0;
  Script(u"warned").Warnings = {UnicodeString(u"unused variable")};
  Script(u"warned").Statements = {[&](TzymExecution&) { ++ran; }};
  Controller().Run(UnicodeString(u"warned"));
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(Controller().CurrentExecution(), nullptr);
  const std::string describe = Controller().CurrentProgram()->Msgs().Describe().ToUtf8();
  EXPECT_EQ(describe, "Warning: unused variable\r\n");
  EXPECT_EQ(Pane(), describe + "Finished: T2\r\n");
}

TEST_F(RunController, WithoutACompilerThePaneShowsWhyNothingRan) {
  FrontHooks().NewCompiler = nullptr;
  Controller().Run(UnicodeString(u"anything"));
  EXPECT_EQ(Pane(), "Compile Error: No compiler is available\r\nFinished: T2\r\n");
}

TEST_F(RunController, ARunTimeErrorStaysInTheExecutionsMessages) {
  int after = 0;
  Script(u"fails").Statements = {[](TzymExecution&) { throw Exception(UnicodeString(u"boom")); },
                                 [&](TzymExecution&) { ++after; }};
  Controller().Run(UnicodeString(u"fails"));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(Pane(), "Started: T1\r\nFinished: T2\r\n");
  ASSERT_NE(Controller().CurrentExecution(), nullptr);
  EXPECT_EQ(Controller().CurrentExecution()->Msgs().Count(), 1);
}

// Stop arrives inside the script (as from its Pump): the run ends at the
// next statement, and the pane says nothing about it.
TEST_F(RunController, AStopDuringTheRunEndsItAtTheNextStatement) {
  int after = 0;
  Script(u"long").Statements = {[&](TzymExecution&) { Controller().Stop(); }, [&](TzymExecution&) { ++after; }};
  Controller().Run(UnicodeString(u"long"));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(Pane(), "Started: T1\r\nFinished: T2\r\n");
  EXPECT_EQ(Controller().CurrentExecution()->ProgramState(), psStopRequested);
  // Stop without a running script changes nothing.
  Controller().Stop();
  EXPECT_EQ(Controller().CurrentExecution()->ProgramState(), psStopRequested);
}

TEST_F(RunController, ASecondRunEndsThePreviousExecutionFirst) {
  Script(u"ok").Statements = {[](TzymExecution&) {}};
  Controller().Run(UnicodeString(u"ok"));
  Ref<IzymProgramExecution> first(Controller().CurrentExecution());
  ASSERT_EQ(first->ProgramState(), psRunning);
  Controller().Run(UnicodeString(u"ok"));
  EXPECT_NE(first->ProgramState(), psRunning);
  EXPECT_NE(Controller().CurrentExecution(), first.get());
  EXPECT_EQ(Controller().CurrentExecution()->ProgramState(), psRunning);
  EXPECT_EQ(gCompiles, 2);
  EXPECT_EQ(Pane(), "Started: T3\r\nFinished: T4\r\n");
}

// Run pressed while a script runs: the running script is stopped and
// unwinds, then the new run starts; no run is nested in another.
TEST_F(RunController, ARunArrivingDuringARunStartsAfterItUnwound) {
  int depth = 0, deepest = 0, secondRan = 0, firstAfter = 0;
  auto enter = [&] { deepest = std::max(deepest, ++depth); };
  Script(u"first").Statements = {[&](TzymExecution&) {
                                   enter();
                                   Controller().Run(UnicodeString(u"second"));
                                   EXPECT_TRUE(Controller().Running());
                                   --depth;
                                 },
                                 [&](TzymExecution&) { ++firstAfter; }};
  Script(u"second").Statements = {[&](TzymExecution&) {
    enter();
    ++secondRan;
    --depth;
  }};
  Controller().Run(UnicodeString(u"first"));
  EXPECT_EQ(firstAfter, 0);
  EXPECT_EQ(secondRan, 1);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(gCompiles, 2);
  EXPECT_FALSE(Controller().Running());
  // The first run's Finished line went with the pane the second run cleared.
  EXPECT_EQ(Pane(), "Started: T3\r\nFinished: T4\r\n");
  EXPECT_EQ(Controller().CurrentExecution()->ProgramState(), psRunning);
}

TEST_F(RunController, EndingTheControllerFinishesARunLeftRunning) {
  Script(u"ok").Statements = {[](TzymExecution&) {}};
  Controller().Run(UnicodeString(u"ok"));
  Ref<IzymProgramExecution> exec(Controller().CurrentExecution());
  Controller().FinishCurrent();
  EXPECT_NE(exec->ProgramState(), psRunning);
  // Finishing again, or with nothing running, is harmless.
  EXPECT_NO_THROW(Controller().FinishCurrent());
}

// Ending the previous run runs its finalization; when that raises, the run
// is dropped and the new one starts all the same.
TEST_F(RunController, AFinalizationThatRaisesDoesNotBlockTheNextRun) {
  int ran = 0;
  Script(u"bad end").Statements = {[&](TzymExecution&) { ++ran; }};
  Script(u"bad end").Finalization = {[](TzymExecution&) { throw Exception(UnicodeString(u"final")); }};
  Controller().Run(UnicodeString(u"bad end"));
  Controller().Run(UnicodeString(u"bad end"));
  Controller().Run(UnicodeString(u"bad end"));
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(Pane(), "Started: T5\r\nFinished: T6\r\n");
}

TEST(TextPane, LinesEndWithALineBreakAndATextWithoutOneGetsItFirst) {
  TTextPane pane;
  pane.AddLine(UnicodeString(u"a"));
  pane.AddLine(UnicodeString(u"b"));
  EXPECT_EQ(pane.Text(), UnicodeString(u"a\r\nb\r\n"));
  pane.SetText(UnicodeString(u"EBoom: no"));
  pane.AddLine(UnicodeString(u"Finished: t"));
  EXPECT_EQ(pane.Text(), UnicodeString(u"EBoom: no\r\nFinished: t\r\n"));
  pane.Clear();
  EXPECT_TRUE(pane.Text().IsEmpty());
}

TEST(LocalDateTime, IsTheShortDateAndTheLongTime) {
  const std::string text = LocalDateTimeText().ToUtf8();
  // yyyy-mm-dd hh:nn:ss with the default settings.
  ASSERT_EQ(text.size(), 19u) << text;
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text[10], ' ');
  EXPECT_EQ(text[13], ':');
}

}  // namespace
