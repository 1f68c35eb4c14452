/*
 * Converts floating-point and integer values to and from UTF-16 text, with the decimal separator
 * taken from the settings. General output first reduces the number to rounded decimal digits and
 * an exponent, then lays them out in plain or exponent notation. Float parsing checks the syntax
 * itself while copying it into an ASCII string with a '.' point, which std::from_chars then
 * converts independently of the C locale. The Try parsers write their output only on success; the
 * raising forms wrap them and quote the rejected text in an EConvertError.
 */
#include "zym/util/floatconv.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "zym/util/exceptions.h"
#include "zym/util/format.h"

namespace zym {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Decimal digits and exponent of |v| rounded to `digits` significant digits.
struct Decimal {
  // Digit characters without a terminating zero; n gives the length.
  char d[24];
  int n;    // significant digits kept, trailing zeros removed (at least 1)
  int exp;  // value = d[0].d[1..] x 10^exp
};

// Needs a finite v, since the digits are picked out of scientific text, and at most 24 digits to
// fit d. For example 1234.5 at 15 digits prints as 1.23450000000000e+03 and becomes d = "12345", n
// = 5, exp = 3. The sign is dropped here and left to the caller.
Decimal ToDecimal(double v, int digits) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, digits - 1);
  Decimal dec{};
  const char* p = buf;
  const char* end = r.ptr;
  int n = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') dec.d[n++] = *p;
  int e = 0;
  // from_chars takes a minus but no plus, so a '+' after the 'e' is stepped over.
  std::from_chars(p + 1 + (p[1] == '+'), end, e);
  while (n > 1 && dec.d[n - 1] == '0') --n;
  dec.n = n;
  dec.exp = e;
  return dec;
}

// Rough decimal exponent of a digit string "123.45e6": where its first
// non-zero digit sits. Only its sign matters (overflow or underflow).
long DecimalMagnitude(const std::string& a) {
  size_t ep = a.find('e');
  std::string mant = a.substr(0, ep);
  long exp = 0;
  if (ep != std::string::npos) {
    const char* b = a.data() + ep + 1;
    if (*b == '+') ++b;
    std::from_chars(b, a.data() + a.size(), exp);
  }
  size_t dot = mant.find('.');
  // Without a point, the mantissa counts as ending in one.
  if (dot == std::string::npos) dot = mant.size();
  size_t first = mant.find_first_of("123456789");
  if (first == std::string::npos) return -1;
  // For "123.45" the point is at 3 and the first non-zero digit at 0, giving 2; for "0.001" they
  // are at 1 and 4, giving -3.
  long pos = first < dot ? long(dot - first) - 1 : -long(first - dot);
  return pos + exp;
}

void AppendAscii(UnicodeString& out, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.Append(char16_t(uint8_t(s[i])));
}

}  // namespace

UnicodeString FloatToStrGeneral(double v, const FormatSettings& fs) {
  if (std::isnan(v)) return UnicodeString(u"NAN");
  if (std::isinf(v)) return UnicodeString(v < 0 ? u"-INF" : u"INF");
  // Negative zero also compares equal to 0, so it is written without a sign.
  if (v == 0) return UnicodeString(u"0");
  constexpr int kPrecision = 15;
  Decimal dec = ToDecimal(v, kPrecision);
  UnicodeString out;
  out.Reserve(24);
  if (v < 0) out.Append(u'-');
  // Plain notation covers exponents -5 to 14: 0.00001 stays as it is, while 0.000001 becomes 1E-6
  // and 10 to the 15th becomes 1E15.
  if (dec.exp >= kPrecision || dec.exp < -5) {
    out.Append(char16_t(dec.d[0]));
    if (dec.n > 1) {
      out.Append(fs.DecimalSeparator);
      AppendAscii(out, dec.d + 1, size_t(dec.n - 1));
    }
    out.Append(u'E');
    char eb[8];
    auto r = std::to_chars(eb, eb + sizeof eb, dec.exp);
    AppendAscii(out, eb, size_t(r.ptr - eb));
    return out;
  }
  if (dec.exp < 0) {
    out.Append(u'0');
    out.Append(fs.DecimalSeparator);
    // Writes -exp - 1 zeros after the separator: 0.0012 has exp = -3, so two zeros precede "12".
    for (int i = -1; i > dec.exp; --i) out.Append(u'0');
    AppendAscii(out, dec.d, size_t(dec.n));
    return out;
  }
  int intDigits = dec.exp + 1;
  // Trailing zeros were stripped from d, so they are put back up to the units place: 1200 has n =
  // 2 and exp = 3, giving "12" and then "00".
  for (int i = 0; i < intDigits; ++i) out.Append(i < dec.n ? char16_t(dec.d[i]) : u'0');
  if (dec.n > intDigits) {
    out.Append(fs.DecimalSeparator);
    AppendAscii(out, dec.d + intDigits, size_t(dec.n - intDigits));
  }
  return out;
}

