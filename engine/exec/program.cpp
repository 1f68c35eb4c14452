/*
 * Builds compiled programs and runs the trees of their routine bodies. A main program sets up the
 * root table, messages, unit list and base types; a routine body is then made from its parent,
 * takes these over, and is tied to its routine by AttachTo, after which calls arrive through the
 * executable. While compiling, a body draws its own cells from its CellAllocator and global cells
 * from the root. Hosts start runs through NewExecution, and the list of live executions is read
 * and changed here only under its lock.
 */
#include "zym/symbols/context_map.h"
#include "zym/symbols/symbol_dictionary.h"
#include "zym/exec/program.h"

#include <algorithm>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/contracts.h"
#include "zym/exec/execution.h"
#include "zym/exec/procedure_call.h"
#include "zym/exec/reg_code.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/format.h"

namespace zym {

void TzymResultType::DeclareOutputRoutines(TSymbolTable&) {}

// ---------------------------------------------------------------- unit main symbols

TUnitMainSymbolList::~TUnitMainSymbolList() = default;

// The Ref built from the raw pointer takes a reference of its own, so the caller may let go of the
// symbol afterwards.
void TUnitMainSymbolList::Add(TUnitMainSymbol* unit) { items_.push_back(Ref<TUnitMainSymbol>(unit)); }

TUnitMainSymbol* TUnitMainSymbolList::Find(std::u16string_view name) const {
  for (const Ref<TUnitMainSymbol>& u : items_)
    if (SameTextFast(u->Name().view(), name)) return u.get();
  return nullptr;
}

// ---------------------------------------------------------------- resource strings

TResourceStringSymbolList::~TResourceStringSymbolList() = default;

void TResourceStringSymbolList::Add(TResourceStringSymbol* rs) { items_.push_back(Ref<TResourceStringSymbol>(rs)); }

int32_t TResourceStringSymbolList::IndexOf(const TResourceStringSymbol* rs) const noexcept {
  // Matches the object itself, not its name: another symbol with equal text is not found.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == rs) return int32_t(i);
  return -1;
}

// ---------------------------------------------------------------- TzymProgram

TzymProgram::TzymProgram()
    : InitBlock(MakeRef<TBlockInitExpr>(NullPos)),
      CellAllocator(TStackAllocator::Upward(0, 0)),
      GlobalCellAllocator(TStackAllocator::Upward(0, 0)) {}

TzymProgram::~TzymProgram() = default;

int32_t TzymProgram::ReserveFrameCells(int32_t size) { return CellAllocator.Allocate(size); }

// Root is the main program at any nesting depth, so all global requests draw on one allocator and
// their cells never overlap.
int32_t TzymProgram::ReserveGlobalCells(int32_t size) { return Root->GlobalCellAllocator.Allocate(size); }

TMethodSymbol* TzymProgram::EnclosingMethod() const {
  for (const TzymProgram* p = this; p; p = p->Parent) {
    // The main program at the top of the chain is not a TzymProcedure, so the class test must come
    // before the cast. For a plain function nested in a method, the first pass finds a routine
    // that is no method and the second answers the method.
    if (!p->Class().InheritsFrom(TzymProcedure::StaticClass())) continue;
    TFuncSymbol* routine = static_cast<const TzymProcedure*>(p)->Routine();
    if (routine && routine->IsOfClass(TMethodSymbol::StaticClass())) return static_cast<TMethodSymbol*>(routine);
  }
  return nullptr;
}

void TzymProgram::EnterSubTable(TSymbolTable* table) {
  // With table A current, entering B and then C leaves A, B on tableStack_; two calls of
  // LeaveSubTable make B and then A current again. Leaving does not touch stackedTables_, since
  // symbols of a closed scope are still used by the trees.
  stackedTables_.push_back(Ref<TSymbolTable>(table));
  tableStack_.push_back(CurrentTable);
  CurrentTable = table;
}

void TzymProgram::LeaveSubTable() {
  ZYM_ASSERT(!tableStack_.empty(), "zymExprs");
  CurrentTable = tableStack_.back();
  tableStack_.pop_back();
}

// The list is kept by hand: a base type field added to TzymProgram must be copied here too, or it
// stays null in routine bodies.
void TzymProgram::CopyBaseTypes(const TzymProgram& from) noexcept {
  TypBoolean = from.TypBoolean;
  TypFloat = from.TypFloat;
  TypInteger = from.TypInteger;
  TypString = from.TypString;
  TypVariant = from.TypVariant;
  TypNil = from.TypNil;
  TypObject = from.TypObject;
  TypTObject = from.TypTObject;
  TypException = from.TypException;
  TypInterface = from.TypInterface;
}

// ---------------------------------------------------------------- TzymProcedure

TzymProcedure::TzymProcedure(TzymProgram& parent) {
  Parent = &parent;
  Root = parent.Root;
  CompileMsgs = parent.CompileMsgs;
  UnitMains = parent.UnitMains;
  CopyBaseTypes(parent);
  // The main program is level 0, so its own routines get level 1 and a routine nested in one of
  // them gets level 2. DeepestLevel starts at 1, so only the second kind raises it.
  int16_t level = int16_t(parent.NestingLevel() + 1);
  CellAllocator = TStackAllocator::Upward(0, level);
  BaseTable = MakeRef<TProgramSymbolTable>(parent.CurrentTable, &CellAllocator);
  CurrentTable = BaseTable.get();
  // A placeholder, so that a body run before its statements are set still has a tree to execute:
  // the run paths call MainBlock without a null test.
  MainBlock = MakeRef<TNullExpr>(NullPos);
  // Every execution's stack needs a saved-base store for this level.
  if (Root->Class().InheritsFrom(TzymMainProgram::StaticClass())) {
    TStackParameters& limits = static_cast<TzymMainProgram*>(Root)->StackLimits;
    if (limits.DeepestLevel < level) limits.DeepestLevel = level;
  }
}

// Defaulted here because the header only declares TSourceConditions and TRegCode, and unique_ptr
// needs the full types to delete them.
TzymProcedure::~TzymProcedure() = default;

UnicodeString TzymProcedure::RoutineFullName() const { return routine_ ? routine_->FullName() : UnicodeString(); }

// The parameters are searched before the enclosing scope, so they hide
// outer names.
void TzymProcedure::AttachTo(TFuncSymbol* routine) {
  routine_ = routine;
  BaseTable->PutParentAt(0, routine->Params());
  // The executable holds a counted reference to this body, while routine_ is a raw pointer back;
  // counting both ways would form a cycle that never dies.
  routine->SetExecutable(Ref<IExecutable>::Adopt(new TzymProcedureExecutable(this)).get());
}

void TzymProcedure::Call(TzymExecution& exec) const { RunBody(exec); }

// The slower twin of RunBody for bodies with conditions. It executes the trees even when RegCode
// is set. Entry conditions run before InitBlock, so they must not count on initialised locals. If
// a condition or the body raises, the handler restores the caller's status and drops the same
// number of cells that was reserved, which keeps the stack balanced.
void TzymProcedure::RunChecked(TzymExecution& exec) const {
  exec.ActiveProgram = this;
  const int32_t cells = CellCount();
  exec.Stack.Reserve(cells);
  const TFlowStatus saved = exec.FlowStatus;
  exec.FlowStatus = fsNone;
  try {
    if (EntryChecks) EntryChecks->Evaluate(exec);
    exec.StepHook(InitBlock.get());
    InitBlock->Execute(exec);
    exec.StepHook(MainBlock.get());
    MainBlock->Execute(exec);
    // An exit of the body is over; the conditions' calls start from fsNone.
    exec.FlowStatus = fsNone;
    // Runs before the cells are dropped, so the conditions can still read the frame; an exception
    // in the body skips them.
    if (ExitChecks) ExitChecks->Evaluate(exec);
  } catch (...) {
    exec.FlowStatus = saved;
    exec.Stack.Drop(cells);
    throw;
  }
  exec.FlowStatus = saved;
  exec.Stack.Drop(cells);
}

namespace {

bool IsConstStore(const TProgramExpr& stmt) { return stmt.Class().InheritsFrom(TAssignConstExpr::StaticClass()); }

// The target of a constant store when it is a variable node, else null.
const TVarExpr* StoredVariable(const TProgramExpr& stmt) {
  const TDataExpr* target = static_cast<const TAssignConstExpr&>(stmt).Target.get();
  if (!target || !target->Class().InheritsFrom(TVarExpr::StaticClass())) return nullptr;
  return static_cast<const TVarExpr*>(target);
}

}  // namespace

/* The initialisations run before the body, in InitBlock's order, and the
   body's leading constant stores right after them, so a store that
   overwrites an initialisation of the same variable by the same kind of
   store can take its place: no statement between them reads the variable.
   A third step (moving the body's first
   non-constant assignment too) is not taken: it is only equivalent when
   that assignment does not read the variable it assigns. */
void TzymProcedure::FoldInitialAssignments(TBlockExprBase& block) {
  TBlockInitExpr& init = *InitBlock;
  if (init.Count() == 0 || block.Count() == 0) return;
  // Tested for the whole block before anything is moved, so an early return leaves both blocks as
  // they were.
  for (int32_t i = 0; i < init.Count(); ++i)
    if (!IsConstStore(*init.Statement(i))) return;

  std::vector<Ref<TProgramExpr>> inits;
  inits.reserve(size_t(init.Count()));
  while (init.Count() > 0) inits.push_back(init.ExtractStatement(init.Count() - 1));
  // Statements were taken from the back, so this restores their order.
  std::reverse(inits.begin(), inits.end());

  int32_t next = 0;  // the body's statement looked at
  // Looks only at the unbroken run of constant stores that opens the body. With x := 0, y := 0 in
  // InitBlock and a body of y := 5 and a call, y := 5 takes the second place, the call moves to
  // index 0 and ends the loop, and InitBlock becomes x := 0, y := 5. After a move, next stays put
  // because the following statement has slid into its index.
  while (next < block.Count() && IsConstStore(*block.Statement(next))) {
    TProgramExpr& stmt = *block.Statement(next);
    const TVarExpr* var = StoredVariable(stmt);
    auto partner = inits.end();
    if (var) {
      partner = std::find_if(inits.begin(), inits.end(), [&](const Ref<TProgramExpr>& candidate) {
        if (&candidate->Class() != &stmt.Class()) return false;
        const TVarExpr* other = StoredVariable(*candidate);
        return other && var->SameVariable(*other);
      });
    }
    if (partner == inits.end()) {
      ++next;
      continue;
    }
    *partner = block.ExtractStatement(next);  // releases the replaced initialisation
  }
  for (Ref<TProgramExpr>& stmt : inits) init.AddStatement(std::move(stmt));
}

// ---------------------------------------------------------------- external routines

void TExternalFuncHandler::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TzymExprLocationArray calls = exec.CaptureCallStack();
  // Stays empty when no call was captured or the last one has no expression; the message then ends
  // at the word "from".
  UnicodeString from;
  if (!calls.empty() && calls.back().Expr) from = calls.back().Expr->DescribeLocation(calls.back().Prog);
  throw EzymExternalFuncHandler(Format(kUnhandledExternalCall, {func ? func->Name() : UnicodeString(), from}));
}

