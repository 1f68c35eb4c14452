// Compiled programs: the main program and the body of each routine. A
// program owns its symbol tables and expression trees; executions run it.
//
// Class tree: TzymProgram (what a main program and a routine body share)
// has the subclasses TzymProcedure and, through the host interface
// IzymProgram, TzymMainProgram. A host only ever sees IzymProgram.
//
// Ownership: the main program owns its compile messages, its tables, its
// trees, its shared constants, its source files and its unit main symbols.
// A routine body is owned by its routine symbol (through the executable
// that runs it) and shares the main program's messages and unit list.
// Executions hold a counted reference to their main program; the program
// keeps only a raw list of its live executions.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "zym/exec/constants.h"
#include "zym/exec/expr_base.h"
#include "zym/exec/stack.h"
#include "zym/lexer/messages.h"
#include "zym/lexer/script_pos.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol.h"
#include "zym/util/critical_section.h"
#include "zym/util/formatsettings.h"
#include "zym/util/refcount.h"
#include "zym/util/textcompare.h"
#include "zym/util/ustring.h"

namespace zym {

class TTypeSymbol;
class TNilSymbol;
class TResourceStringSymbol;
class TBlockExprBase;
class TSymbolTable;
class TProgramSymbolTable;
class TSystemSymbolTable;
class TUnitMainSymbol;
class TMethodSymbol;
class TzymMainProgram;
class TzymProgramExecution;
class IzymProgramExecution;
class IzymEnvironment;
class IzymLocalizer;
class TzymCompiler;
class TzymSymbolDictionary;
class TzymSourceContextMap;
class TzymSymbolAttributes;
class TSourceConditions;
class TzymExecution;
class TRegCode;

// ---------------------------------------------------------------- result objects

class TzymResultType;

// What a run writes (the text of Print and PrintLn, for the default result
// type). Each BeginProgram gets a fresh one from the program's result type.
class TzymResult : public TRefCountedObject {
  ZYM_CLASS(TzymResult, TRefCountedObject)
 public:
  explicit TzymResult(TzymResultType* type) noexcept : type_(type) {}
  TzymResultType* ResultType() const noexcept { return type_; }

  virtual void AddString(const UnicodeString& text) = 0;
  virtual UnicodeString ToString() const = 0;

 private:
  TzymResultType* type_;  // the configuration's; outlives every result
};

// Makes each execution's result object and declares the routines that
// write to it. Owned by the configuration.
class TzymResultType {
 public:
  virtual ~TzymResultType() = default;
  virtual void DeclareOutputRoutines(TSymbolTable& table);
  virtual Ref<TzymResult> NewOutput() = 0;
};

// The configuration's run-time file system component: hands each run its
// file system.
class TzymRuntimeFileSystemSource {
 public:
  virtual ~TzymRuntimeFileSystemSource() = default;
  virtual Ref<TRefCountedObject> AllocateFileSystem() = 0;
};

// ---------------------------------------------------------------- unit main symbols

// The unit main symbols of one program, in the order the units were added.
class TUnitMainSymbolList {
 public:
  TUnitMainSymbolList() = default;
  TUnitMainSymbolList(const TUnitMainSymbolList&) = delete;
  TUnitMainSymbolList& operator=(const TUnitMainSymbolList&) = delete;
  ~TUnitMainSymbolList();

  void Add(TUnitMainSymbol* unit);
  // The unit of that name (case-insensitive), or null.
  TUnitMainSymbol* Find(std::u16string_view name) const;
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  TUnitMainSymbol* Items(int32_t i) const { return items_.at(size_t(i)).get(); }

 private:
  std::vector<Ref<TUnitMainSymbol>> items_;
};

// ---------------------------------------------------------------- resource strings

// The resource strings a program declares, in declaration order. The
// program holds a reference to each.
class TResourceStringSymbolList {
 public:
  TResourceStringSymbolList() = default;
  TResourceStringSymbolList(const TResourceStringSymbolList&) = delete;
  TResourceStringSymbolList& operator=(const TResourceStringSymbolList&) = delete;
  ~TResourceStringSymbolList();

  void Add(TResourceStringSymbol* rs);
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  TResourceStringSymbol* Items(int32_t i) const { return items_.at(size_t(i)).get(); }
  // The index of `rs`, or -1.
  int32_t IndexOf(const TResourceStringSymbol* rs) const noexcept;

 private:
  std::vector<Ref<TResourceStringSymbol>> items_;
};

// ---------------------------------------------------------------- programs

class TzymProgram : public TRefCountedObject {
  ZYM_CLASS(TzymProgram, TRefCountedObject)
 public:
  // A bare program with an empty init block and no tables; the main
  // program and routine bodies fill in the rest.
  TzymProgram();

