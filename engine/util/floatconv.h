// Number <-> text conversions shared by the whole engine (Variant to string,
// FloatToStr, Format, the tokenizer's literals, StrToFloat).
#pragma once

#include <cstdint>
#include <string_view>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"

namespace zym {

// General format: 15 significant digits, trailing zeros removed; fixed
// notation unless the value needs more than 15 integer digits or is below
// 1e-5 in magnitude, then "1E20" / "1.5E-7" (no '+', no exponent padding).
// Infinities and NaN are "INF", "-INF" and "NAN".
UnicodeString FloatToStrGeneral(double v, const FormatSettings& fs = DefaultFormatSettings());

// Fixed notation with `decimals` digits after the separator ("%.*f").
UnicodeString FloatToStrFixed(double v, int decimals, const FormatSettings& fs = DefaultFormatSettings());

// Strict text to float: optional surrounding blanks, optional sign, digits
// with the settings' decimal separator, optional exponent. Correctly rounded.
bool TryStrToFloat(std::u16string_view s, double& out, const FormatSettings& fs = DefaultFormatSettings());
// As TryStrToFloat; raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::u16string_view s, const FormatSettings& fs = DefaultFormatSettings());

// Text to 64-bit integer: optional leading spaces and sign, then decimal
// digits or a hexadecimal form ("$FF", "0xFF"), and nothing after them.
// Out of range fails.
bool TryStrToInt64(std::u16string_view s, int64_t& out);
// As TryStrToInt64; raises EConvertError "'%s' is not a valid integer value".
int64_t StrToInt64(std::u16string_view s);

}  // namespace zym
