// The registration contract of the built-in routines: how a library
// describes a routine (its implementing class, name, parameter list, result
// type and flags) and how the flat parameter list of a registration is read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "zym/symbols/func_symbols.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TSymbolTable;
class TInternalFunction;

// Bits of a registration's flags.
enum TInternalFunctionFlag : uint8_t {
  // The result depends only on the arguments: calls with constant arguments
  // may be folded at compile time.
  iffStateless = 1u << 0,
  iffOverloaded = 1u << 1,
};

// The virtual constructor of an implementing class: makes the object, which
// creates its routine symbol in `table` (see TInternalFunction::Generate).
// Failures raise (an unknown type name raises EGenerationError).
using TInternalFunctionFactory = Ref<TInternalFunction> (*)(TSymbolTable& table, uint8_t flags,
                                                           const UnicodeString& resultTypeName,
                                                           const TParamArray& params, const UnicodeString& name);

// An implementing class: its descriptor (for messages and tests) and its
// virtual constructor.
struct TInternalFunctionClass {
  const ClassInfo* Info = nullptr;
  TInternalFunctionFactory Create = nullptr;
};

// The class record of T, a subclass of TInternalFunction that can be made
// without arguments.
template <class T>
Ref<TInternalFunction> CreateInternalFunction(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName,
                                              const TParamArray& params, const UnicodeString& name);
template <class T>
constexpr TInternalFunctionClass InternalClass() noexcept {
  return {&T::kClassInfo, &CreateInternalFunction<T>};
}

// One registry entry.
struct TRegisteredInternalFunction {
  TInternalFunctionClass ImplClass;
  UnicodeString RoutineName;
  TParamArray ParamList;  // parsed at registration
  UnicodeString ResultTypeName;  // empty for a procedure
  uint8_t Flags = 0;
};

// Raised for a parameter list that cannot be read.
inline constexpr char16_t kOddParamList[] =
    u"Parameter list of \"%s\" must alternate names and types (%d entries given)";
inline constexpr char16_t kEmptyParamName[] = u"Parameter %d of \"%s\" has no name";
inline constexpr char16_t kEmptyParamType[] = u"Parameter \"%s\" of \"%s\" has no type";

/* Reads a flat list name0, type0, name1, type1, ... A name may carry
   markers, read in this order: a first character "@" makes a var
   parameter, "&" a const parameter (the marker is removed); then, if the
   rest contains "=", the text after the first "=" (trimmed of blanks) is the
   default value, kept as a string, and the text before it (trimmed) is the
   name. An odd count, an empty name or an empty type name raises
   EGenerationError naming `routineName`. */
TParamArray ParseInternalParams(std::span<const std::u16string_view> list, const UnicodeString& routineName);
inline TParamArray ParseInternalParams(std::initializer_list<std::u16string_view> list,
                                       const UnicodeString& routineName) {
  return ParseInternalParams(std::span<const std::u16string_view>(list.begin(), list.size()), routineName);
}

}  // namespace zym
