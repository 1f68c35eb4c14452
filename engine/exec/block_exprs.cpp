// Statement lists, if, and the jumps that carry a value.
#include <cstddef>
#include <typeinfo>

#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/var_op_exprs.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

/* Until the execution embeds the state itself, it sits on the execution's
   holder base. Blocks ask for it on every run, so the cross-cast is done
   once per dynamic class: for one most-derived class the holder is always
   at the same offset from the execution. */
TzymFlowState* FlowStateOf(TzymExecution& exec) noexcept {
  struct TLastClass {
    const std::type_info* type = nullptr;
    ptrdiff_t offset = 0;
    bool holds = false;
  };
  thread_local TLastClass last;
  const std::type_info* type = &typeid(exec);
  if (type != last.type) [[unlikely]] {
    auto* holder = dynamic_cast<TFlowStateHolder*>(&exec);
    last.holds = holder != nullptr;
    last.offset = holder ? reinterpret_cast<char*>(holder) - reinterpret_cast<char*>(&exec) : 0;
    last.type = type;
  }
  if (!last.holds) return nullptr;
  return &reinterpret_cast<TFlowStateHolder*>(reinterpret_cast<char*>(&exec) + last.offset)->FlowState;
}

// ---------------------------------------------------------------- statement lists

TBlockExpr::TBlockExpr(const TScriptPos& pos, TSymbolTable* parentTable, TStackAllocator* allocator)
    : TBlockExprBase(pos), table_(new TSymbolTable(parentTable, allocator)) {}

TBlockExpr::~TBlockExpr() { table_->Release(); }

void TBlockExpr::Execute(TzymExecution& exec) const {
  TzymFlowState* state = FlowStateOf(exec);
  TSymbolTable* saved = nullptr;
  if (state) {
    saved = state->CurrentBlockTable;
    state->CurrentBlockTable = table_;
  }
  int32_t i = 0;
  try {
    for (; i < count_; ++i) {
      TProgramExpr* stmt = statements_[i];
      exec.StepHook(stmt);
      stmt->Execute(exec);
      if (exec.FlowStatus != fsNone) break;
    }
  } catch (...) {
    if (state) state->CurrentBlockTable = saved;
    // The innermost block an exception leaves names the statement that
    // failed; outer blocks keep that record.
    exec.NoteFailurePoint(statements_[i]);
    throw;
  }
  if (state) state->CurrentBlockTable = saved;
}

Ref<TProgramExpr> TBlockExpr::Simplify(TzymProgram&, TzymExecution&) {
  // Compact in one pass: a long list of empty statements stays linear.
  int32_t kept = 0;
  for (int32_t i = 0; i < count_; ++i) {
    TProgramExpr* stmt = statements_[i];
    if (IsExactly<TNullExpr>(*stmt))
      stmt->Release();
    else
      statements_[kept++] = stmt;
  }
  count_ = kept;
  if (table_->SymbolTotal() > 0) return Ref<TProgramExpr>(this);
  // The statements are shared until all are in the new block, so that a
  // failing allocation leaves this block whole for its owner to release.
  auto moveTo = [this](auto block) -> Ref<TProgramExpr> {
    for (int32_t i = 0; i < count_; ++i) block->AddStatement(Ref<TProgramExpr>(statements_[i]));
    for (int32_t i = count_; i-- > 0;) statements_[i]->Release();
    count_ = 0;
    return block;
  };
  switch (count_) {
    case 0:
      return MakeRef<TNullExpr>(Pos);
    case 1:
      return ExtractStatement(0);
    case 2:
      return moveTo(MakeRef<TBlockExprNoTable2>(Pos));
    case 3:
      return moveTo(MakeRef<TBlockExprNoTable3>(Pos));
    case 4:
      return moveTo(MakeRef<TBlockExprNoTable4>(Pos));
    default:
      return moveTo(MakeRef<TBlockExprNoTable>(Pos));
  }
}

// A simplified block records the statement that failed as a full block
// does, so that a run-time error names the statement's position whatever
// the optimiser made of its block. The record costs nothing until a
// statement raises.
void TBlockExprNoTable::Execute(TzymExecution& exec) const {
  TProgramExpr* const* stmt = statements_;
  TProgramExpr* const* end = stmt + count_;
  try {
    for (; stmt != end; ++stmt) {
      exec.StepHook(*stmt);
      (*stmt)->Execute(exec);
      if (exec.FlowStatus != fsNone) return;
    }
  } catch (...) {
    exec.NoteFailurePoint(*stmt);
    throw;
  }
}