// ---------------------------------------------------------------- TzymMainProgram

namespace {

TTypeSymbol* SystemType(TSystemSymbolTable& system, std::u16string_view name) {
  TSymbol* sym = system.LookupHere(name, &TTypeSymbol::StaticClass());
  return static_cast<TTypeSymbol*>(sym);
}

}  // namespace

TzymMainProgram::TzymMainProgram(TSystemSymbolTable* systemScope, TzymResultType* resultType,
                                 const TStackParameters& limits)
    : SystemScope(systemScope), ResultType(resultType), StackLimits(limits) {
  // Overrides the value copied from the limits: nesting is counted afresh for each program.
  StackLimits.DeepestLevel = 1;
  CompileMsgs = &msgs_;
  UnitMains = &unitMains_;
  BaseTable = MakeRef<TProgramSymbolTable>(nullptr, &GlobalCellAllocator);
  CurrentTable = BaseTable.get();
  MainBlock = MakeRef<TNullExpr>(NullPos);
  nil_ = MakeRef<TNilSymbol>();
  TypNil = nil_.get();
  symbolDictionary_ = std::make_shared<TzymSymbolDictionary>();
  contextMap_ = std::make_shared<TzymSourceContextMap>();
  definedSymbols_ = MakeRef<TAutoStrings>();
  definedSymbols_->Value().SetIgnoreDuplicates(true);
  // Without a system table these types stay null and no System unit is listed; TypNil is set
  // either way, as the program makes its own.
  if (systemScope) {
    TypBoolean = systemScope->TypBoolean;
    TypFloat = systemScope->TypFloat;
    TypInteger = systemScope->TypInteger;
    TypString = systemScope->TypString;
    TypVariant = systemScope->TypVariant;
    TypObject = SystemType(*systemScope, u"Object");
    TypTObject = SystemType(*systemScope, u"TObject");
    TypException = SystemType(*systemScope, u"Exception");
    TypInterface = SystemType(*systemScope, u"IInterface");
    auto view = MakeRef<TLinkedSymbolTable>(systemScope);
    auto system = MakeRef<TUnitMainSymbol>(UnicodeString(u"System"), view.get());
    // The list's counted reference keeps the unit symbol alive once the local one ends.
    unitMains_.Add(system.get());
    system->MakeVisibleIn(*BaseTable, true);
  }
}

