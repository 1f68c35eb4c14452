// The lines where statements start, per source file, as the step hook meets
// them: the debugger moves a breakpoint set on a line without a statement
// to the next line that has one.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "zym/lexer/script_pos.h"

namespace zym {

class TExprBase;
class TzymProgram;
class TzymMainProgram;
class TSymbolTable;

// Whether the step hook's node is a statement of its own. A block is not:
// it steps each of its statements itself.
bool IsSteppedStatement(const TExprBase* expr);

class TDebugStatementLines {
 public:
  // Walks the program's trees: the main blocks, the units' sections and
  // every routine body reachable from the symbol tables or called in a
  // tree.
  void Collect(TzymMainProgram& program);
  void Clear();

  // The first statement line of `file` at or after `line`, or 0.
  int32_t NextStatementLine(const TSourceFile* file, int32_t line) const;
  bool HasStatementAt(const TSourceFile* file, int32_t line) const;
  // The sorted statement lines of `file` (empty when it has none).
  const std::vector<int32_t>& LinesOf(const TSourceFile* file) const;

 private:
  struct TFileLines {
    const TSourceFile* File;
    std::vector<int32_t> Lines;  // sorted, unique once Collect ends
  };
  TFileLines& Entry(const TSourceFile* file);
  void Add(const TScriptPos& pos);
  void WalkProgram(const TzymProgram& prog);
  void WalkTree(const TExprBase* root, bool rootStepped);
  void WalkTable(TSymbolTable* table);

  std::vector<TFileLines> files_;
  std::unordered_set<const void*> seen_;  // programs and tables walked
  std::vector<const TzymProgram*> pending_;
};

}  // namespace zym
