/*
 * Builds, for each source file, the list of lines that hold a steppable statement, and answers
 * queries on those lists. Collect drives the work: it walks symbol tables and expression trees,
 * and routine bodies found on the way go onto pending_ until that list runs empty. The table walk
 * and the tree walk share seen_, so a body reachable by both is queued once. The queries search
 * sorted lists, so they count on Collect having finished.
 */
#include "zym/front/debug_lines.h"

#include <algorithm>

#include "zym/exec/execution.h"
#include "zym/exec/expr_base.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/program.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"

namespace zym {

bool IsSteppedStatement(const TExprBase* expr) {
  return expr && !expr->Class().InheritsFrom(TBlockExprBase::StaticClass());
}

namespace {

// Whether child `index` of `node` is run through the step hook. Blocks
// step their statements (the raw init and final lists do not); the control
// statements step their bodies and branches, never their conditions.
bool ChildIsStepped(const TExprBase& node, int32_t index) {
  // Tested ahead of the general block class, so a raw block answers false even where it also
  // counts as a block.
  if (node.Class().InheritsFrom(TBlockRawExpr::StaticClass())) return false;
  if (node.Class().InheritsFrom(TBlockExprBase::StaticClass())) return true;
  if (node.Class().InheritsFrom(TIfThenExpr::StaticClass())) return index >= 1;
  if (node.Class().InheritsFrom(TForExpr::StaticClass())) return index == 3;
  if (node.Class().InheritsFrom(TForInStrExpr::StaticClass())) return index == 2;
  if (node.Class().InheritsFrom(TLoopExpr::StaticClass())) return index == 1;
  if (node.Class().InheritsFrom(TCaseExpr::StaticClass())) return index >= 1;
  if (node.Class().InheritsFrom(TExceptionExpr::StaticClass())) return true;
  return false;
}

TzymProcedure* BodyOf(const TSymbol* sym) {
  if (!sym || !sym->IsOfClass(TFuncSymbol::StaticClass())) return nullptr;
  IExecutable* e = static_cast<const TFuncSymbol*>(sym)->Executable();
  if (!e || !e->Class().InheritsFrom(TzymProcedureExecutable::StaticClass())) return nullptr;
  return static_cast<TzymProcedureExecutable*>(e)->Body();
}

}  // namespace

void TDebugStatementLines::Clear() {
  files_.clear();
  seen_.clear();
  pending_.clear();
}

// The reference points into files_, so adding another file can invalidate it; Add uses it at once
// and lets it go.
TDebugStatementLines::TFileLines& TDebugStatementLines::Entry(const TSourceFile* file) {
  for (TFileLines& f : files_)
    if (f.File == file) return f;
  files_.push_back(TFileLines{file, {}});
  return files_.back();
}

// Duplicates are let in here and removed by Collect. Dropping lines of 0 and below keeps 0 free as
// the "nothing found" answer of NextStatementLine.
void TDebugStatementLines::Add(const TScriptPos& pos) {
  if (!pos.SourceFile || pos.Line <= 0) return;
  Entry(pos.SourceFile).Lines.push_back(pos.Line);
}

void TDebugStatementLines::Collect(TzymMainProgram& program) {
  Clear();
  pending_.push_back(&program);
  for (int32_t i = 0; i < program.UnitMainList().Count(); ++i) {
    TUnitMainSymbol* unit = program.UnitMainList().Items(i);
    WalkTable(unit->Table());
    WalkTable(unit->ImplementationTable());
  }
  if (program.FinalBlock) WalkTree(program.FinalBlock.get(), false);
  // Bodies found while walking are walked in turn; each once.
  while (!pending_.empty()) {
    // Taken from the end; the order does not matter, since the lines are sorted afterwards.
    const TzymProgram* prog = pending_.back();
    pending_.pop_back();
    WalkProgram(*prog);
  }
  for (TFileLines& f : files_) {
    std::sort(f.Lines.begin(), f.Lines.end());
    f.Lines.erase(std::unique(f.Lines.begin(), f.Lines.end()), f.Lines.end());
  }
  seen_.clear();
}

void TDebugStatementLines::WalkProgram(const TzymProgram& prog) {
  WalkTable(prog.BaseTable.get());
  if (prog.InitBlock) WalkTree(prog.InitBlock.get(), false);
  // A body that is a single statement is stepped as a whole.
  if (prog.MainBlock) WalkTree(prog.MainBlock.get(), true);
}

void TDebugStatementLines::WalkTable(TSymbolTable* table) {
  // A failed insert ends the walk on a table met before, which also stops types whose member
  // tables lead back to one another.
  if (!table || !seen_.insert(table).second) return;
  for (TSymbol* sym : *table) {
    if (TzymProcedure* body = BodyOf(sym)) {
      if (seen_.insert(body).second) pending_.push_back(body);
    } else if (sym->IsOfClass(TCompositeTypeSymbol::StaticClass())) {
      WalkTable(static_cast<TCompositeTypeSymbol*>(sym)->Members());
    }
  }
}

// An explicit stack: a tree may be nested far deeper than the native stack
// allows recursion.
void TDebugStatementLines::WalkTree(const TExprBase* root, bool rootStepped) {
  // With no hook installed, only the bodies reachable from symbol tables are found.
  auto called = RuntimeHooks().CalledRoutine;
  std::vector<std::pair<const TExprBase*, bool>> todo{{root, rootStepped}};
  while (!todo.empty()) {
    auto [node, stepped] = todo.back();
    todo.pop_back();
    if (!node) continue;
    if (stepped && IsSteppedStatement(node)) Add(node->Position());
    if (called) {
      if (TzymProcedure* body = BodyOf(called(node)); body && seen_.insert(body).second) pending_.push_back(body);
    }
    const int32_t n = node->SubExprTotal();
    // Pushed last to first, so child 0 is popped first and the tree is visited in child order.
    for (int32_t i = n - 1; i >= 0; --i) todo.emplace_back(node->SubExpr(i), ChildIsStepped(*node, i));
  }
}

const std::vector<int32_t>& TDebugStatementLines::LinesOf(const TSourceFile* file) const {
  static const std::vector<int32_t> kNone;
  for (const TFileLines& f : files_)
    if (f.File == file) return f.Lines;
  return kNone;
}

int32_t TDebugStatementLines::NextStatementLine(const TSourceFile* file, int32_t line) const {
  const std::vector<int32_t>& lines = LinesOf(file);
  auto at = std::lower_bound(lines.begin(), lines.end(), line);
  return at == lines.end() ? 0 : *at;
}

bool TDebugStatementLines::HasStatementAt(const TSourceFile* file, int32_t line) const {
  const std::vector<int32_t>& lines = LinesOf(file);
  return std::binary_search(lines.begin(), lines.end(), line);
}

}  // namespace zym
