// A condition that compares an Integer variable with a constant or with
// another Integer variable, read in place by the statement that tests it
// (if, while, repeat) instead of through a call of the condition node.
//
// The comparison is branch-free: the two facts "less" and "equal" index a
// three-bit truth table of the operator (bit 0: greater, bit 1: equal,
// bit 2: less), so one form serves all six operators.
#pragma once

#include <cstdint>

#include "zym/exec/execution.h"

namespace zym {

class TTypedExpr;

struct TIntCondition {
  Variant* TStackMixIn::*left = nullptr;   // Cells for globals, FrameBaseRef for locals
  Variant* TStackMixIn::*right = nullptr;  // null: compare with `constant`
  int32_t leftCell = 0;
  int32_t rightCell = 0;
  int64_t constant = 0;
  uint8_t table = 0;  // 0: the condition is not of this shape

  // Takes the shape of `cond` (an Integer variable-constant or
  // variable-variable comparison node); clears it for anything else.
  void Prepare(const TTypedExpr* cond) noexcept;
  bool Active() const noexcept { return table != 0; }

  [[gnu::always_inline]] bool Evaluate(TzymExecution& e) const {
    const int64_t v = (e.Stack.*left)[leftCell].IntRef();
    const int64_t c = right ? (e.Stack.*right)[rightCell].IntRef() : constant;
    const unsigned index = unsigned(v < c) * 2 + unsigned(v == c);
    return (table >> index) & 1;
  }
};

}  // namespace zym
