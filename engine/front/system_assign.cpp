// The compound-assignment builders of the system operators. This file sees
// the data-access layer's factory table; the system table's builder sees
// the operator registry's, and the two may not meet in one file.
#include "exec/assign_exprs.h"

namespace zym {

// The builders in the registry's member order: +=, -=, *= (Integer, Float,
// String for +=, Variant), then /=.
void SystemAssignFactoryList(TAssignFactory (&out)[11]) {
  const auto& f = AssignFactories();
  const TAssignFactory list[11] = {f.plusInt, f.plusFloat, f.plusStr, f.plus,      f.minusInt, f.minusFloat,
                                   f.minus,   f.multInt,   f.multFloat, f.mult, f.divide};
  for (int i = 0; i < 11; ++i) out[i] = list[i];
}

}  // namespace zym
