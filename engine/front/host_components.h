// The components a configuration refers to for file access and for
// translating texts at run time. Hosts derive from them.
#pragma once

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/component.h"

namespace zym {

// Hands out file systems: one per compilation (compile-time file access)
// or one per run (the run's file access). The object answered is the file
// system; its interface belongs to the layer that reads files.
class TzymCustomFileSystem : public TzymComponent, public TzymRuntimeFileSystemSource {
  ZYM_CLASS(TzymCustomFileSystem, TzymComponent)
 public:
  explicit TzymCustomFileSystem(TzymComponent* owner = nullptr) : TzymComponent(owner) {}
};

// Gives compiled programs the localizer their runs start with.
class TzymLocalizerComponent : public TzymComponent {
  ZYM_CLASS(TzymLocalizerComponent, TzymComponent)
 public:
  explicit TzymLocalizerComponent(TzymComponent* owner = nullptr) : TzymComponent(owner) {}
  virtual Ref<IzymLocalizer> GetLocalizer() = 0;
};

}  // namespace zym
