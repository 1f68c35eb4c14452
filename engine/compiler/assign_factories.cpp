/*
 * Copies eleven builder pointers from the shared factory table into the caller's array, in the
 * order the header promises, so callers can use them by index without the builders' classes.
 */
#include "compiler/assign_factories.h"

#include "exec/assign_exprs.h"

namespace zym {

void CompoundAssignFactories(TAssignFactory (&out)[kCompoundAssignFactoryCount]) {
  const TAssignFactories& f = AssignFactories();
  // The array has a fixed size but its initialiser is not counted by the compiler: with an entry
  // too few, the last slots would be null, which the header reads as kinds without a builder.
  const TAssignFactory all[kCompoundAssignFactoryCount] = {
      f.PlusAssignInt, f.PlusAssignFloat, f.PlusAssignStr,   f.PlusAssign,      f.MinusAssignInt, f.MinusAssignFloat,
      f.MinusAssign,   f.MultAssignInt,   f.MultAssignFloat, f.MultAssign,      f.DivideAssign};
  for (int i = 0; i < kCompoundAssignFactoryCount; ++i) out[i] = all[i];
}

}  // namespace zym
