// The constant that stands in for an operand the reader refused: it keeps
// reading going after an error and is known to carry no value of its own,
// so later checks do not report the same fault again.
#pragma once

#include "zym/exec/constants.h"

namespace zym {

class TBogusConstExpr final : public TConstExpr {
  ZYM_CLASS(TBogusConstExpr, TConstExpr)
 public:
  using TConstExpr::TConstExpr;
};

}  // namespace zym
