// The string library as the internal registry takes it: one entry per
// script routine, in registration order, with the routine's name, its
// parameter list in the registry's notation ("@S" a var parameter,
// "p=99" a default), its result type name, its flags and the class name it
// is registered under, next to the adapter that runs it.
//
// What registration still does: for each entry, in this order, register the
// routine as a magic function of its result type (String, Integer, Boolean,
// Float; "array of string" through the Variant base; none through the
// procedure base) with Params and Flags; the magic class's Compute fills a
// TStringCall from the call's arguments (defaults already applied, var
// arguments as references to the variable's cell, the array of const
// argument's elements in OpenArray after checking that it is an array
// constant or an open-array parameter, else
// RaiseConstantOrOpenArrayExpected) and calls the entry's Compute.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "zym/util/formatsettings.h"
#include "zym/util/variant.h"

namespace zym {
class TzymExecution;
class TTypeSymbol;
}  // namespace zym

namespace zym::lib {

// One call of a string routine.
struct TStringCall {
  // The argument cells in parameter order. A var parameter's cell refers to
  // the variable (vkRefStack or vkRefBlock), or is the value itself; either
  // way the routine writes the new value where it points.
  std::span<Variant> Args;
  // The elements of the array of const argument (Format).
  std::span<const Variant> OpenArray;
  // The running execution, for `_`; null leaves texts untranslated.
  TzymExecution* Exec = nullptr;
  // The element type of the array StrSplit makes (the system's String).
  TTypeSymbol* StringType = nullptr;
  // The locale of number conversions and Format; null means the defaults.
  const FormatSettings* Settings = nullptr;
  // Set by the routine unless it is a procedure.
  Variant Result;
};

using TStringCompute = void (*)(TStringCall& call);

// Flag bit 0: the result depends only on the arguments, so calls with
// constant arguments may be folded while compiling.
inline constexpr uint8_t kStringRoutinePure = 1;

struct TStringRoutine {
  std::u16string_view Name;
  // name0, type0, name1, type1, ...; the unused tail is empty.
  std::array<std::u16string_view, 6> Params;
  std::u16string_view ResultType;  // empty for a procedure
  uint8_t Flags;
  std::u16string_view ImplClass;
  TStringCompute Compute;

  // The used part of Params.
  std::span<const std::u16string_view> ParamList() const noexcept;
  bool IsPure() const noexcept { return (Flags & kStringRoutinePure) != 0; }
};

// Every routine of the string library, in registration order.
std::span<const TStringRoutine> StringRoutines() noexcept;

// The entry named `name` (exact spelling), or null.
const TStringRoutine* FindStringRoutine(std::u16string_view name) noexcept;

}  // namespace zym::lib
