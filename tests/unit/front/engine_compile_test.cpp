// The compile front door: what Compile and CompileInto take from the
// configuration, how they hand the source to the compiler backend, how
// they turn what the reading raises into messages, and the compile lock.
// A recording backend stands in for the compiler; without one, Compile
// answers a program that says no compiler is available.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/filter.h"
#include "zym/front/host_components.h"
#include "zym/front/internal_unit.h"
#include "zym/symbols/symbol_table.h"

using namespace zym;

namespace {

// Records what the front door hands over; the read does what the test says.
class TRecordingBackend final : public IzymCompileBackend {
 public:
  // Keeps the request as a bare pointer but copies the unit names out of it. Holding the units
  // themselves would add references and spoil the test that counts them during the read.
  void BeginCompile(TzymCompileRequest& setup) override {
    ++Begun;
    Setup = &setup;
    Program = setup.Program;
    UnitNames.clear();
    for (const Ref<IzymUnit>& u : setup.Units) UnitNames.push_back(u->NameOfUnit());
  }
  void ReadMain(TSourceFile& file) override {
    ++MainReads;
    Read(file);
  }
  void ReadInto(TSourceFile& file) override {
    ++IntoReads;
    Read(file);
  }
  int32_t LinesRead() const override { return Lines; }
  // Forgets the request, which ends with the compilation, and leaves the program, the names and
  // the counters in place so that tests can look at them afterwards.
  void ClearCompileState() noexcept override {
    ++Cleared;
    Setup = nullptr;
  }

  // Run by both kinds of read, on the thread that compiles. When left empty, a read only records
  // its input and succeeds.
  std::function<void(TRecordingBackend&, TSourceFile&)> OnRead;
  TzymCompileRequest* Setup = nullptr;  // valid while a compilation runs
  TzymMainProgram* Program = nullptr;
  std::vector<UnicodeString> UnitNames;
  UnicodeString ReadCode;
  TSourceFile* ReadFile = nullptr;
  // Answered by LinesRead. BeginCompile does not reset it, so a value set before or during a read
  // stays for later compilations as well.
  int32_t Lines = 0;
  int Begun = 0, MainReads = 0, IntoReads = 0, Cleared = 0;

 private:
  // The file and its text are recorded before the test's function runs, so they are known even
  // when that function throws.
  void Read(TSourceFile& file) {
    ReadFile = &file;
    ReadCode = file.Code;
    if (OnRead) OnRead(*this, file);
  }
};

std::unique_ptr<IzymCompileBackend> NewRecordingBackend() { return std::make_unique<TRecordingBackend>(); }

// Builds system tables and counts them.
std::atomic<int> systemTablesBuilt{0};
// The counter is atomic because engines compiling on different threads can each ask for a table at
// the same time. The configuration passed in plays no part in the table.
Ref<TSystemSymbolTable> BuildTestSystemTable(TzymConfiguration&) {
  ++systemTablesBuilt;
  return MakeRef<TSystemSymbolTable>();
}

// Carries no data: a test recognises it by its exact class or by its address.
class TMarker final : public TRefCountedObject {};

Ref<TRefCountedObject> NewOSMarker() { return MakeRef<TMarker>(); }

class TMarkerFileSystem final : public TzymCustomFileSystem {
 public:
  // Keeps a second reference to what it hands out, so that a test can check the compiler received
  // this very object. A later call replaces the one remembered.
  Ref<TRefCountedObject> AllocateFileSystem() override { return Made = MakeRef<TMarker>(); }
  Ref<TRefCountedObject> Made;
};

class TLocalizer final : public TzymLocalizerComponent {
 public:
  Ref<IzymLocalizer> GetLocalizer() override { return {}; }
};

class TPrefixFilter : public TzymFilter {
  ZYM_CLASS(TPrefixFilter, TzymFilter)
 public:
  explicit TPrefixFilter(const char16_t* prefix) : prefix_(prefix) {}
  // The base class applies the sub-filter first and the prefix goes in front of its result. With
  // an outer "<o>" and an inner "<i>", the text "src" becomes "<i>src" and then "<o><i>src".
  UnicodeString FilterText(const UnicodeString& source, TzymMessageList& messages) override {
    return UnicodeString(prefix_) + TzymFilter::FilterText(source, messages);
  }