// The trees go first, while every table that owns their types still
// stands. Executions hold the program, so none can be alive here.
TzymMainProgram::~TzymMainProgram() {
  // Members of a derived class are destroyed before those of its base, so without these resets
  // nil_ and unitMains_ would go while the trees still stood.
  FinalBlock.reset();
  MainBlock.reset();
  InitBlock.reset();
  UnifiedConstants.reset();
  BaseTable.reset();
}

TSymbolTable* TzymMainProgram::MainTable() const { return BaseTable.get(); }

// The main program's frame is the global area: both start at cell 0 of
// level 0, so its own cells come from the global allocator and never
// overlap a global.
int32_t TzymMainProgram::ReserveFrameCells(int32_t size) { return GlobalCellAllocator.Allocate(size); }

Ref<IzymProgramExecution> TzymMainProgram::NewExecution() {
  // The other run methods all create their execution here, so this one test covers them too.
  if (msgs_.ErrorsFound()) throw EScriptException(UnicodeString(kCompiledWithErrors));
  return Ref<IzymProgramExecution>::Adopt(new TzymProgramExecution(*this));
}

Ref<IzymProgramExecution> TzymMainProgram::NewBegunExecution() {
  Ref<IzymProgramExecution> exec = NewExecution();
  exec->BeginProgram();
  return exec;
}

