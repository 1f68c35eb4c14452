// TzymConfiguration: every setting of an engine, in one object. The engine
// owns one; a host may make standalone ones and copy them in (Assign).
//
// The reference properties (Filter, ResultType, CompileFileSystem,
// RuntimeFileSystem, Localizer) point at components the configuration does
// not own. It is linked to each of them, so a component that is destroyed
// while referenced is cleared from every property that holds it; ResultType
// then falls back to the configuration's own default result type.
//
// Not locked: it must not be changed while a compilation runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zym/front/compiler_options.h"
#include "zym/front/component.h"
#include "zym/front/language_extension.h"
#include "zym/front/result_types.h"
#include "zym/front/unit_list.h"
#include "zym/lexer/messages.h"
#include "zym/util/formatsettings.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TZymScript;
class TzymFilter;
class TzymCustomFileSystem;
class TzymLocalizerComponent;
class TSystemSymbolTable;
class TzymCompiler;

// Supplies the text of an include file.
using TIncludeEvent = std::function<void(const UnicodeString& scriptName, UnicodeString& scriptSource)>;
// Supplies a unit the script uses and no listed unit provides: either the
// unit, or (answering none) its source text in `unitSource`.
using TzymOnNeedUnitEvent = std::function<Ref<IzymUnit>(const UnicodeString& unitName, UnicodeString& unitSource)>;
// Told of each resource the script names.
using TzymResourceEvent = std::function<void(TzymCompiler* compiler, const UnicodeString& resourceName)>;

class TzymConfiguration {
 public:
  static constexpr int32_t kDefaultMaxRecursionDepth = 1024;
  static constexpr int32_t kDefaultMaxExceptionDepth = 10;
  static constexpr int32_t kDefaultStackChunkSize = 4096;
  // Characters of one source: generous for any script a person writes,
  // small enough that a runaway input (a device, a generated file) stops
  // with a message before it takes the machine's memory.
  static constexpr int32_t kDefaultMaxSourceSize = 64 * 1024 * 1024;

  // `engine` is the engine that owns the configuration, or none for a
  // standalone one. The unit list starts with the internal unit.
  explicit TzymConfiguration(TZymScript* engine = nullptr);
  TzymConfiguration(const TzymConfiguration&) = delete;
  TzymConfiguration& operator=(const TzymConfiguration&) = delete;
  ~TzymConfiguration();

  // Copies CompilerOptions, MaxDataSize, the ScriptPaths, TimeoutMilliseconds
  // and the two file systems (linking them); everything else keeps its value.
  void Assign(const TzymConfiguration& source);

  TZymScript* Engine() const noexcept { return engine_; }

  // ---- reference properties
  TzymFilter* Filter() const noexcept { return filter_; }
  void SetFilter(TzymFilter* filter);
  // Never null: the own default result type when no other is set.
  TzymResultTypeComponent* ResultType() const noexcept { return resultType_; }
  // Null points it back to the own default result type.
  void SetResultType(TzymResultTypeComponent* type);
  TzymDefaultResultType& DefaultResultType() noexcept { return defaultResultType_; }
  TzymCustomFileSystem* CompileFileSystem() const noexcept { return compileFileSystem_; }
  void SetCompileFileSystem(TzymCustomFileSystem* fs);
  TzymCustomFileSystem* RuntimeFileSystem() const noexcept { return runtimeFileSystem_; }
  void SetRuntimeFileSystem(TzymCustomFileSystem* fs);
  TzymLocalizerComponent* Localizer() const noexcept { return localizer_; }
  void SetLocalizer(TzymLocalizerComponent* localizer);

  // ---- values
  TCompilerOptions CompilerOptions() const noexcept { return compilerOptions_; }
  void SetCompilerOptions(TCompilerOptions options) noexcept { compilerOptions_ = options; }
  TzymHintsLevel HintsLevel() const noexcept { return hintsLevel_; }
  void SetHintsLevel(TzymHintsLevel level) noexcept { hintsLevel_ = level; }
  // Bytes; 0 or less means no limit.
  int32_t MaxDataSize() const noexcept { return maxDataSize_; }
  void SetMaxDataSize(int32_t bytes) noexcept { maxDataSize_ = bytes; }
  int32_t MaxRecursionDepth() const noexcept { return maxRecursionDepth_; }
  void SetMaxRecursionDepth(int32_t depth) noexcept { maxRecursionDepth_ = depth; }
  int32_t MaxExceptionDepth() const noexcept { return maxExceptionDepth_; }
  void SetMaxExceptionDepth(int32_t depth) noexcept { maxExceptionDepth_ = depth; }
  // Bytes of native stack that the script's calls, and the compiler's
  // reading of nested source, may take on the thread that runs them; 0 or
  // less means the thread's whole stack less a margin. A host whose threads
  // run other code below the engine's calls sets a smaller budget.
  int64_t NativeStackBudget() const noexcept { return nativeStackBudget_; }
  void SetNativeStackBudget(int64_t bytes) noexcept { nativeStackBudget_ = bytes > 0 ? bytes : 0; }
  // 0 or less means no time-out.
  int32_t TimeoutMilliseconds() const noexcept { return timeoutMs_; }
  void SetTimeoutMilliseconds(int32_t ms) noexcept { timeoutMs_ = ms; }
  // Write-only, in seconds; values beyond the Integer range of milliseconds
  // are clamped to it.
  void SetTimeOut(int32_t seconds) noexcept;
  // Characters (UTF-16 code units) of one source: the main source, an
  // include file or a unit's source; a longer one is a compile error at
  // its place. 0 or less means no limit.
  int32_t MaxSourceSize() const noexcept { return maxSourceSize_; }
  void SetMaxSourceSize(int32_t chars) noexcept { maxSourceSize_ = chars; }
  // Routine bodies run on the expression tree only, never as register code
  // (for comparing the two, and for hosts that want the reference form).
  bool ForceTree() const noexcept { return forceTree_; }
  void SetForceTree(bool on) noexcept { forceTree_ = on; }
  // Milliseconds a compilation may take; past them it stops with a
  // compile error where the reading stands. 0 or less means no limit.
  int32_t CompileTimeoutMilliseconds() const noexcept { return compileTimeoutMs_; }
  void SetCompileTimeoutMilliseconds(int32_t ms) noexcept { compileTimeoutMs_ = ms; }
  // A flag another thread may set to stop the running compilation, which
  // then ends with a compile error where the reading stands; none by
  // default. The flag must outlive the compilations; Assign does not copy it.
  const std::atomic<bool>* CompileCancelFlag() const noexcept { return compileCancel_; }
  void SetCompileCancelFlag(const std::atomic<bool>* flag) noexcept { compileCancel_ = flag; }
  // Cells; must be above 0 when a compilation starts.
  int32_t StackChunkSize() const noexcept { return stackChunkSize_; }
  void SetStackChunkSize(int32_t cells) noexcept { stackChunkSize_ = cells; }