void TBlockExprNoTable2::Execute(TzymExecution& exec) const {
  TProgramExpr* const* s = statements_;
  int32_t i = 0;
  try {
    exec.StepHook(s[0]);
    s[0]->Execute(exec);
    if (exec.FlowStatus != fsNone) return;
    i = 1;
    exec.StepHook(s[1]);
    s[1]->Execute(exec);
  } catch (...) {
    exec.NoteFailurePoint(s[i]);
    throw;
  }
}

void TBlockExprNoTable3::Execute(TzymExecution& exec) const {
  TProgramExpr* const* s = statements_;
  int32_t i = 0;
  try {
    exec.StepHook(s[0]);
    s[0]->Execute(exec);
    if (exec.FlowStatus != fsNone) return;
    i = 1;
    exec.StepHook(s[1]);
    s[1]->Execute(exec);
    if (exec.FlowStatus != fsNone) return;
    i = 2;
    exec.StepHook(s[2]);
    s[2]->Execute(exec);
  } catch (...) {
    exec.NoteFailurePoint(s[i]);
    throw;
  }
}

void TBlockExprNoTable4::Execute(TzymExecution& exec) const {
  TProgramExpr* const* s = statements_;
  int32_t i = 0;
  try {
    exec.StepHook(s[0]);
    s[0]->Execute(exec);
    if (exec.FlowStatus != fsNone) return;
    i = 1;
    exec.StepHook(s[1]);
    s[1]->Execute(exec);
    if (exec.FlowStatus != fsNone) return;
    i = 2;
    exec.StepHook(s[2]);
    s[2]->Execute(exec);
    if (exec.FlowStatus != fsNone) return;
    i = 3;
    exec.StepHook(s[3]);
    s[3]->Execute(exec);
  } catch (...) {
    exec.NoteFailurePoint(s[i]);
    throw;
  }
}

// ---------------------------------------------------------------- if

TIfThenExpr::TIfThenExpr(const TScriptPos& pos, Ref<TTypedExpr> cond, Ref<TProgramExpr> thenExpr)
    : TNoResultPosExpr(pos), CondExpr(std::move(cond)), ThenExpr(std::move(thenExpr)) {}

void TIfThenExpr::Execute(TzymExecution& exec) const {
  if (Condition(exec)) {
    exec.StepHook(ThenExpr.get());
    ThenExpr->Execute(exec);
  }
}

Ref<TProgramExpr> TIfThenExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!CondExpr->HasConstantValue()) {
    SpecialiseCondition(prog, exec, CondExpr);
    fast_.Prepare(CondExpr.get());
    return Ref<TProgramExpr>(this);
  }
  if (CondExpr->EvaluateBoolean(exec)) return ThenExpr;
  return MakeRef<TNullExpr>(Pos);
}

TExprBase* TIfThenExpr::GetSubExpr(int32_t index) const {
  return index == 0 ? static_cast<TExprBase*>(CondExpr.get()) : ThenExpr.get();
}

TIfThenElseExpr::TIfThenElseExpr(const TScriptPos& pos, Ref<TTypedExpr> cond, Ref<TProgramExpr> thenExpr,
                                 Ref<TProgramExpr> elseExpr)
    : TIfThenExpr(pos, std::move(cond), std::move(thenExpr)), ElseExpr(std::move(elseExpr)) {}

void TIfThenElseExpr::Execute(TzymExecution& exec) const {
  TProgramExpr* branch = Condition(exec) ? ThenExpr.get() : ElseExpr.get();
  exec.StepHook(branch);
  branch->Execute(exec);
}

Ref<TProgramExpr> TIfThenElseExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!CondExpr->HasConstantValue()) {
    SpecialiseCondition(prog, exec, CondExpr);
    fast_.Prepare(CondExpr.get());
    return Ref<TProgramExpr>(this);
  }
  return CondExpr->EvaluateBoolean(exec) ? ThenExpr : ElseExpr;
}

TExprBase* TIfThenElseExpr::GetSubExpr(int32_t index) const {
  return index < 2 ? TIfThenExpr::GetSubExpr(index) : ElseExpr.get();
}

// ---------------------------------------------------------------- jumps

TExitValueExpr::TExitValueExpr(const TScriptPos& pos, Ref<TProgramExpr> assignResult)
    : TExitExpr(pos), AssignExpr(std::move(assignResult)) {}

void TExitValueExpr::Execute(TzymExecution& exec) const {
  AssignExpr->Execute(exec);
  exec.FlowStatus = fsExit;
}

}  // namespace zym