  // Full name of the routine whose body this program is; empty for the
  // main program.
  virtual UnicodeString RoutineFullName() const { return {}; }
  // Reserves cells in the program's own frame; answers the first offset.
  virtual int32_t ReserveFrameCells(int32_t size);
  // Reserves cells of the root's global data; answers the first index.
  int32_t ReserveGlobalCells(int32_t size);
  // The first routine up the parent chain (this one included) that is a
  // method; null when the walk reaches the main program.
  TMethodSymbol* EnclosingMethod() const;

  // Nested scopes: the table becomes CurrentTable until the matching
  // LeaveSubTable. The program keeps every stacked table until it dies.
  void EnterSubTable(TSymbolTable* table);
  void LeaveSubTable();

  int32_t CellCount() const noexcept { return CellAllocator.NextOffset; }
  int16_t NestingLevel() const noexcept { return CellAllocator.NestLevel; }

  // Declared first so that the trees below die before the tables that own
  // their types.
  Ref<TProgramSymbolTable> BaseTable;
  TSymbolTable* CurrentTable = nullptr;
  Ref<TProgramExpr> MainBlock;
  Ref<TBlockInitExpr> InitBlock;
  TStackAllocator CellAllocator;
  // Level-0 data; used on the root only.
  TStackAllocator GlobalCellAllocator;
  TzymCompileMessageList* CompileMsgs = nullptr;  // the root's
  TUnitMainSymbolList* UnitMains = nullptr;       // the root's
  TzymProgram* Parent = nullptr;  // the enclosing program
  TzymProgram* Root = this;       // the main program

  // Base types of the system unit, cached when the program is created.
  TTypeSymbol* TypBoolean = nullptr;
  TTypeSymbol* TypFloat = nullptr;
  TTypeSymbol* TypInteger = nullptr;
  TTypeSymbol* TypString = nullptr;
  TTypeSymbol* TypVariant = nullptr;
  TTypeSymbol* TypNil = nullptr;
  TTypeSymbol* TypObject = nullptr;
  TTypeSymbol* TypTObject = nullptr;
  TTypeSymbol* TypException = nullptr;
  TTypeSymbol* TypInterface = nullptr;

  // The main program's shared constants (set on the root).
  Ref<TUnifiedConstList> UnifiedConstants;

 protected:
  ~TzymProgram() override;
  // Takes the cached base types of `from`.
  void CopyBaseTypes(const TzymProgram& from) noexcept;

 private:
  std::vector<TSymbolTable*> tableStack_;       // tables to restore
  std::vector<Ref<TSymbolTable>> stackedTables_;  // kept until the program dies
};

// The compiled body of one routine.
class TzymProcedure : public TzymProgram {
  ZYM_CLASS(TzymProcedure, TzymProgram)
 public:
  // A body nested in `parent`: it shares the parent's messages, unit list,
  // root and base types, gets a table whose parent is the parent's current
  // table, and runs one nesting level deeper.
  explicit TzymProcedure(TzymProgram& parent);

  UnicodeString RoutineFullName() const override;

  // Makes this the body of `routine`: the routine's parameter table becomes
  // a parent of the body's table and the routine runs this body.
  void AttachTo(TFuncSymbol* routine);
  TFuncSymbol* Routine() const noexcept { return routine_; }

  // Runs the body for a call whose caller has placed the arguments,
  // switched the frame and pushed the call stack.
  void Call(TzymExecution& exec) const;
  // The same, in line (exec/procedure_call.h).
  inline void RunBody(TzymExecution& exec) const;
  // RunBody for a caller that has reserved the body's cells (CellCount) on
  // the new frame and drops them; only for a body without conditions.
  inline void RunBodyInFrame(TzymExecution& exec) const;
  bool HasConditions() const noexcept { return EntryChecks || ExitChecks; }
  // No cell of a call's frame (parameters, result, locals and temporaries)
  // can come to hold a counted value: the frame is dropped without clearing
  // its cells. What stays above the stack's top is then never managed, and
  // whatever reserves those cells again overwrites them before reading.
  bool FrameStaysUnmanaged() const noexcept {
    return FrameUnmanagedButReferences() && !routine_->ParamAllocator().HoldsReferences;
  }
  // The same but for the var and const parameters' cells, which are
  // cleared alone.
  bool FrameUnmanagedButReferences() const noexcept {
    return !CellAllocator.MayHoldManaged && routine_ && !routine_->ParamAllocator().MayHoldManaged;
  }