  // ---- lists (the setters copy)
  std::vector<UnicodeString>& Conditionals() noexcept { return conditionals_; }
  const std::vector<UnicodeString>& Conditionals() const noexcept { return conditionals_; }
  void SetConditionals(const std::vector<UnicodeString>& list) { conditionals_ = list; }
  std::vector<UnicodeString>& ScriptPaths() noexcept { return scriptPaths_; }
  const std::vector<UnicodeString>& ScriptPaths() const noexcept { return scriptPaths_; }
  void SetScriptPaths(const std::vector<UnicodeString>& list) { scriptPaths_ = list; }

  // ---- events
  const TIncludeEvent& OnInclude() const noexcept { return onInclude_; }
  void SetOnInclude(TIncludeEvent e) { onInclude_ = std::move(e); }
  const TzymOnNeedUnitEvent& OnNeedUnit() const noexcept { return onNeedUnit_; }
  void SetOnNeedUnit(TzymOnNeedUnitEvent e) { onNeedUnit_ = std::move(e); }
  const TzymResourceEvent& OnResource() const noexcept { return onResource_; }
  void SetOnResource(TzymResourceEvent e) { onResource_ = std::move(e); }

  // The regional settings of this engine's conversions: one place a host
  // changes them. Every compilation hands its program a copy.
  FormatSettings& Formats() noexcept { return formats_; }
  const FormatSettings& Formats() const noexcept { return formats_; }

  // ---- unpublished state
  TIzymUnitList& UnitList() noexcept { return unitList_; }
  const TIzymUnitList& UnitList() const noexcept { return unitList_; }
  // The system table, built on first need (none while no builder is
  // installed, see FrontHooks); may raise what the builder raises.
  TSystemSymbolTable* SystemScope();
  bool HasSystemScope() const noexcept { return bool(systemScope_); }
  // Forgets the cached system table; the next SystemScope builds anew.
  void DropSystemScope() noexcept;
  // Filled by each compilation from the engine's language extensions.
  TzymExtensionHooks ExtensionHooks;

 private:
  // Clears every reference to a component being destroyed.
  class TReferenceListener final : public TzymComponent {
   public:
    explicit TReferenceListener(TzymConfiguration& config) : config_(config) {}

   protected:
    void Notification(TzymComponent* component, TzymOperation operation) noexcept override;

   private:
    TzymConfiguration& config_;
  };

  // Stores `value` into `slot` and moves the link from the old component
  // to the new one; the old one stays linked while another property still
  // refers to it.
  template <class T>
  void SetReference(T*& slot, T* value);
  bool Refers(const TzymComponent* c) const noexcept;
  void ComponentRemoved(TzymComponent* c) noexcept;

  TZymScript* engine_;
  TReferenceListener listener_{*this};
  TzymDefaultResultType defaultResultType_;
  TzymFilter* filter_ = nullptr;
  TzymResultTypeComponent* resultType_ = &defaultResultType_;
  TzymCustomFileSystem* compileFileSystem_ = nullptr;
  TzymCustomFileSystem* runtimeFileSystem_ = nullptr;
  TzymLocalizerComponent* localizer_ = nullptr;
  TCompilerOptions compilerOptions_ = kDefaultCompilerOptions;
  TzymHintsLevel hintsLevel_ = hlStrict;
  int32_t maxDataSize_ = 0;
  int32_t maxRecursionDepth_ = kDefaultMaxRecursionDepth;
  int32_t maxExceptionDepth_ = kDefaultMaxExceptionDepth;
  int64_t nativeStackBudget_ = 0;
  int32_t timeoutMs_ = 0;
  int32_t stackChunkSize_ = kDefaultStackChunkSize;
  int32_t maxSourceSize_ = kDefaultMaxSourceSize;
  bool forceTree_ = false;
  int32_t compileTimeoutMs_ = 0;
  const std::atomic<bool>* compileCancel_ = nullptr;
  std::vector<UnicodeString> conditionals_;
  std::vector<UnicodeString> scriptPaths_;
  TIncludeEvent onInclude_;
  TzymOnNeedUnitEvent onNeedUnit_;
  TzymResourceEvent onResource_;
  FormatSettings formats_ = DefaultFormatSettings();
  TIzymUnitList unitList_;
  Ref<TSystemSymbolTable> systemScope_;
};

}  // namespace zym
