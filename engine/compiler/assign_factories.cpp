#include "compiler/assign_factories.h"

#include "exec/assign_exprs.h"

namespace zym {

void CompoundAssignFactories(TAssignFactory (&out)[kCompoundAssignFactoryCount]) {
  const TAssignFactories& f = AssignFactories();
  const TAssignFactory all[kCompoundAssignFactoryCount] = {f.plusInt,  f.plusFloat,  f.plusStr, f.plus,
                                                           f.minusInt, f.minusFloat, f.minus,   f.multInt,
                                                           f.multFloat, f.mult,      f.divide};
  for (int i = 0; i < kCompoundAssignFactoryCount; ++i) out[i] = all[i];
}

}  // namespace zym