  // Moves the leading constant stores of `block` (the body's statements, not
  // yet simplified) into InitBlock, each in the place of the initialisation
  // of the same variable by a store of the same class. Only when InitBlock
  // holds nothing but constant stores. Called by the compiler under
  // coOptimize.
  void FoldInitialAssignments(TBlockExprBase& block);

  std::unique_ptr<TSourceConditions> EntryChecks;
  std::unique_ptr<TSourceConditions> ExitChecks;
  // The body lowered to register code (exec/reg_code.h), run in place of
  // the tree unless a debugger is attached; none when the body stays on
  // the tree.
  std::unique_ptr<TRegCode> RegCode;

 protected:
  ~TzymProcedure() override;

 private:
  // A body with entry or exit conditions.
  [[gnu::noinline]] void RunChecked(TzymExecution& exec) const;

  TFuncSymbol* routine_ = nullptr;  // owns this body through its executable
};

// The executable of a script routine: runs the routine's compiled body.
// It holds the body, so the routine symbol keeps its body alive.
class TzymProcedureExecutable final : public IExecutable {
  ZYM_CLASS(TzymProcedureExecutable, IExecutable)
 public:
  explicit TzymProcedureExecutable(TzymProcedure* body) : body_(body) {}
  TRefCountedObject* ImplObject() override { return body_.get(); }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override {}
  void Invoke(TzymExecution& exec, TFuncSymbol*) override { body_->Call(exec); }
  TzymProcedure* Body() const noexcept { return body_.get(); }

 private:
  Ref<TzymProcedure> body_;
};

// The executable the compiler gives a routine marked external. Unless a
// host replaces it, calling the routine is a run-time error.
class TExternalFuncHandler final : public IExecutable {
  ZYM_CLASS(TExternalFuncHandler, IExecutable)
 public:
  static constexpr const char16_t* kUnhandledExternalCall = u"Unhandled call to external symbol \"%s\" from%s";

  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override {}
  // Raises EzymExternalFuncHandler naming the routine and the outermost call.
  [[noreturn]] void Invoke(TzymExecution& exec, TFuncSymbol* func) override;
};

// ---------------------------------------------------------------- the host's view of a program

class IzymProgram : public TzymProgram {
  ZYM_CLASS(IzymProgram, TzymProgram)
 public:
  virtual TzymCompileMessageList& Msgs() = 0;
  virtual TSortedStringList& DefinedSymbols() = 0;
  virtual int32_t SourceLineCount() const = 0;
  virtual double CompileStart() const = 0;
  virtual double CompileElapsed() const = 0;
  virtual TSymbolTable* MainTable() const = 0;
  virtual int32_t TimeoutMilliseconds() const = 0;
  virtual void SetTimeoutMilliseconds(int32_t ms) = 0;
  virtual void* DefaultHostTag() const = 0;
  virtual void SetDefaultHostTag(void* tag) = 0;
  virtual TzymSymbolDictionary* SymbolDictionary() const = 0;
  virtual TzymSourceContextMap* ContextMap() const = 0;
  virtual TSourceList& SourceFiles() = 0;
  virtual TUnitMainSymbolList& UnitMainList() = 0;
  virtual TzymMainProgram* ProgramInstance() = 0;
  virtual Ref<IzymProgramExecution> NewExecution() = 0;
  virtual Ref<IzymProgramExecution> NewBegunExecution() = 0;
  virtual Ref<IzymProgramExecution> RunWhole(int32_t timeoutMilliseconds = 0) = 0;
  virtual Ref<IzymProgramExecution> RunWholeWith(std::span<const Variant> parameters,
                                                 int32_t timeoutMilliseconds = 0) = 0;
  virtual Ref<IzymProgramExecution> RunWholeWith(const Variant& parameters, int32_t timeoutMilliseconds = 0) = 0;
  virtual void DiscardNavigationData() = 0;
  // Refuses with "Script has %d live executions!" while executions of the
  // program exist. Releasing the program never raises (see program.cpp).
  virtual void Close() = 0;

 protected:
  ~IzymProgram() override = default;
};

class TzymMainProgram final : public IzymProgram {
  ZYM_CLASS(TzymMainProgram, IzymProgram)
 public:
  static constexpr const char16_t* kCompiledWithErrors = u"Script compiled with errors. Can't execute!";
  static constexpr const char16_t* kLiveExecutions = u"Script has %d live executions!";

  // A program bound to the system table (none in hand-built test worlds):
  // takes the base types from it and makes it visible as the unit "System".
  TzymMainProgram(TSystemSymbolTable* systemScope, TzymResultType* resultType, const TStackParameters& limits);

  int32_t ReserveFrameCells(int32_t size) override;

