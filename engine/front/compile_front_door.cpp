// The engine's compile entries: everything a compilation takes from the
// configuration, around the backend that reads the source.
#include <limits>
#include <mutex>

#include "zym/front/engine_compiler.h"
#include "zym/exec/execution.h"
#include "zym/front/engine.h"
#include "zym/front/filter.h"
#include "zym/front/host_components.h"
#include "zym/front/result_types.h"
#include "zym/util/datetime.h"
#include "zym/util/format.h"
#include "zym/util/formatsettings.h"

namespace zym {

// The engine's own compiler unless a host installs another backend. The
// hooks are set up on first use, so no order of static initialisation is
// involved.
TzymFrontHooks& FrontHooks() noexcept {
  static TzymFrontHooks hooks = [] {
    TzymFrontHooks h;
    h.NewCompiler = NewEngineCompiler;
    return h;
  }();
  return hooks;
}

namespace {

// Ends the backend's per-compile state however the compilation ends.
class TCompileStateGuard {
 public:
  explicit TCompileStateGuard(IzymCompileBackend* backend) noexcept : backend_(backend) {}
  TCompileStateGuard(const TCompileStateGuard&) = delete;
  TCompileStateGuard& operator=(const TCompileStateGuard&) = delete;
  ~TCompileStateGuard() {
    if (backend_) backend_->ClearCompileState();
  }