 private:
  const char16_t* prefix_;
};

class TThrowingFilter final : public TzymFilter {
 public:
  UnicodeString FilterText(const UnicodeString&, TzymMessageList&) override {
    throw Exception(UnicodeString(u"filter failed"));
  }
};

class TExtension final : public TzymLanguageExtension {
 public:
  // Contributes nothing but its answer to StaticSymbols, which decides whether the system table
  // may be shared between compilations.
  explicit TExtension(bool isStatic) : static_(isStatic) {}
  bool StaticSymbols() const override { return static_; }

 private:
  bool static_;
};

// Installs the hooks a test asks for and puts the previous ones back.
class CompileFrontDoor : public ::testing::Test {
 protected:
  // The hooks are process-wide, so the whole set is copied before a test changes any of it. The
  // table counter is global as well and starts from 0 for each test.
  void SetUp() override {
    savedFront_ = FrontHooks();
    savedOS_ = RuntimeHooks().NewOSFileSystem;
    systemTablesBuilt = 0;
  }
  // The test framework calls this even after a fatal assertion has left the test body early, so a
  // failing test does not pass its hooks on to the next one.
  void TearDown() override {
    FrontHooks() = savedFront_;
    RuntimeHooks().NewOSFileSystem = savedOS_;
  }
  // An engine with a recording backend and counted system tables.
  Ref<TZymScript> NewEngine() {
    // Both hooks are in place before the engine is made, so it finds them whenever it first asks
    // for a compiler or a system table.
    FrontHooks().NewCompiler = NewRecordingBackend;
    FrontHooks().BuildSystemTable = BuildTestSystemTable;
    return MakeRef<TZymScript>();
  }
  // The cast is unchecked and the compiler is dereferenced, so this is only for engines made by
  // NewEngine; an engine made without the compiler hook has none.
  static TRecordingBackend& Backend(TZymScript& engine) { return static_cast<TRecordingBackend&>(*engine.Compiler()); }
  static TzymMainProgram& Main(const Ref<IzymProgram>& p) { return *p->ProgramInstance(); }

 private:
  TzymFrontHooks savedFront_;
  Ref<TRefCountedObject> (*savedOS_)() = nullptr;
};

TEST_F(CompileFrontDoor, WithoutACompilerTheProgramSaysSoAndWillNotRun) {
  // Clears every front hook, including any that the test program has installed; TearDown brings
  // them back.
  FrontHooks() = {};
  auto engine = MakeRef<TZymScript>();
  EXPECT_EQ(engine->Compiler(), nullptr);
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"PrintLn('a');"));
  // A missing compiler is no exception and no null result: the caller gets a program that holds
  // the error, the registered source and an empty statement as its main block.
  ASSERT_TRUE(program);
  EXPECT_EQ(program->Msgs().Describe(), UnicodeString(u"Compile Error: No compiler is available\r\n"));
  TSourceFile* main = program->SourceFiles().Find(kMainModuleName);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Code, UnicodeString(u"PrintLn('a');"));
  EXPECT_TRUE(IsExactly<TNullExpr>(*Main(program).MainBlock));
  EXPECT_EQ(program->SourceLineCount(), 0);
  EXPECT_GT(program->CompileStart(), 0.0);
  // Zero is accepted, since so short a compilation may finish within one tick of the clock.
  EXPECT_GE(program->CompileElapsed(), 0.0);
  try {
    (void)program->NewExecution();
    // FAIL leaves the test by returning, not by throwing, so the handler below does not swallow
    // it.
    FAIL() << "a program with errors must not run";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), UnicodeString(u"Script compiled with errors. Can't execute!"));
  }
}

