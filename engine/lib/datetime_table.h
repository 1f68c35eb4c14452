// The date-time library's registration table: one entry per routine, in
// registration order, with its script name, parameter list, result type,
// flags (0 throughout: none of these routines folds, the clock and the
// "0 = now" rule make them impure), implementing class and C++ function.
//
// Left for registration: a loop over DateTimeRoutines() that parses Params
// as the registry's flat parameter list ("@y" is a var parameter) and
// registers each entry with its result type and Flags; Magic entries become
// magic functions reading their arguments by index, the others (DecodeDate,
// DecodeTime) ordinary internal functions that read dt and write the var
// parameters by name through the program-info accessor, as Integers. A
// trailing const FormatSettings& in a signature takes no script argument:
// it is the calling program's configured regional settings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"

namespace zym::lib {

using TDateTimeImpl =
    std::variant<double (*)(),                                                             //
                 double (*)(double),                                                       //
                 UnicodeString (*)(double, const FormatSettings&),                         //
                 double (*)(const UnicodeString&, const FormatSettings&),                  //
                 double (*)(const UnicodeString&, double, const FormatSettings&),          //
                 UnicodeString (*)(const UnicodeString&, double, const FormatSettings&),   //
                 int64_t (*)(double),                                                      //
                 bool (*)(int64_t),                                                        //
                 double (*)(double, int64_t),                                              //
                 void (*)(double, int64_t&, int64_t&, int64_t&),                           //
                 double (*)(int64_t, int64_t, int64_t),                                    //
                 void (*)(double, int64_t&, int64_t&, int64_t&, int64_t&),                 //
                 double (*)(int64_t, int64_t, int64_t, int64_t)>;

struct TDateTimeRoutine {
  std::u16string_view Name;
  // name0, type0, name1, type1, ...; unused slots stay empty.
  std::array<std::u16string_view, 10> Params;
  std::u16string_view ResultType;  // empty for a procedure
  uint8_t Flags;
  bool Magic;  // registered as a magic function (no frame, direct call)
  std::u16string_view ClassName;
  TDateTimeImpl Impl;
};

std::span<const TDateTimeRoutine> DateTimeRoutines();

}  // namespace zym::lib
