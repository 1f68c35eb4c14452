// The compiler as the front door sees it. The front door creates the
// program, filters the source and turns what the reading raises into
// messages; the backend maps the request onto the compiler's setup and
// reads the source.
#include "zym/front/engine_compiler.h"

#include "zym/compiler/compiler.h"
#include "zym/compiler/file_system.h"
#include "zym/front/filter.h"
#include "zym/front/internal_unit.h"
#include "zym/front/system_unit.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"

namespace zym {

namespace {

TzymCompileOptions OptionsOf(const TCompilerOptions& o) {
  TzymCompileOptions out;
  out.Optimize = o.Has(coOptimize);
  out.SymbolDictionary = o.Has(coSymbolDictionary);
  out.ContextMap = o.Has(coContextMap);
  out.Assertions = o.Has(coAssertions);
  out.HintsDisabled = o.Has(coHintsDisabled);
  out.WarningsDisabled = o.Has(coWarningsDisabled);
  out.ExplicitUnitUses = o.Has(coExplicitUnitUses);
  out.VariablesAsVarOnly = o.Has(coVariablesAsVarOnly);
  out.AllowClosures = o.Has(coAllowClosures);
  return out;
}

class TzymCompilerBackend final : public IzymCompileBackend {
 public:
  void BeginCompile(TzymCompileRequest& request) override;
  void ReadMain(TSourceFile& mainModule) override;
  void ReadInto(TSourceFile& mainModule) override;
  int32_t LinesRead() const override { return compiler_.LinesRead; }
  void ClearCompileState() noexcept override;

 private:
  TzymCompiler compiler_;
  TzymCompileSetup setup_;
  Ref<TRefCountedObject> fileSystem_;
};

void TzymCompilerBackend::BeginCompile(TzymCompileRequest& request) {
  setup_ = TzymCompileSetup();
  setup_.Options = OptionsOf(request.Options);
  setup_.HintsLevel = request.Options.Has(coHintsDisabled) ? hlDisabled : request.HintsLevel;
  // The system table brings its operators; a table built elsewhere (a
  // host's own builder) has none, and then only the scopes' operators
  // exist.
  setup_.SystemTable = request.SystemScope;
  setup_.SystemOperators = SystemOperatorsOf(request.SystemScope);
  setup_.Units = request.Units;
  for (const Ref<IzymUnit>& unit : request.Units) {
    if (!IsExactly<TInternalUnit>(*unit)) continue;
    Ref<TInternalUnit> internal(static_cast<TInternalUnit*>(unit.get()));
    setup_.CompileAbs = [internal](Ref<TTypedExpr> argument) { return internal->CompileAbs(std::move(argument)); };
    break;
  }
  setup_.ScriptPaths = request.ScriptPaths;
  setup_.MaxSourceSize = request.MaxSourceSize;
  setup_.RegisterCode = !request.ForceTree;
  setup_.CompileTimeoutMs = request.CompileTimeoutMs;
  setup_.Cancel = request.Cancel;
  fileSystem_ = request.FileSystem;
  if (fileSystem_ && fileSystem_->Class().InheritsFrom(IzymFileSystem::StaticClass()))
    setup_.FileSystem = static_cast<IzymFileSystem*>(fileSystem_.get());
  if (request.OnInclude) {
    TIncludeEvent hook = request.OnInclude;
    setup_.OnInclude = [hook](const UnicodeString& name, UnicodeString& text) {
      text = UnicodeString();
      hook(name, text);
      return !text.IsEmpty();
    };
  }
  if (request.OnNeedUnit) setup_.OnNeedUnit = request.OnNeedUnit;
  if (request.OnResource) {
    TzymResourceEvent hook = request.OnResource;
    setup_.OnResource = [hook](TzymCompiler& compiler, const UnicodeString& name) { hook(&compiler, name); };
  }
  // The front door has filtered the main source already; the filter
  // switches run include files through the same filter, which records its
  // messages in the program's list.
  if (request.Filter && request.Msgs) {
    TzymFilter* filter = request.Filter;
    TzymCompileMessageList* msgs = request.Msgs;
    setup_.Filter = [filter, msgs](const UnicodeString& text) { return filter->FilterText(text, *msgs); };
  }
  compiler_.BeginRequest(*request.Program, setup_);
}

void TzymCompilerBackend::ReadMain(TSourceFile& mainModule) { compiler_.ReadMainSource(mainModule); }

void TzymCompilerBackend::ReadInto(TSourceFile& mainModule) { compiler_.ReadIntoSource(mainModule); }

void TzymCompilerBackend::ClearCompileState() noexcept {
  compiler_.EndCompile();
  setup_ = TzymCompileSetup();
  fileSystem_.reset();
}

}  // namespace

std::unique_ptr<IzymCompileBackend> NewEngineCompiler() { return std::make_unique<TzymCompilerBackend>(); }

}  // namespace zym