TEST_F(CompileFrontDoor, TheProgramTakesItsLimitsAndSettingsFromTheConfiguration) {
  struct Case {
    const char* name;
    // Zero and negative sizes both mean no limit and reach the program as 2147483647, the largest
    // 32-bit value; 65536 is passed on unchanged.
    int32_t maxDataSize;
    int32_t expectMaxDataSize;
  };
  const Case cases[] = {
      {"no limit", 0, 2147483647},
      {"negative is no limit", -5, 2147483647},
      {"a limit", 65536, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = NewEngine();
    TzymConfiguration& config = engine->Config();
    TMarkerFileSystem runtimeFs;
    config.SetMaxDataSize(c.maxDataSize);
    config.SetStackChunkSize(16);
    config.SetMaxRecursionDepth(7);
    config.SetMaxExceptionDepth(3);
    config.SetTimeoutMilliseconds(1234);
    config.SetRuntimeFileSystem(&runtimeFs);
    config.SetConditionals({UnicodeString(u"DEBUG"), UnicodeString(u"Fast")});
    config.Formats().DecimalSeparator = u',';

    Ref<IzymProgram> program = engine->Compile(UnicodeString(u""));
    TzymMainProgram& main = Main(program);
    EXPECT_EQ(main.StackLimits.MaxDataSize, c.expectMaxDataSize);
    EXPECT_EQ(main.StackLimits.StackChunkSize, 16);
    EXPECT_EQ(main.StackLimits.MaxRecursionDepth, 7);
    EXPECT_EQ(main.StackLimits.MaxExceptionDepth, 3);
    EXPECT_EQ(program->TimeoutMilliseconds(), 1234);
    EXPECT_EQ(main.RuntimeFileSystem, &runtimeFs);
    EXPECT_EQ(main.ResultType, static_cast<TzymResultType*>(&config.DefaultResultType()));
    // The program refers to the same table as the configuration, not to a copy of it.
    EXPECT_EQ(main.SystemScope.get(), config.SystemScope());
    EXPECT_EQ(main.Formats.DecimalSeparator, u',');
    EXPECT_EQ(program->DefinedSymbols().Count(), 2);
    // Defined as "Fast" and found as "fast": the lookup of conditional symbols ignores case.
    EXPECT_GE(program->DefinedSymbols().IndexOf(UnicodeString(u"fast")), 0);
    // Once Compile has returned, the program no longer points at the compiler that read it.
    EXPECT_EQ(main.Compiler, nullptr);
  }
}

TEST_F(CompileFrontDoor, TheBackendGetsTheConfigurationsPartsAndTheRegisteredSource) {
  auto engine = NewEngine();
  TzymConfiguration& config = engine->Config();
  // Adopt takes over the creation reference without adding one, so the count starts at 1. The
  // counts checked at the end depend on that.
  auto extra = Ref<TZymScript>::Adopt(new TZymScript());  // any component unit
  extra->SetUnitName(UnicodeString(u"Extra"));
  engine->AttachUnit(extra.get());
  TMarkerFileSystem compileFs;
  config.SetCompileFileSystem(&compileFs);
  config.SetCompilerOptions(TCompilerOptions{coSymbolDictionary, coAllowClosures});
  config.SetHintsLevel(hlPedantic);
  config.SetScriptPaths({UnicodeString(u"units")});
  // The three events are called through the request during the read; each counter must reach 1,
  // which shows that the request carries the configuration's own handlers.
  int included = 0, needed = 0, resources = 0;
  config.SetOnInclude([&](const UnicodeString&, UnicodeString&) { ++included; });
  config.SetOnNeedUnit([&](const UnicodeString&, UnicodeString&) {
    ++needed;
    return Ref<IzymUnit>();
  });
  config.SetOnResource([&](TzymCompiler*, const UnicodeString&) { ++resources; });
  TLocalizer localizer;
  config.SetLocalizer(&localizer);

  TRecordingBackend& backend = Backend(*engine);
  int32_t extraRefsDuringRead = 0;
  // The checks sit inside the read because the request is only valid while the compilation runs. A
  // failing ASSERT here leaves just this function, not the test; the read count checked afterwards
  // shows that the function was reached.
  backend.OnRead = [&](TRecordingBackend& b, TSourceFile&) {
    TzymCompileRequest& s = *b.Setup;
    EXPECT_TRUE(s.Options == (TCompilerOptions{coSymbolDictionary, coAllowClosures}));
    EXPECT_EQ(s.HintsLevel, hlPedantic);
    EXPECT_EQ(s.Msgs, &b.Program->Msgs());
    EXPECT_EQ(s.Filter, nullptr);
    // Compares addresses: the compiler must work with the object the component allocated for this
    // compilation.
    EXPECT_EQ(s.FileSystem.get(), compileFs.Made.get());
    EXPECT_EQ(s.SystemScope, config.SystemScope());
    ASSERT_EQ(s.ScriptPaths.size(), 1u);
    ASSERT_TRUE(s.OnInclude);
    EXPECT_EQ(s.Localizer, &localizer);
    UnicodeString text;
    s.OnInclude(UnicodeString(u"a.inc"), text);
    (void)s.OnNeedUnit(UnicodeString(u"U"), text);
    // The handler ignores its compiler argument, so null will do here.
    s.OnResource(nullptr, UnicodeString(u"r"));
    extraRefsDuringRead = extra->RefCount();
    b.Lines = 12;
  };
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"begin end"));
  EXPECT_EQ(backend.Begun, 1);
  EXPECT_EQ(backend.MainReads, 1);
  EXPECT_EQ(backend.Cleared, 1);
  EXPECT_EQ(backend.Program, program->ProgramInstance());
  ASSERT_EQ(backend.UnitNames.size(), 3u);
  // The order is fixed: the internal unit, then the engine's default unit, then the attached ones.
  EXPECT_EQ(backend.UnitNames[0], UnicodeString(u"Internal"));
  EXPECT_EQ(backend.UnitNames[1], UnicodeString(u"Default"));
  EXPECT_EQ(backend.UnitNames[2], UnicodeString(u"Extra"));
  // One reference belongs to the test and one to the request's list. Attaching a unit to an engine
  // adds none, so after the compilation the count is back at 1.
  EXPECT_EQ(extraRefsDuringRead, 2) << "the compiler's copy keeps each unit alive";
  EXPECT_EQ(extra->RefCount(), 1);
  EXPECT_EQ(included, 1);
  EXPECT_EQ(needed, 1);
  EXPECT_EQ(resources, 1);
  EXPECT_EQ(backend.ReadFile, program->SourceFiles().Find(kMainModuleName));
  EXPECT_EQ(backend.ReadCode, UnicodeString(u"begin end"));
  // The reader sets its line count only during the read, so the front door has to ask for it after
  // the read is done.
  EXPECT_EQ(program->SourceLineCount(), 12);
  EXPECT_EQ(program->Msgs().Count(), 0);
}

