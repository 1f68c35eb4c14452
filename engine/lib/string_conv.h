// Conversions between strings and numbers or Booleans: Chr, IntToStr,
// StrToInt and its Def forms, IntToHex, HexToInt, IntToBin, BoolToStr,
// StrToBool, FloatToStr, StrToFloat and its Def forms.
//
// Failures raise EConvertError (EChrConvertError for Chr) with the message
// the script sees as a run-time error.
#pragma once

#include <cstdint>
#include <string_view>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym::lib {

// One code unit for 0..$FFFF (surrogate values included), the surrogate pair
// for $10000..$10FFFF; anything else raises EChrConvertError
// "Invalid codepoint: %d".
UnicodeString Chr(int64_t i);

UnicodeString IntToStr(int64_t i);

// Leading blanks (code 32), an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x" or "0x". Hexadecimal text gives the
// 64-bit pattern ("$FFFFFFFFFFFFFFFF" is -1). Anything else, an empty text
// or an overflow fails.
bool TryStrToInt(std::u16string_view str, int64_t& out) noexcept;
// Raises EConvertError "'%s' is not a valid integer value".
int64_t StrToInt(std::u16string_view str);
int64_t StrToIntDef(std::u16string_view str, int64_t def) noexcept;
// `val` converted to a string first; a Variant that has no string form
// (Null, an object) gives `def` too.
int64_t VarToIntDef(const Variant& val, int64_t def);

// Upper-case hexadecimal of the 64-bit pattern, at least `digits` long.
UnicodeString IntToHex(int64_t v, int64_t digits);
// Parses "$" followed by `hexa`; raises EConvertError
// "''%s'' is not a valid integer value" with `hexa`.
int64_t HexToInt(std::u16string_view hexa);
// Binary digits of the 64-bit pattern, at least `digits` long, no further
// leading zeros; IntToBin(0, 0) is empty.
UnicodeString IntToBin(int64_t v, int64_t digits);

UnicodeString BoolToStr(bool b);
// True for "True", "T", "Yes", "Y" and "1", ignoring ASCII case.
bool StrToBool(std::u16string_view str) noexcept;

// The default of FloatToStr's precision: the general 15-digit form.
inline constexpr int64_t kFloatToStrGeneral = 99;
// p = 99: general form; p >= 0: fixed with p decimals; p < 0: rounded
// (ties to even) to a multiple of 10^-p, written without decimals. Only the
// low 32 bits of p count.
UnicodeString FloatToStr(double f, int64_t p = kFloatToStrGeneral,
                         const FormatSettings& fs = DefaultFormatSettings());
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::u16string_view str, const FormatSettings& fs = DefaultFormatSettings());
double StrToFloatDef(std::u16string_view str, double def, const FormatSettings& fs = DefaultFormatSettings());
double VarToFloatDef(const Variant& val, double def, const FormatSettings& fs = DefaultFormatSettings());

}  // namespace zym::lib
