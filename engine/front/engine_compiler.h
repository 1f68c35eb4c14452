// The engine's compiler behind the front door: IzymCompileBackend over
// TzymCompiler.
#pragma once

#include <memory>

#include "zym/front/compile_backend.h"

namespace zym {

// A new compiler for an engine. The front door's hooks answer it unless a
// host installs another backend.
std::unique_ptr<IzymCompileBackend> NewEngineCompiler();

}  // namespace zym