TEST_F(CompileFrontDoor, WithoutACompileFileSystemTheOperatingSystemsIsUsed) {
  RuntimeHooks().NewOSFileSystem = NewOSMarker;
  auto engine = NewEngine();
  bool sawMarker = false;
  Backend(*engine).OnRead = [&](TRecordingBackend& b, TSourceFile&) {
    // Checks for null before the class, because the comparison dereferences the pointer.
    sawMarker = b.Setup->FileSystem && IsExactly<TMarker>(*b.Setup->FileSystem);
  };
  (void)engine->Compile(UnicodeString(u""));
  EXPECT_TRUE(sawMarker);
}

TEST_F(CompileFrontDoor, MessageFiltersFollowTheOptionsAndHintsLevel) {
  struct Case {
    const char* name;
    TCompilerOptions options;
    TzymHintsLevel level;
    TzymHintsLevel expectLevel;
    bool expectWarningsDisabled;
    int expectMessages;  // the reader adds one hint and one warning
  };
  // The option outranks the level: coHintsDisabled with hlPedantic gives hlDisabled, so the hint
  // is dropped and one message, the warning, remains. With both options set, neither is kept and
  // the count is 0.
  const Case cases[] = {
      {"defaults", kDefaultCompilerOptions, hlStrict, hlStrict, false, 2},
      {"hints disabled wins over the level", TCompilerOptions{coHintsDisabled}, hlPedantic, hlDisabled, false, 1},
      {"warnings disabled", TCompilerOptions{coWarningsDisabled}, hlNormal, hlNormal, true, 1},
      {"both: an empty list", TCompilerOptions{coHintsDisabled, coWarningsDisabled}, hlStrict, hlDisabled, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = NewEngine();
    engine->Config().SetCompilerOptions(c.options);
    engine->Config().SetHintsLevel(c.level);
    // Both messages are added unconditionally and the list itself drops what is disabled. The
    // level and the warning switch must therefore be set on the list before the read begins.
    Backend(*engine).OnRead = [](TRecordingBackend& b, TSourceFile&) {
      b.Setup->Msgs->AddHint(NullPos, UnicodeString(u"a hint"));
      b.Setup->Msgs->AddWarning(NullPos, UnicodeString(u"a warning"));
    };
    Ref<IzymProgram> program = engine->Compile(UnicodeString(u""));
    EXPECT_EQ(program->Msgs().HintsLevel(), c.expectLevel);
    EXPECT_EQ(program->Msgs().WarningsDisabled(), c.expectWarningsDisabled);
    EXPECT_EQ(program->Msgs().Count(), c.expectMessages);
  }
}

TEST_F(CompileFrontDoor, WhatTheReadingRaisesBecomesAMessage) {
  struct Case {
    const char* name;
    std::function<void(TRecordingBackend&, TSourceFile&)> read;
    const char16_t* expect;  // the message list's text
  };
  const Case cases[] = {
      {"a stop error is already recorded",
       [](TRecordingBackend& b, TSourceFile& f) {
         // This call puts the message into the list itself before it stops the read. The front
         // door must not add what it then catches a second time, so a single line is expected.
         b.Setup->Msgs->AddErrorStop(TScriptPos(&f, 1, 2), UnicodeString(u"stop"));
       },
       u"Syntax Error: stop [line: 1, column: 2]\r\n"},
      {"a compile exception keeps its position",
       [](TRecordingBackend&, TSourceFile& f) { throw ECompileException(UnicodeString(u"boom"), TScriptPos(&f, 3, 4)); },
       u"Syntax Error: boom [line: 3, column: 4]\r\n"},
      {"any other exception has no position",
       [](TRecordingBackend&, TSourceFile&) { throw EConvertError(UnicodeString(u"bad value")); },
       u"Syntax Error: bad value\r\n"},
      {"a standard exception gives its text",
       [](TRecordingBackend&, TSourceFile&) { throw std::runtime_error("host failed"); },
       u"Syntax Error: host failed\r\n"},
      {"a host event that raises",
       [](TRecordingBackend& b, TSourceFile&) {
         // The handler's exception travels through the backend's read and must end up as a message
         // like any other, without a position.
         UnicodeString text;
         b.Setup->OnInclude(UnicodeString(u"x"), text);
       },
       u"Syntax Error: include refused\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = NewEngine();
    // Installed for every row, though only the last one calls it. It is set on the engine here,
    // not on its configuration, and still has to reach the request.
    engine->SetOnInclude(
        [](const UnicodeString&, UnicodeString&) { throw Exception(UnicodeString(u"include refused")); });
    Backend(*engine).OnRead = c.read;
    Ref<IzymProgram> program;
    ASSERT_NO_THROW(program = engine->Compile(UnicodeString(u"x")));
    EXPECT_EQ(program->Msgs().Describe(), UnicodeString(c.expect));
    EXPECT_TRUE(program->Msgs().ErrorsFound());
    // Code that works on a program may rely on a main expression being there, so a failed read
    // must leave one too.
    EXPECT_TRUE(Main(program).MainBlock) << "a main expression even after a failure";
    EXPECT_EQ(Backend(*engine).Cleared, 1);
  }
}

TEST_F(CompileFrontDoor, WhatIsNoExceptionObjectPassesButTheStateAndLockAreReleased) {
  auto engine = NewEngine();
  // An int is neither the library's exception nor a standard one, so it cannot become a message
  // and leaves Compile as it is. The cleanup has to happen on that path as well.
  Backend(*engine).OnRead = [](TRecordingBackend&, TSourceFile&) { throw 42; };
  EXPECT_THROW((void)engine->Compile(UnicodeString(u"")), int);
  EXPECT_EQ(Backend(*engine).Cleared, 1);
  // Tries the lock instead of waiting for it, so a lock left behind would fail the test rather
  // than hang it.
  ASSERT_TRUE(engine->CompileLock().TryEnter());
  engine->CompileLock().Leave();
}

TEST_F(CompileFrontDoor, TheMainBlockIsTheReadersOrAnEmptyStatement) {
  auto engine = NewEngine();
  Ref<TProgramExpr> block = MakeRef<TNullExpr>(NullPos);
  // The test holds its own reference to the block, so the address compared afterwards belongs to a
  // live object.
  Backend(*engine).OnRead = [&](TRecordingBackend& b, TSourceFile&) { b.Program->MainBlock = block; };
  Ref<IzymProgram> kept = engine->Compile(UnicodeString(u""));
  EXPECT_EQ(Main(kept).MainBlock.get(), block.get());

  // Here the reader finishes without an error yet leaves no main block, and the front door has to
  // supply the empty statement.
  Backend(*engine).OnRead = [](TRecordingBackend& b, TSourceFile&) { b.Program->MainBlock.reset(); };
  Ref<IzymProgram> empty = engine->Compile(UnicodeString(u""));
  ASSERT_TRUE(Main(empty).MainBlock);
  EXPECT_TRUE(IsExactly<TNullExpr>(*Main(empty).MainBlock));
  // A program that compiled cleanly runs.
  Ref<IzymProgramExecution> exec = empty->RunWhole();
  EXPECT_EQ(exec->Msgs().Count(), 0);
  EXPECT_EQ(exec->Output()->ToString(), UnicodeString());
}

TEST_F(CompileFrontDoor, TheFilterChainPreparesTheSourceAndItsUnitsMustBeListed) {
  auto engine = NewEngine();
  TPrefixFilter outer(u"<o>");
  TPrefixFilter inner(u"<i>");
  outer.SetSubFilter(&inner);
  // Each filter names one unit that is listed and one that is not. Only "Missing" and "Gone" may
  // be reported, the outer filter's first and then the inner one's.
  outer.Dependencies() = {UnicodeString(u"Default"), UnicodeString(u"Missing")};
  // The lower-case spelling is deliberate: it must match the unit called "Internal", so unit names
  // are compared without regard to case.
  inner.Dependencies() = {UnicodeString(u"internal"), UnicodeString(u"Gone")};
  engine->Config().SetFilter(&outer);
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"src"));
  EXPECT_EQ(Backend(*engine).ReadCode, UnicodeString(u"<o><i>src"));
  EXPECT_EQ(program->SourceFiles().Find(kMainModuleName)->Code, UnicodeString(u"<o><i>src"));
  EXPECT_EQ(program->Msgs().Describe(),
            UnicodeString(u"Syntax Error: The filter \"TPrefixFilter\" depends on unit \"Missing\" that is not "
                          u"available.\r\n"
                          u"Syntax Error: The filter \"TPrefixFilter\" depends on unit \"Gone\" that is not "
                          u"available.\r\n"));
  // The dependency errors do not stop the reading.
  EXPECT_EQ(Backend(*engine).MainReads, 1);
}