Ref<IzymProgramExecution> TzymMainProgram::RunWhole(int32_t timeoutMilliseconds) {
  Ref<IzymProgramExecution> exec = NewExecution();
  exec->RunWhole(timeoutMilliseconds);
  return exec;
}

Ref<IzymProgramExecution> TzymMainProgram::RunWholeWith(std::span<const Variant> parameters,
                                                        int32_t timeoutMilliseconds) {
  Ref<IzymProgramExecution> exec = NewExecution();
  exec->RunWholeWith(parameters, timeoutMilliseconds);
  return exec;
}

Ref<IzymProgramExecution> TzymMainProgram::RunWholeWith(const Variant& parameters, int32_t timeoutMilliseconds) {
  Ref<IzymProgramExecution> exec = NewExecution();
  exec->RunWholeWith(parameters, timeoutMilliseconds);
  return exec;
}

void TzymMainProgram::DiscardNavigationData() {
  // From here on SymbolDictionary and ContextMap answer null; another holder of the shared
  // pointers keeps its data.
  symbolDictionary_.reset();
  contextMap_.reset();
}

void TzymMainProgram::Close() {
  // Only checks; nothing is released here.
  int32_t live = ExecutionCount();
  if (live > 0) throw Exception(Format(kLiveExecutions, {int64_t(live)}));
}

int32_t TzymMainProgram::ExecutionCount() const {
  std::lock_guard<TFixedCriticalSection> lock(executionsLock_);
  return int32_t(executions_.size());
}

void TzymMainProgram::AddExecution(TzymProgramExecution* exec) {
  std::lock_guard<TFixedCriticalSection> lock(executionsLock_);
  // Stored uncounted: the execution already holds the program, and a reference back would keep
  // both alive for good.
  executions_.push_back(exec);
}

void TzymMainProgram::RemoveExecution(TzymProgramExecution* exec) noexcept {
  std::lock_guard<TFixedCriticalSection> lock(executionsLock_);
  // The test reads i before the decrement, so the unsigned index runs from the last entry down to
  // 0 without wrapping. An execution that is not listed changes nothing.
  for (size_t i = executions_.size(); i-- > 0;) {
    if (executions_[i] == exec) {
      executions_.erase(executions_.begin() + ptrdiff_t(i));
      return;
    }
  }
}

}  // namespace zym
