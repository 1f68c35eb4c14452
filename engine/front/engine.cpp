#include "zym/front/engine.h"

#include "zym/exec/call_exprs.h"
#include "zym/exec/script_obj.h"
#include "zym/front/internal_unit.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

TZymScript::TZymScript(TzymComponent* owner)
    : TzymEmptyUnit(owner),
      compiler_(FrontHooks().NewCompiler ? FrontHooks().NewCompiler() : nullptr),
      config_(std::make_unique<TzymConfiguration>(this)),
      extensions_(std::make_unique<TzymLanguageExtensionAggregator>()),
      compileLock_(std::make_unique<TFixedCriticalSection>()) {
  // The built-in libraries are in the registry and the runtime services
  // installed before anything compiles or runs.
  EnsureInternalRegistrations();
  InstallObjectRuntime();
  InstallCallRuntime();
  SetUnitName(UnicodeString(kDefaultUnitName));
  config_->UnitList().Add(this);
}

// The components linked to the engine were told in Destroying, before this
// runs; the configuration then cuts its own links.
TZymScript::~TZymScript() {
  compiler_.reset();
  config_.reset();
  extensions_.reset();
  compileLock_.reset();
}

void TZymScript::FillUnitTable(TUnitSymbolTable& table) { config_->ResultType()->DeclareOutputRoutines(table); }

void TZymScript::AttachUnit(IzymUnit* unit) {
  TIzymUnitList& units = config_->UnitList();
  units.Remove(unit);
  if (!unit) return;
  units.Add(unit);
  // Linked so that a destroyed unit leaves the list. The link stays after
  // DetachUnit: a unit that still names this engine must learn of its end.
  if (TzymComponent* c = unit->UnitComponent(); c && c != this) FreeNotification(c);
}

bool TZymScript::DetachUnit(IzymUnit* unit) { return unit && config_->UnitList().Remove(unit); }

void TZymScript::Notification(TzymComponent* component, TzymOperation operation) noexcept {
  TzymEmptyUnit::Notification(component, operation);
  if (operation != opRemove || !config_) return;
  if (IzymUnit* unit = component->ComponentUnit()) config_->UnitList().Remove(unit);
}

}  // namespace zym