TEST_F(CompileFrontDoor, AFilterThatRaisesIsReportedLikeTheReading) {
  auto engine = NewEngine();
  TThrowingFilter filter;
  engine->Config().SetFilter(&filter);
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"src"));
  EXPECT_EQ(program->Msgs().Describe(), UnicodeString(u"Syntax Error: filter failed\r\n"));
  // The filter runs before the source is handed over, so the reader is not called at all when it
  // throws.
  EXPECT_EQ(Backend(*engine).MainReads, 0);
}

TEST_F(CompileFrontDoor, AStackChunkSizeOfZeroFailsTheAssertionAndFreesTheLock) {
  // Unlike errors in the source or a filter, a chunk size below 1 is not turned into a message:
  // the assertion leaves Compile as an exception.
  for (int32_t chunk : {0, -1}) {
    auto engine = NewEngine();
    engine->Config().SetStackChunkSize(chunk);
    try {
      (void)engine->Compile(UnicodeString(u""));
      FAIL() << "expected the assertion";
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), UnicodeString(u"Assertion failure (zymCompiler)"));
    }
    // The size is checked before the backend is started, so there is no compiler state to clear,
    // only the lock to give back.
    EXPECT_EQ(Backend(*engine).Begun, 0);
    ASSERT_TRUE(engine->CompileLock().TryEnter());
    engine->CompileLock().Leave();
  }
}

