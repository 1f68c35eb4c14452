// Format over script values: the elements of an array of const, mapped to
// Format arguments (Integer to %d %u %x %p and '*', Float to %e %f %g %n %m,
// String to %s; Boolean and other kinds fit no conversion) and formatted by
// the engine's Format. A mismatch, a missing argument or a bad specifier
// raises EConvertError "Format '%s' invalid or incompatible with argument".
#pragma once

#include <span>
#include <string_view>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym::lib {

UnicodeString Format(std::u16string_view fmt, std::span<const Variant> args,
                     const FormatSettings& fs = DefaultFormatSettings());

// The run-time error of a Format call whose args argument is neither an
// array constant written in the call nor an open-array parameter.
inline constexpr char16_t kConstantOrOpenArrayExpected[] = u"Constant expression or open array expected";
// Raises EScriptError with that text.
[[noreturn]] void RaiseConstantOrOpenArrayExpected();

}  // namespace zym::lib