  // IzymProgram
  TzymCompileMessageList& Msgs() override { return msgs_; }
  TSortedStringList& DefinedSymbols() override { return definedSymbols_->Value(); }
  int32_t SourceLineCount() const override { return sourceLineCount_; }
  double CompileStart() const override { return compileStart_; }
  double CompileElapsed() const override { return compileElapsed_; }
  TSymbolTable* MainTable() const override;
  int32_t TimeoutMilliseconds() const override { return timeoutMs_; }
  void SetTimeoutMilliseconds(int32_t ms) override { timeoutMs_ = ms; }
  void* DefaultHostTag() const override { return defaultHostTag_; }
  void SetDefaultHostTag(void* tag) override { defaultHostTag_ = tag; }
  TzymSymbolDictionary* SymbolDictionary() const override { return symbolDictionary_.get(); }
  TzymSourceContextMap* ContextMap() const override { return contextMap_.get(); }
  TSourceList& SourceFiles() override { return sourceFiles_; }
  TUnitMainSymbolList& UnitMainList() override { return unitMains_; }
  TzymMainProgram* ProgramInstance() override { return this; }
  Ref<IzymProgramExecution> NewExecution() override;
  Ref<IzymProgramExecution> NewBegunExecution() override;
  Ref<IzymProgramExecution> RunWhole(int32_t timeoutMilliseconds = 0) override;
  Ref<IzymProgramExecution> RunWholeWith(std::span<const Variant> parameters,
                                         int32_t timeoutMilliseconds = 0) override;
  Ref<IzymProgramExecution> RunWholeWith(const Variant& parameters, int32_t timeoutMilliseconds = 0) override;
  void DiscardNavigationData() override;
  void Close() override;

  // Filled by the compiler.
  void SetSourceLineCount(int32_t n) noexcept { sourceLineCount_ = n; }
  void SetCompileStart(double when) noexcept { compileStart_ = when; }
  void SetCompileElapsed(double days) noexcept { compileElapsed_ = days; }
  void SetSymbolDictionary(std::shared_ptr<TzymSymbolDictionary> d) { symbolDictionary_ = std::move(d); }
  void SetContextMap(std::shared_ptr<TzymSourceContextMap> m) { contextMap_ = std::move(m); }
  void SetAttributes(std::shared_ptr<TzymSymbolAttributes> a) { attributes_ = std::move(a); }
  TzymSymbolAttributes* Attributes() const noexcept { return attributes_.get(); }
  // The defined symbols as the counted holder the tokenizer shares.
  const Ref<TAutoStrings>& DefinedSymbolsHolder() const noexcept { return definedSymbols_; }

  // Executions of this program alive now.
  int32_t ExecutionCount() const;

  Ref<TBlockFinalExpr> FinalBlock;  // may be none
  TResourceStringSymbolList ResourceStrings;
  Ref<TSystemSymbolTable> SystemScope;
  // The configuration's. It may go before the program (with the engine, or
  // a host's own result type): the front end then clears it through
  // ResultTypeLink, and later runs have no result.
  TzymResultType* ResultType;
  Ref<TRefCountedObject> ResultTypeLink;
  TzymRuntimeFileSystemSource* RuntimeFileSystem = nullptr;  // the configuration's, or none
  TStackParameters StackLimits;
  TzymCompiler* Compiler = nullptr;  // set while compiling
  Ref<IzymEnvironment> InitialEnvironment;
  Ref<IzymLocalizer> InitialLocalizer;
  // The regional settings of the configuration that compiled the program,
  // for the text conversions of its runs.
  FormatSettings Formats = DefaultFormatSettings();

 protected:
  ~TzymMainProgram() override;

 private:
  friend class TzymProgramExecution;
  void AddExecution(TzymProgramExecution* exec);
  void RemoveExecution(TzymProgramExecution* exec) noexcept;

  TzymCompileMessageList msgs_;
  TUnitMainSymbolList unitMains_;
  Ref<TNilSymbol> nil_;
  Ref<TAutoStrings> definedSymbols_;
  TSourceList sourceFiles_;
  std::shared_ptr<TzymSymbolDictionary> symbolDictionary_;
  std::shared_ptr<TzymSourceContextMap> contextMap_;
  std::shared_ptr<TzymSymbolAttributes> attributes_;
  int32_t sourceLineCount_ = 0;
  double compileStart_ = 0;
  double compileElapsed_ = 0;
  int32_t timeoutMs_ = 0;
  void* defaultHostTag_ = nullptr;
  mutable TFixedCriticalSection executionsLock_;
  std::vector<TzymProgramExecution*> executions_;
};

}  // namespace zym
