// What one compilation reads from the engine's configuration.
//
// This is the seam between the engine's front door and the compiler: the
// front door fills a TzymCompileSetup from its configuration for every
// compile and hands it to TzymCompiler::Compile; the compiler never reads the
// configuration object itself. Every pointer is borrowed for the duration of
// the compile; the owner (the configuration) outlives it.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "zym/compiler/unit.h"
#include "zym/exec/execution.h"
#include "zym/exec/stack.h"
#include "zym/lexer/messages.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TSystemSymbolTable;
class TTypedExpr;
class TOperators;
class TzymResultType;
class TzymCompiler;
class IzymLocalizer;
class IzymFileSystem;

// The compiler options, one flag each (the configuration's option set
// mapped flag by flag).
struct TzymCompileOptions {
  bool Optimize = true;            // fold constant sub-trees while no error was recorded
  bool SymbolDictionary = false;   // record declarations and uses
  bool ContextMap = false;         // record the source context map
  bool Assertions = true;          // compile assert calls
  bool HintsDisabled = false;      // no hints at all
  bool WarningsDisabled = false;   // no warnings at all
  bool ExplicitUnitUses = false;   // only implicitly used units enter without a uses clause
  bool VariablesAsVarOnly = false; // only plain variables may be passed to var parameters
  bool AllowClosures = false;      // nested routines may be taken as values
};

struct TzymCompileSetup {
  TzymCompileOptions Options;
  // Level of the hints kept; hlDisabled keeps none.
  TzymHintsLevel HintsLevel = hlNormal;

  // The system unit's table the program is built on; its base types are
  // the program's base types.
  TSystemSymbolTable* SystemTable = nullptr;
  // The engine's operators (the system table's), asked after the
  // operators the script's scopes declare.
  TOperators* SystemOperators = nullptr;
  // Makes each run's result object (the configuration's).
  TzymResultType* ResultType = nullptr;
  // Stack limits of the program's executions.
  TStackParameters StackParameters;

  // The units every program may see, in the configuration's order.
  std::vector<Ref<IzymUnit>> Units;

  // The localizer every run of the program starts with; none leaves runs
  // without one.
  Ref<IzymLocalizer> Localizer;

  // Applied to the main source before Compile and CompileInto read it (the
  // front door filters its own), and to the include files of the filter
  // switches; none keeps the text.
  std::function<UnicodeString(const UnicodeString&)> Filter;

  // Where include files and unit sources are found, for the readers of
  // include directives and uses clauses: the host's hooks first, then the
  // script paths through the file system (none: the operating system's).
  IzymFileSystem* FileSystem = nullptr;
  std::vector<UnicodeString> ScriptPaths;
  // Characters of one source (main, include or unit); 0 or less: no limit.
  int32_t MaxSourceSize = 0;
  // Routine bodies are lowered to register code (with Optimize).
  bool RegisterCode = true;
  // Milliseconds the compilation may take; 0 or less: no limit.
  int32_t CompileTimeoutMs = 0;
  // Set by another thread to stop the compilation; none: it runs to its end.
  const std::atomic<bool>* Cancel = nullptr;
  // Gives the text of an include file; false when the host has none.
  std::function<bool(const UnicodeString& name, UnicodeString& text)> OnInclude;
  // Gives a unit, or the source text of one (in `text`), for a name the
  // unit list lacks.
  std::function<Ref<IzymUnit>(const UnicodeString& name, UnicodeString& text)> OnNeedUnit;
  // Called for each resource directive with the resource's name.
  std::function<void(TzymCompiler& compiler, const UnicodeString& name)> OnResource;
  // Compiles Abs of an argument no built-in node takes (the internal
  // unit's handlers); none when nothing takes it.
  std::function<Ref<TTypedExpr>(Ref<TTypedExpr> argument)> CompileAbs;
};

}  // namespace zym