 private:
  IzymCompileBackend* backend_;
};

TStackParameters StackLimits(const TzymConfiguration& config) {
  TStackParameters limits;
  limits.MaxDataSize = config.MaxDataSize() > 0 ? config.MaxDataSize() : std::numeric_limits<int32_t>::max();
  ZYM_ASSERT(config.StackChunkSize() > 0, "zymCompiler");
  limits.StackChunkSize = config.StackChunkSize();
  limits.MaxRecursionDepth = config.MaxRecursionDepth();
  limits.MaxExceptionDepth = config.MaxExceptionDepth();
  limits.NativeStackBudget = config.NativeStackBudget();
  return limits;
}

void SetMessageFilters(TzymCompileMessageList& msgs, const TzymConfiguration& config) {
  const TCompilerOptions options = config.CompilerOptions();
  msgs.SetHintsLevel(options.Has(coHintsDisabled) ? hlDisabled : config.HintsLevel());
  msgs.SetWarningsDisabled(options.Has(coWarningsDisabled));
}

// Turns what a reading raised into messages. `positioned` says whether a
// compile exception keeps its position (Compile) or not (CompileInto).
// Running out of memory and anything that is no exception object pass.
template <class Read>
void ReadReporting(TzymCompileMessageList& msgs, bool positioned, Read&& read) {
  try {
    read();
  } catch (const ECompileError&) {
    // Already recorded where it was raised.
  } catch (const ECompileException& e) {
    msgs.AddError(positioned ? e.Pos() : NullPos, e.Message());
  } catch (const Exception& e) {
    msgs.AddError(NullPos, e.Message());
  } catch (const std::bad_alloc&) {
    throw;  // for the caller, who knows the source
  } catch (const std::exception& e) {
    msgs.AddError(NullPos, UnicodeString::FromUtf8(e.what()));
  }
}

}  // namespace

// With no extensions the hooks are cleared and the system symbols are
// static; otherwise the aggregator's hooks are installed and a system
// table is rebuilt for each compilation when their symbols are not static.
void TZymScript::PrepareExtensionHooks() {
  if (extensions_->Count() == 0) {
    config_->ExtensionHooks = {};
    return;
  }
  config_->ExtensionHooks = extensions_->Hooks();
  if (!extensions_->StaticSymbols()) config_->DropSystemScope();
}

void TZymScript::FillSetup(TzymCompileRequest& setup, TzymMainProgram& program) {
  const TzymConfiguration& config = *config_;
  setup.Program = &program;
  setup.Msgs = &program.Msgs();
  setup.Options = config.CompilerOptions();
  setup.HintsLevel = config.HintsLevel();
  setup.Filter = config.Filter();
  setup.Units.reserve(size_t(config.UnitList().Count()));
  for (IzymUnit* unit : config.UnitList()) setup.Units.push_back(Ref<IzymUnit>(unit));
  setup.OnInclude = config.OnInclude();
  setup.OnNeedUnit = config.OnNeedUnit();
  setup.OnResource = config.OnResource();
  setup.ScriptPaths = config.ScriptPaths();
  if (TzymCustomFileSystem* fs = config.CompileFileSystem())
    setup.FileSystem = fs->AllocateFileSystem();
  else if (RuntimeHooks().NewOSFileSystem)
    setup.FileSystem = RuntimeHooks().NewOSFileSystem();
  setup.SystemScope = program.SystemScope.get();
  setup.Localizer = config.Localizer();
  setup.MaxSourceSize = config.MaxSourceSize();
  setup.ForceTree = config.ForceTree();
  setup.CompileTimeoutMs = config.CompileTimeoutMilliseconds();
  setup.Cancel = config.CompileCancelFlag();
}

// Every unit a filter of the chain depends on must be listed.
void TZymScript::CheckFilterDependencies(TzymCompileMessageList& msgs) {
  for (TzymFilter* f = config_->Filter(); f; f = f->SubFilter()) {
    for (const UnicodeString& name : f->Dependencies())
      if (!config_->UnitList().FindByName(name.view()))
        msgs.AddErrorFmt(NullPos, kFilterDependency, {UnicodeString(f->Class().name), name});
  }
}

UnicodeString TZymScript::FilteredSource(const UnicodeString& source, TzymCompileMessageList& msgs) {
  TzymFilter* filter = config_->Filter();
  return filter ? filter->FilterText(source, msgs) : source;
}

Ref<IzymProgram> TZymScript::Compile(const UnicodeString& source) {
  std::lock_guard<TFixedCriticalSection> lock(*compileLock_);
  PrepareExtensionHooks();
  TzymConfiguration& config = *config_;

  const double start = Now();
  const TStackParameters limits = StackLimits(config);
  auto program = Ref<TzymMainProgram>::Adopt(new TzymMainProgram(config.SystemScope(), config.ResultType(), limits));
  TzymCompileMessageList& msgs = program->Msgs();
  SetMessageFilters(msgs, config);
  program->SetTimeoutMilliseconds(config.TimeoutMilliseconds());
  program->RuntimeFileSystem = config.RuntimeFileSystem();
  program->ResultTypeLink = LinkResultType(*program, config.ResultType(), config.RuntimeFileSystem());
  program->Formats = config.Formats();
  // Constants folded while compiling convert as the program's runs will.
  TConversionFormats formats(program->Formats);
  // Once the program exists, running out of memory is one of its messages:
  // where the reading stood when it happened there (the reader records
  // it), else at the start of the source.
  TSourceFile* mainModule = nullptr;
  TCompileStateGuard state(compiler_.get());
  try {
    for (const UnicodeString& name : config.Conditionals()) program->DefinedSymbols().Add(name);

    TzymCompileRequest setup;
    FillSetup(setup, *program);
    if (compiler_) compiler_->BeginCompile(setup);
    CheckFilterDependencies(msgs);

    ReadReporting(msgs, true, [&] {
      UnicodeString text = FilteredSource(source, msgs);
      mainModule = program->SourceFiles().Add(UnicodeString(kMainModuleName), text, skMainScript);
      if (!compiler_) {
        msgs.AddError(NullPos, UnicodeString(kNoCompiler), ekCompilerError);
        return;
      }
      compiler_->ReadMain(*mainModule);
    });
    if (!program->MainBlock) program->MainBlock = MakeRef<TNullExpr>(NullPos);
  } catch (const std::bad_alloc&) {
    msgs.AddError(mainModule ? TScriptPos(mainModule, 1, 1) : NullPos, UnicodeString(kOutOfMemory));
  }

  program->SetCompileStart(start);
  program->SetCompileElapsed(Now() - start);
  program->SetSourceLineCount(compiler_ ? compiler_->LinesRead() : 0);
  program->Compiler = nullptr;
  return program;
}

void TZymScript::CompileInto(IzymProgram* target, const UnicodeString& source) {
  ZYM_ASSERT(target, "zymComp");
  std::lock_guard<TFixedCriticalSection> lock(*compileLock_);
  PrepareExtensionHooks();
  TzymConfiguration& config = *config_;
  TzymMainProgram& program = *target->ProgramInstance();

  const double start = Now();
  TzymCompileMessageList& msgs = program.Msgs();
  SetMessageFilters(msgs, config);
  TConversionFormats formats(program.Formats);

  // Positions may point into replaced text here, so running out of memory
  // is reported without one.
  TCompileStateGuard state(compiler_.get());
  try {
    TzymCompileRequest setup;
    FillSetup(setup, program);
    if (compiler_) compiler_->BeginCompile(setup);
    CheckFilterDependencies(msgs);

    ReadReporting(msgs, false, [&] {
      UnicodeString text = FilteredSource(source, msgs);
      TSourceFile* mainModule = program.SourceFiles().Find(kMainModuleName);
      if (mainModule)
        mainModule->Code = text;
      else
        mainModule = program.SourceFiles().Add(UnicodeString(kMainModuleName), text, skMainScript);
      if (!compiler_) {
        msgs.AddError(NullPos, UnicodeString(kNoCompiler), ekCompilerError);
        return;
      }
      compiler_->ReadInto(*mainModule);
    });
    if (!program.MainBlock) program.MainBlock = MakeRef<TNullExpr>(NullPos);
  } catch (const std::bad_alloc&) {
    msgs.AddError(NullPos, UnicodeString(kOutOfMemory));
  }

  program.SetCompileStart(start);
  program.SetCompileElapsed(Now() - start);
  program.SetSourceLineCount(compiler_ ? compiler_->LinesRead() : 0);
  program.Compiler = nullptr;
}

}  // namespace zym
