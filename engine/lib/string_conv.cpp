#include "zym/lib/string_conv.h"

#include <algorithm>
#include <cmath>

#include "zym/lib/string_args.h"
#include "zym/lib/string_compare.h"
#include "zym/util/exceptions.h"
#include "zym/util/floatconv.h"
#include "zym/util/format.h"

namespace zym::lib {

namespace {

constexpr int64_t kMaxCodePoint = 0x10FFFF;
// The most decimals the exact expansion of a double has (2^-1074 is the
// smallest subnormal).
constexpr int32_t kMaxExactDecimals = 1074;

[[noreturn, gnu::cold, gnu::noinline]] void RaiseNotAnInteger(std::u16string_view quoteOpen, std::u16string_view text,
                                                              std::u16string_view quoteClose) {
  UnicodeString msg(quoteOpen);
  msg.Append(text);
  msg.Append(quoteClose);
  msg.Append(u" is not a valid integer value");
  RaiseConvertError(std::move(msg));
}

// The text of a Variant for the Def conversions; false when it has none.
// A Float is written with the same settings it is then parsed with.
bool VariantText(const Variant& val, UnicodeString& out, const FormatSettings& fs) {
  if (val.IsFloat()) {
    out = FloatToStrGeneral(val.AsFloat(), fs);
    return true;
  }
  try {
    out = val.ToString();
    return true;
  } catch (const EVariantError&) {
    return false;
  }
}

}  // namespace

UnicodeString Chr(int64_t i) {
  if (i < 0 || i > kMaxCodePoint) [[unlikely]] {
    UnicodeString msg(u"Invalid codepoint: ");
    msg.Append(UnicodeString::FromInt(i));
    throw EChrConvertError(std::move(msg));
  }
  if (i < 0x10000) return UnicodeString(1, char16_t(i));
  const auto c = uint32_t(i - 0x10000);
  const char16_t pair[2] = {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
  return UnicodeString(pair, 2);
}

UnicodeString IntToStr(int64_t i) { return UnicodeString::FromInt(i); }

bool TryStrToInt(std::u16string_view s, int64_t& out) noexcept {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  uint64_t base = 10;
  if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    const char16_t c = s[i];
    uint64_t d;
    if (c >= u'0' && c <= u'9') d = uint64_t(c - u'0');
    else if (base == 16 && c >= u'a' && c <= u'f') d = uint64_t(c - u'a' + 10);
    else if (base == 16 && c >= u'A' && c <= u'F') d = uint64_t(c - u'A' + 10);
    else return false;
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  if (base == 16) {
    out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
  }
  if (v > uint64_t(INT64_MAX) + (neg ? 1 : 0)) return false;
  out = neg ? int64_t(0 - v) : int64_t(v);
  return true;
}

int64_t StrToInt(std::u16string_view str) {
  int64_t v;
  if (!TryStrToInt(str, v)) RaiseNotAnInteger(u"'", str, u"'");
  return v;
}

int64_t StrToIntDef(std::u16string_view str, int64_t def) noexcept {
  int64_t v;
  return TryStrToInt(str, v) ? v : def;
}

int64_t VarToIntDef(const Variant& val, int64_t def) {
  UnicodeString text;
  if (!VariantText(val, text, DefaultFormatSettings())) return def;
  return StrToIntDef(text, def);
}

UnicodeString IntToHex(int64_t v, int64_t digits) {
  char16_t buf[16];
  int len = 0;
  for (auto u = uint64_t(v); u != 0 || len == 0; u >>= 4) buf[len++] = u"0123456789ABCDEF"[u & 15];
  const int64_t width = std::max<int64_t>(Arg32(digits), len);
  CheckResultLength(width);
  UnicodeString out(int32_t(width - len), u'0');
  for (int k = len - 1; k >= 0; --k) out.Append(buf[k]);
  return out;
}

int64_t HexToInt(std::u16string_view hexa) {
  UnicodeString text(u"$");
  text.Append(hexa);
  int64_t v;
  if (!TryStrToInt(text, v)) RaiseNotAnInteger(u"''", hexa, u"''");
  return v;
}

// Digits come out least significant first while the rest of the value is
// not zero or fewer than `digits` were written (a logical shift, so a
// negative value gives all 64).
UnicodeString IntToBin(int64_t v, int64_t digits) {
  const int64_t want = Arg32(digits);
  int len = 0;
  for (auto u = uint64_t(v); u != 0; u >>= 1) ++len;
  const int64_t width = std::max<int64_t>(want, len);
  CheckResultLength(width);
  UnicodeString out(int32_t(width), u'0');
  if (width == 0) return out;
  char16_t* p = out.MakeUnique();
  auto u = uint64_t(v);
  for (int64_t k = width - 1; u != 0; --k, u >>= 1) p[k] = (u & 1) ? u'1' : u'0';
  return out;
}

UnicodeString BoolToStr(bool b) { return UnicodeString(b ? u"True" : u"False"); }

bool StrToBool(std::u16string_view str) noexcept {
  for (std::u16string_view t : {u"True", u"T", u"Yes", u"Y", u"1"})
    if (SameText(str, t)) return true;
  return false;
}

UnicodeString FloatToStr(double f, int64_t p, const FormatSettings& fs) {
  const auto prec = int32_t(uint32_t(uint64_t(p)));  // the low 32 bits
  if (prec == kFloatToStrGeneral) return FloatToStrGeneral(f, fs);
  if (prec >= 0) {
    // A double's exact decimal expansion ends within kMaxExactDecimals
    // digits, so further decimals are zeros; they are appended here rather
    // than asked of Format, which refuses precisions of that size.
    if (prec <= kMaxExactDecimals || !std::isfinite(f)) return FloatToStrFixed(f, std::min(prec, kMaxExactDecimals), fs);
    CheckResultLength(int64_t(prec) + 330);  // 309 integer digits at most, sign, separator
    UnicodeString out = FloatToStrFixed(f, kMaxExactDecimals, fs);
    out.Append(UnicodeString(prec - kMaxExactDecimals, u'0'));
    return out;
  }
  // Rounded to a multiple of 10^-prec. Dividing by the exact power of ten
  // (rather than multiplying by its inexact reciprocal) keeps ties exact:
  // 1250 with prec -2 is 12.5 hundreds, which goes to the even 12. A power
  // beyond the Float range leaves nothing of any finite value.
  double value = f;
  if (std::isfinite(f)) {
    const double scale = std::pow(10.0, -double(prec));
    value = std::isinf(scale) ? 0.0 : std::nearbyint(f / scale) * scale;
  }
  return FloatToStrFixed(value, 0, fs);
}

double StrToFloat(std::u16string_view str, const FormatSettings& fs) { return zym::StrToFloat(str, fs); }

double StrToFloatDef(std::u16string_view str, double def, const FormatSettings& fs) {
  double v;
  return TryStrToFloat(str, v, fs) ? v : def;
}

double VarToFloatDef(const Variant& val, double def, const FormatSettings& fs) {
  UnicodeString text;
  if (!VariantText(val, text, fs)) return def;
  return StrToFloatDef(text, def, fs);
}

}  // namespace zym::lib
