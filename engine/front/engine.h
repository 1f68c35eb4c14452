// TZymScript: the object a host creates to use the engine. It owns the
// compiler, the configuration, the (always empty) language extensions and
// the compile lock, keeps the ordered list of units every compiled script
// sees, and is itself the unit "Default", which declares the routines of
// the configured result type ("Print" and "PrintLn" by default).
//
// Compile and CompileInto take the compile lock for the whole compilation:
// one compilation at a time per engine. The configuration must not be
// changed while one runs. Programs hold no reference to the engine.
#pragma once

#include <memory>

#include "zym/exec/program.h"
#include "zym/front/compile_backend.h"
#include "zym/front/configuration.h"
#include "zym/front/empty_unit.h"
#include "zym/front/language_extension.h"
#include "zym/util/critical_section.h"

namespace zym {

class TZymScript : public TzymEmptyUnit {
  ZYM_CLASS(TZymScript, TzymEmptyUnit)
 public:
  static constexpr char16_t kDefaultUnitName[] = u"Default";
  static constexpr char16_t kVersion[] = u"2.3";
  // Recorded when no compiler is installed (see FrontHooks).
  static constexpr char16_t kNoCompiler[] = u"No compiler is available";
  static constexpr char16_t kOutOfMemory[] = u"Out of memory";
  static constexpr char16_t kFilterDependency[] =
      u"The filter \"%s\" depends on unit \"%s\" that is not available.";

  explicit TZymScript(TzymComponent* owner = nullptr);

  TzymConfiguration& Config() noexcept { return *config_; }
  const TzymConfiguration& Config() const noexcept { return *config_; }
  // Copies `config` into the owned configuration (Assign).
  void SetConfig(const TzymConfiguration& config) { config_->Assign(config); }

  // The events live in the configuration.
  const TIncludeEvent& OnInclude() const noexcept { return config_->OnInclude(); }
  void SetOnInclude(TIncludeEvent e) { config_->SetOnInclude(std::move(e)); }
  const TzymOnNeedUnitEvent& OnNeedUnit() const noexcept { return config_->OnNeedUnit(); }
  void SetOnNeedUnit(TzymOnNeedUnitEvent e) { config_->SetOnNeedUnit(std::move(e)); }
  const TzymResourceEvent& OnResource() const noexcept { return config_->OnResource(); }
  void SetOnResource(TzymResourceEvent e) { config_->SetOnResource(std::move(e)); }

  UnicodeString Version() const { return UnicodeString(kVersion); }
  void SetVersion(const UnicodeString&) noexcept {}

  // Always answers a program; faults of the source end up in its message
  // list. Raises only for a broken configuration (a StackChunkSize of 0 or
  // less fails the assertion of zymCompiler) or what the system table's
  // builder raises.
  virtual Ref<IzymProgram> Compile(const UnicodeString& source);
  // Compiles `source` into `program` (which keeps its symbols): the text
  // replaces the program's main source; messages go to its list.
  virtual void CompileInto(IzymProgram* program, const UnicodeString& source);

  // Lists `unit` once, at the end; a null unit is only removed.
  void AttachUnit(IzymUnit* unit);
  // Removes `unit` from the list; answers whether it was listed.
  bool DetachUnit(IzymUnit* unit);

  // None while no compiler is installed.
  IzymCompileBackend* Compiler() const noexcept { return compiler_.get(); }
  TzymLanguageExtensionAggregator& Extensions() noexcept { return *extensions_; }
  TFixedCriticalSection& CompileLock() noexcept { return *compileLock_; }

 protected:
  ~TZymScript() override;

  // Declares the result type's output routines.
  void FillUnitTable(TUnitSymbolTable& table) override;
  // A listed unit that is destroyed leaves the unit list.
  void Notification(TzymComponent* component, TzymOperation operation) noexcept override;

 private:
  // The configuration's part of a compilation (both entries).
  void PrepareExtensionHooks();
  void FillSetup(TzymCompileRequest& setup, TzymMainProgram& program);
  void CheckFilterDependencies(TzymCompileMessageList& msgs);
  UnicodeString FilteredSource(const UnicodeString& source, TzymCompileMessageList& msgs);

  std::unique_ptr<IzymCompileBackend> compiler_;
  std::unique_ptr<TzymConfiguration> config_;
  std::unique_ptr<TzymLanguageExtensionAggregator> extensions_;
  std::unique_ptr<TFixedCriticalSection> compileLock_;
};

}  // namespace zym
