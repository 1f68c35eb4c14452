// The statement builders of the compound assignments, for whoever registers
// the system operators. The builders' classes and the registry cannot be
// included together (both declare a TAssignFactories of their own), so the
// builders are handed over as plain factory pointers.
#pragma once

#include "exec/expr_base.h"

namespace zym {

// In this order: += Integer, Float, String, Variant; -= Integer, Float,
// Variant; *= Integer, Float, Variant; /=. A kind without a builder is null.
inline constexpr int kCompoundAssignFactoryCount = 11;
void CompoundAssignFactories(TAssignFactory (&out)[kCompoundAssignFactoryCount]);

}  // namespace zym
