// Where the compiler and the system unit plug into the engine's front
// door.
//
// The front door (TZymScript::Compile and CompileInto) does everything a
// compilation takes from the configuration: it creates the main program
// with its limits, filters the source, registers it as "*MainModule*",
// turns exceptions into messages and records the compile time. What is
// left is reading the source, which is the compiler's part: the backend
// below. A compilation calls, in this order and under the engine's compile
// lock: BeginCompile, one of ReadMain / ReadInto (which may raise),
// LinesRead, and always ClearCompileState.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "zym/front/compiler_options.h"
#include "zym/front/configuration.h"
#include "zym/lexer/messages.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymMainProgram;
class TSourceFile;
class TSystemSymbolTable;
class TzymFilter;
class TzymLocalizerComponent;

// What the compiler takes over from the configuration for one compilation.
struct TzymCompileRequest {
  TzymMainProgram* Program = nullptr;     // the program being compiled
  TzymCompileMessageList* Msgs = nullptr;  // its message list, filters set
  TCompilerOptions Options;
  TzymHintsLevel HintsLevel = hlStrict;
  TzymFilter* Filter = nullptr;
  // The compiler's own copy of the unit list: later changes of the
  // configuration's list don't disturb it, and it keeps the units alive.
  std::vector<Ref<IzymUnit>> Units;
  TIncludeEvent OnInclude;
  TzymOnNeedUnitEvent OnNeedUnit;
  TzymResourceEvent OnResource;
  std::vector<UnicodeString> ScriptPaths;
  // The compile-time file system: the configured component's, else the
  // operating-system one (none while no such hook is installed).
  Ref<TRefCountedObject> FileSystem;
  TSystemSymbolTable* SystemScope = nullptr;
  TzymLocalizerComponent* Localizer = nullptr;
  int32_t MaxSourceSize = 0;  // characters of one source; 0 or less: no limit
  bool ForceTree = false;     // no register code: every body runs on the tree
  int32_t CompileTimeoutMs = 0;  // 0 or less: no limit
  const std::atomic<bool>* Cancel = nullptr;  // set by another thread: stop the compile
};

// The engine's compiler, seen from the front door.
class IzymCompileBackend {
 public:
  virtual ~IzymCompileBackend() = default;
  // Takes over the per-compile state.
  virtual void BeginCompile(TzymCompileRequest& setup) = 0;
  // Reads `mainModule` (already registered in the program's source list)
  // into the program; sets the program's MainBlock, or leaves it none.
  virtual void ReadMain(TSourceFile& mainModule) = 0;
  // Reads further source into an existing program; its text replaced the
  // code of the program's "*MainModule*".
  virtual void ReadInto(TSourceFile& mainModule) = 0;
  // Source lines read by this compilation.
  virtual int32_t LinesRead() const = 0;
  // Drops the per-compile state, also after a failed compilation.
  virtual void ClearCompileState() noexcept = 0;
};

// Services installed once per process, before the first engine is made.
struct TzymFrontHooks {
  // The compiler each engine creates in its constructor.
  std::unique_ptr<IzymCompileBackend> (*NewCompiler)() = nullptr;
  // Builds the system table of a configuration.
  Ref<TSystemSymbolTable> (*BuildSystemTable)(TzymConfiguration& config) = nullptr;
};
TzymFrontHooks& FrontHooks() noexcept;

}  // namespace zym
