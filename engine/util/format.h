// Format: printf-like formatting over UnicodeString, in the Pascal runtime's
// syntax: %[index:][-][width][.precision]type with the types
// d u x e f g n m p s, '*' for width or precision taken from the arguments,
// and %% for a percent sign. Bad specifiers or arguments of the wrong kind
// raise EConvertError. Digits come from locale-free conversions.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"

namespace zym {

struct FormatArg {
  enum Kind : uint8_t { kNone, kInt, kFloat, kString, kBool };

  Kind kind = kNone;
  union {
    int64_t i;
    double d;
    bool b;
  };
  UnicodeString s;

  FormatArg() noexcept : i(0) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  FormatArg(T v) noexcept : kind(kInt), i(int64_t(v)) {}
  FormatArg(bool v) noexcept : kind(kBool), b(v) {}
  FormatArg(double v) noexcept : kind(kFloat), d(v) {}
  FormatArg(UnicodeString v) noexcept : kind(kString), i(0), s(std::move(v)) {}
  FormatArg(std::u16string_view v) : kind(kString), i(0), s(v) {}
  FormatArg(const char16_t* v) : kind(kString), i(0), s(v) {}
  static FormatArg None() noexcept { return FormatArg(); }
};

UnicodeString Format(std::u16string_view fmt, std::span<const FormatArg> args,
                     const FormatSettings& fs = DefaultFormatSettings());
inline UnicodeString Format(std::u16string_view fmt, std::initializer_list<FormatArg> args,
                            const FormatSettings& fs = DefaultFormatSettings()) {
  return Format(fmt, std::span<const FormatArg>(args.begin(), args.size()), fs);
}

}  // namespace zym