TEST_F(CompileFrontDoor, CompileIntoReplacesTheMainSourceOfTheSameProgram) {
  auto engine = NewEngine();
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"first"));
  // Remembered to show that the second compilation keeps the same source file object and changes
  // only its text, so positions that point at the file stay valid.
  TSourceFile* main = program->SourceFiles().Find(kMainModuleName);
  TRecordingBackend& backend = Backend(*engine);
  backend.OnRead = [](TRecordingBackend&, TSourceFile& f) {
    throw ECompileException(UnicodeString(u"late"), TScriptPos(&f, 2, 2));
  };
  backend.Lines = 3;
  engine->CompileInto(program.get(), UnicodeString(u"second"));
  EXPECT_EQ(backend.IntoReads, 1);
  EXPECT_EQ(backend.Program, program->ProgramInstance());
  EXPECT_EQ(program->SourceFiles().Count(), 1);
  EXPECT_EQ(program->SourceFiles().Find(kMainModuleName), main);
  EXPECT_EQ(main->Code, UnicodeString(u"second"));
  // Here a compile exception loses its position.
  EXPECT_EQ(program->Msgs().Describe(), UnicodeString(u"Syntax Error: late\r\n"));
  EXPECT_EQ(program->SourceLineCount(), 3);
  // One clearing for the first Compile and one for CompileInto, the latter although its read
  // threw.
  EXPECT_EQ(backend.Cleared, 2);
}