// Fixed notation goes through Format's "%.*f" so both round ties the same
// way (half away from zero, as the Pascal runtimes do).
UnicodeString FloatToStrFixed(double v, int decimals, const FormatSettings& fs) {
  // A negative count of decimals is treated as none.
  if (decimals < 0) decimals = 0;
  return Format(u"%.*f", {int64_t(decimals), v}, fs);
}

bool TryStrToFloat(std::u16string_view s, double& out, const FormatSettings& fs) {
  s = Trim(s);
  if (s.empty() || s.size() > 4096) return false;
  std::string ascii;
  ascii.reserve(s.size());
  size_t i = 0;
  bool neg = false;
  // The sign is kept out of the ASCII copy because from_chars rejects a leading plus; it is
  // applied to the result at the end.
  if (s[i] == u'+' || s[i] == u'-') {
    neg = s[i] == u'-';
    ++i;
  }
  // Counts digits on both sides of the separator, so "5." and ".5" are accepted but a lone
  // separator is not.
  size_t digits = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits) ascii += char(s[i]);
  if (i < s.size() && s[i] == fs.DecimalSeparator) {
    ascii += '.';
    ++i;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits) ascii += char(s[i]);
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += char(s[i++]);
    size_t expDigits = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits) ascii += char(s[i]);
    if (expDigits == 0) return false;
  }
  // Anything left over, such as a second separator or a blank inside the number, rejects the text.
  if (i != s.size()) return false;
  double v = 0;
  auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  // A number out of range still moves ptr past the whole text, so it passes this test and is
  // settled by the next one.
  if (r.ptr != ascii.data() + ascii.size()) return false;
  // Overflow gives infinity, underflow zero, as the runtime's conversion does.
  if (r.ec == std::errc::result_out_of_range) v = DecimalMagnitude(ascii) < 0 ? 0.0 : HUGE_VAL;
  // Negating last also carries the sign to infinity and to zero, so "-0" gives negative zero.
  out = neg ? -v : v;
  return true;
}

double StrToFloat(std::u16string_view s, const FormatSettings& fs) {
  double v;
  // RaiseConvertError does not return, so v is read only after a successful parse.
  if (!TryStrToFloat(s, v, fs)) {
    UnicodeString msg(u"'");
    msg.Append(s);
    msg.Append(u"' is not a valid floating point value");
    RaiseConvertError(std::move(msg));
  }
  return v;
}

// Leading spaces are skipped; anything after the digits, a blank
// included, makes the text no integer (as StrToInt has it).
bool TryStrToInt64(std::u16string_view s, int64_t& out) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[i] == u'+' || s[i] == u'-') {
    neg = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  // The hexadecimal prefix comes after the sign, so "-$10" is -16.
  if (i < s.size() && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Rejects a sign or prefix with no digits after it, such as "-", "$" or "0x".
  if (i >= s.size()) return false;
  uint64_t v = 0;
  const uint64_t base = hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    uint64_t d;
    if (c >= u'0' && c <= u'9') d = uint64_t(c - u'0');
    else if (hex && c >= u'a' && c <= u'f') d = uint64_t(c - u'a' + 10);
    else if (hex && c >= u'A' && c <= u'F') d = uint64_t(c - u'A' + 10);
    else return false;
    // Tests before multiplying, so v * base + d cannot wrap. In decimal, with v =
    // 1844674407370955161 a next digit of 5 just reaches UINT64_MAX and passes, while 6 fails.
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  if (hex) {
    // Hexadecimal text gives the bit pattern: $FFFFFFFFFFFFFFFF is -1.
    out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
  }
  if (neg) {
    // The negative range reaches one further than the positive, so -9223372036854775808 is
    // accepted. The negation is done unsigned because its magnitude does not fit in int64_t.
    if (v > uint64_t(INT64_MAX) + 1) return false;
    out = int64_t(0 - v);
  } else {
    if (v > uint64_t(INT64_MAX)) return false;
    out = int64_t(v);
  }
  return true;
}

int64_t StrToInt64(std::u16string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) {
    UnicodeString msg(u"'");
    // Quotes the text as passed in, leading spaces included, since the parser trims only its own
    // view.
    msg.Append(s);
    msg.Append(u"' is not a valid integer value");
    RaiseConvertError(std::move(msg));
  }
  return v;
}

}  // namespace zym
