// The math library's registration table: one entry per routine, in the
// order the routines are registered, each with its script name, parameter
// list, result type, flags, implementing class and the C++ function that
// computes it.
//
// Left for registration (the internal unit's registry): a loop over
// MathRoutines() that parses each entry's Params as the registry's flat
// parameter list, registers it as a magic function of its result type with
// its Flags, and binds an implementing object that reads the arguments by
// index (Integer parameters as 64-bit integers, Float ones as doubles),
// calls Impl and returns the result. The signature held in Impl says how to
// call it; a leading uint64_t& is the calling execution's RandomState and
// takes no script argument.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace zym::lib {

// Flag bits of a registration.
inline constexpr uint8_t kRoutinePure = 1;        // folded when all arguments are constant
inline constexpr uint8_t kRoutineOverloaded = 2;  // shares its name with another entry
// RandSeed's flags: neither bit set.
inline constexpr uint8_t kRandSeedFlags = 4;

using TMathImpl = std::variant<bool (*)(int64_t),                      //
                               double (*)(),                           //
                               double (*)(double),                     //
                               double (*)(double, double),             //
                               double (*)(double, double, double),     //
                               double (*)(int64_t),                    //
                               double (*)(double, int64_t),            //
                               int64_t (*)(double),                    //
                               int64_t (*)(int64_t),                   //
                               int64_t (*)(int64_t, int64_t),          //
                               int64_t (*)(int64_t, int64_t, int64_t),  //
                               double (*)(uint64_t&),                  //
                               int64_t (*)(uint64_t&, int64_t),        //
                               void (*)(uint64_t&),                    //
                               double (*)(uint64_t&, double, double),  //
                               int64_t (*)(const uint64_t&),           //
                               void (*)(uint64_t&, int64_t)>;

struct TMathRoutine {
  std::u16string_view Name;
  // name0, type0, name1, type1, ...; unused slots stay empty.
  std::array<std::u16string_view, 6> Params;
  std::u16string_view ResultType;  // empty for a procedure
  uint8_t Flags;
  bool Magic;  // registered as a magic function (no frame, direct call)
  std::u16string_view ClassName;
  TMathImpl Impl;
};

std::span<const TMathRoutine> MathRoutines();

}  // namespace zym::lib