TEST_F(CompileFrontDoor, ExtensionsDecideWhetherTheSystemTableIsShared) {
  struct Case {
    const char* name;
    int extensions;  // 0, or one extension
    bool isStatic;
    int expectBuilt;  // after two compilations
  };
  // Two compilations share one table as long as no extension adds symbols that can differ between
  // them. With a non-static extension the table is built anew for each, which gives 2.
  const Case cases[] = {
      {"no extensions", 0, true, 1},
      {"static extension symbols", 1, true, 1},
      {"non-static extension symbols", 1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp resets the counter once per test, not per row, so each row has to start it again.
    systemTablesBuilt = 0;
    auto engine = NewEngine();
    // Does nothing; it is set by hand so that its removal can be seen. Compiling without
    // extensions must leave the hook empty, and with an extension it must be set.
    engine->Config().ExtensionHooks.CreateSystemSymbols = [](TSystemSymbolTable&) {};
    if (c.extensions) engine->Extensions().Add(std::make_unique<TExtension>(c.isStatic));
    (void)engine->Compile(UnicodeString(u""));
    (void)engine->Compile(UnicodeString(u""));
    EXPECT_EQ(systemTablesBuilt.load(), c.expectBuilt);
    EXPECT_EQ(bool(engine->Config().ExtensionHooks.CreateSystemSymbols), c.extensions > 0);
  }
}

// ---------------------------------------------------------------- the compile lock

TEST_F(CompileFrontDoor, OneEngineCompilesOneSourceAtATime) {
  auto engine = NewEngine();
  // The first counts the threads inside the reader at this moment, the second remembers the
  // highest such count.
  std::atomic<int> inside{0}, most{0};
  Backend(*engine).OnRead = [&](TRecordingBackend&, TSourceFile&) {
    int now = ++inside;
    int seen = most.load();
    // Raises the maximum without a lock. A failed exchange, which may also happen for no reason,
    // loads the current maximum into seen, and the loop ends once that is at least now. With now =
    // 2 and seen = 1 the value 2 is stored.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // Keeps each thread inside long enough for the others to arrive. Without the pause they might
    // pass one after the other by chance, and the test would succeed even without a lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --inside;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back([&] { (void)engine->Compile(UnicodeString(u"")); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(most.load(), 1);
  // The backend's counters are plain integers; the engine's lock is what keeps the three threads
  // from changing them at once.
  EXPECT_EQ(Backend(*engine).MainReads, 3);
}

TEST_F(CompileFrontDoor, TwoEnginesCompileAtTheSameTime) {
  auto first = NewEngine();
  auto second = NewEngine();
  std::mutex m;
  std::condition_variable cv;
  int reading = 0;
  std::atomic<int> metTheOther{0};
  // A meeting point: the first reader waits, which releases the mutex, until the second raises the
  // count to 2 and wakes it. Were the engines to share one lock, the first would time out at a
  // count of 1 and only the second would see 2, so the total would be 1 instead of 2. The time
  // limit turns such a block into a failure instead of a hang.
  auto meet = [&](TRecordingBackend&, TSourceFile&) {
    std::unique_lock<std::mutex> lock(m);
    ++reading;
    cv.notify_all();
    if (cv.wait_for(lock, std::chrono::seconds(5), [&] { return reading == 2; })) ++metTheOther;
  };
  // Each backend gets a copy of the function, but both copies refer to the same local mutex and
  // counters. These outlive their use because the threads are joined before the test ends.
  Backend(*first).OnRead = meet;
  Backend(*second).OnRead = meet;
  Ref<IzymProgram> a, b;
  std::thread t1([&] { a = first->Compile(UnicodeString(u"a")); });
  std::thread t2([&] { b = second->Compile(UnicodeString(u"b")); });
  t1.join();
  t2.join();
  EXPECT_EQ(metTheOther.load(), 2) << "each compilation was inside the reader while the other was";
  // Also shows that the sources were not mixed up between two compilations that ran at once.
  EXPECT_EQ(a->SourceFiles().Find(kMainModuleName)->Code, UnicodeString(u"a"));
  EXPECT_EQ(b->SourceFiles().Find(kMainModuleName)->Code, UnicodeString(u"b"));
}

}  // namespace
