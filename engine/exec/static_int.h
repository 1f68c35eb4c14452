// An Integer operand whose shape is known when the tree is built: a
// constant, an Integer variable, or an Integer variable plus or minus a
// constant. Statements that evaluate such an operand once per run of
// something (a call's argument, a loop's bounds) read it in place instead
// of through a call of its node.
#pragma once

#include <cstdint>

#include "zym/exec/execution.h"

namespace zym {

class TTypedExpr;

struct TStaticInt {
  Variant* TStackMixIn::*frame = nullptr;  // the variable's frame (Cells or FrameBaseRef); null: no variable
  int32_t cell = 0;                        // the variable's cell
  int64_t plus = 0;                        // the constant, or what is added to the variable (wrapping)
  bool active = false;                     // false: the operand has another shape

  // Takes the shape of `operand`; inactive for anything else.
  void Prepare(const TTypedExpr* operand) noexcept;

  [[gnu::always_inline]] int64_t Read(TzymExecution& e) const {
    if (!frame) return plus;
    return int64_t(uint64_t((e.Stack.*frame)[cell].IntRef()) + uint64_t(plus));
  }
};

}  // namespace zym
