// The variant library's routines: clearing, inspection, conversion to a
// given type code and to text.
//
// Every routine looks through a by-reference cell to the value it stands
// for, so they work the same on a var parameter's cell as on a value.
// Conversions follow the engine's variant rules (util/variant_ops.cpp)
// except that numbers and text meet through the given regional settings; a
// failed conversion raises EVariantTypeCastError "Could not convert variant
// of type (<from>) into type (<to>)".
#pragma once

#include <cstdint>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym::lib {

// Makes the variable the unassigned (empty) value.
void VarClear(Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
// The value's type code: varInt64, varDouble, varString, varBoolean,
// varEmpty, varNull, or varUnknown for objects, arrays and routine values.
int64_t VarType(const Variant& v);
// The value converted to type code varType. The engine's cells hold one
// kind per family, so every integer code gives an Int64 value, every float
// code (Single, Double, Currency, Date) a Double and OleStr a String; codes
// with no such kind (varError, varAny, varArray, ...) and values outside
// 0..65535 raise the cast error.
Variant VarAsType(const Variant& v, int64_t varType, const FormatSettings& fs);
// The value as text; Null and the unassigned value give ''. Objects raise
// the cast error.
UnicodeString VarToStr(const Variant& v, const FormatSettings& fs);

}  // namespace zym::lib
