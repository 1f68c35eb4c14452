/*
 * Keeps the settings of an engine, and above all the pointers to components it does not own. The
 * reference setters all go through SetReference, which stores the pointer and keeps the listener
 * linked to what the slots hold. When such a component is destroyed, the listener passes it to
 * ComponentRemoved, which resets the slots. The system table is built on demand and reused until
 * DropSystemScope.
 */
#include "zym/front/configuration.h"

#include <limits>

#include "zym/front/compile_backend.h"
#include "zym/front/filter.h"
#include "zym/front/host_components.h"
#include "zym/front/internal_unit.h"
#include "zym/front/system_unit.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

TzymConfiguration::TzymConfiguration(TZymScript* engine) : engine_(engine) { unitList_.Add(&InternalUnit()); }

TzymConfiguration::~TzymConfiguration() = default;

void TzymConfiguration::Assign(const TzymConfiguration& source) {
  if (&source == this) return;
  compilerOptions_ = source.compilerOptions_;
  maxDataSize_ = source.maxDataSize_;
  scriptPaths_ = source.scriptPaths_;
  timeoutMs_ = source.timeoutMs_;
  // The file systems go through their setters, as a plain copy would leave this configuration's
  // listener unlinked; a null in the source clears the slot here.
  SetCompileFileSystem(source.compileFileSystem_);
  SetRuntimeFileSystem(source.runtimeFileSystem_);
}

void TzymConfiguration::SetTimeOut(int32_t seconds) noexcept {
  // Multiplied in 64 bits so that the product cannot overflow: 3000000 seconds give 3000000000 ms,
  // which is stored as 2147483647.
  const int64_t ms = int64_t(seconds) * 1000;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  timeoutMs_ = int32_t(ms < lo ? lo : ms > hi ? hi : ms);
}

// ---------------------------------------------------------------- references

bool TzymConfiguration::Refers(const TzymComponent* c) const noexcept {
  return c == filter_ || c == resultType_ || c == compileFileSystem_ || c == runtimeFileSystem_ || c == localizer_;
}

template <class T>
void TzymConfiguration::SetReference(T*& slot, T* value) {
  T* old = slot;
  if (old == value) return;
  // Stored before Refers is asked, so that Refers sees only the remaining uses. With one component
  // as both file systems, replacing the first keeps the link for the second; replacing that one
  // too cuts it.
  slot = value;
  // The default result type is a member and lives as long as the configuration, so it is never
  // linked.
  const TzymComponent* own = &defaultResultType_;
  TzymComponent* oldComponent = old;
  TzymComponent* newComponent = value;
  if (oldComponent && oldComponent != own && !Refers(oldComponent)) listener_.RemoveFreeNotification(oldComponent);
  if (newComponent && newComponent != own) listener_.FreeNotification(newComponent);
}

void TzymConfiguration::SetFilter(TzymFilter* filter) { SetReference(filter_, filter); }

void TzymConfiguration::SetResultType(TzymResultTypeComponent* type) {
  SetReference(resultType_, type ? type : &defaultResultType_);
}

void TzymConfiguration::SetCompileFileSystem(TzymCustomFileSystem* fs) { SetReference(compileFileSystem_, fs); }

void TzymConfiguration::SetRuntimeFileSystem(TzymCustomFileSystem* fs) { SetReference(runtimeFileSystem_, fs); }

void TzymConfiguration::SetLocalizer(TzymLocalizerComponent* localizer) { SetReference(localizer_, localizer); }

// The component is already unlinked; only the slots are cleared.
void TzymConfiguration::ComponentRemoved(TzymComponent* c) noexcept {
  // Separate tests, not a chain, because one component may fill several slots.
  if (c == filter_) filter_ = nullptr;
  if (c == resultType_) resultType_ = &defaultResultType_;
  if (c == compileFileSystem_) compileFileSystem_ = nullptr;
  if (c == runtimeFileSystem_) runtimeFileSystem_ = nullptr;
  if (c == localizer_) localizer_ = nullptr;
}

void TzymConfiguration::TReferenceListener::Notification(TzymComponent* component,
                                                          TzymOperation operation) noexcept {
  TzymComponent::Notification(component, operation);
  if (operation == opRemove) config_.ComponentRemoved(component);
}

// ---------------------------------------------------------------- system table

TSystemSymbolTable* TzymConfiguration::SystemScope() {
  // A host (or a test) may install its own builder; the engine's system
  // unit is the default.
  if (!systemScope_)
    systemScope_ = FrontHooks().BuildSystemTable ? FrontHooks().BuildSystemTable(*this)
                                                 : Ref<TSystemSymbolTable>(BuildSystemTable());
  // The pointer is borrowed from the cache. If the builder raises or yields none, the cache stays
  // empty and the next call tries again.
  return systemScope_.get();
}

void TzymConfiguration::DropSystemScope() noexcept { systemScope_.reset(); }

}  // namespace zym
