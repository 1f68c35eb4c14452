// The variant library's registration tables: the elements of the
// enumeration type TVarType, and one entry per routine, in registration
// order, with its script name, parameter list, result type, flags (0
// throughout: none folds), implementing class and C++ function.
//
// Left for registration: a symbol-registration hook that adds to the
// internal unit's table the enumeration type "TVarType", based on Integer,
// with VarTypeElements() as its elements in this order; then, after it, a
// loop over VariantRoutines() that parses Params as the registry's flat
// parameter list ("@v" is a var parameter) and registers each entry with
// its result type and Flags. Magic entries become magic functions reading
// their arguments by index; VarClear and VarAsType are ordinary internal
// functions working through the program-info accessor (VarClear writes its
// var parameter, VarAsType sets its Variant result). A trailing
// const FormatSettings& in a signature takes no script argument: it is the
// calling program's configured regional settings. A TVarType parameter or
// result travels as its Integer value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym::lib {

struct TVarTypeElement {
  std::u16string_view Name;
  TVarType Value;
};

std::span<const TVarTypeElement> VarTypeElements();

using TVariantImpl = std::variant<void (*)(Variant&),                                           //
                                  bool (*)(const Variant&),                                     //
                                  int64_t (*)(const Variant&),                                  //
                                  Variant (*)(const Variant&, int64_t, const FormatSettings&),  //
                                  UnicodeString (*)(const Variant&, const FormatSettings&)>;

struct TVariantRoutine {
  std::u16string_view Name;
  // name0, type0, name1, type1, ...; unused slots stay empty.
  std::array<std::u16string_view, 4> Params;
  std::u16string_view ResultType;  // empty for a procedure
  uint8_t Flags;
  bool Magic;  // registered as a magic function (no frame, direct call)
  std::u16string_view ClassName;
  TVariantImpl Impl;
};

std::span<const TVariantRoutine> VariantRoutines();

}  // namespace zym::lib
