// Format: the Pascal runtime's formatting routine.
//
// A specifier is %[index:][-][width][.precision]type; index, width and
// precision may each be '*', which takes an integer from the arguments. The
// index moves the argument position for this and every later specifier.
// Float texts are built from the exact decimal expansion of the double and
// rounded half away from zero, as the runtime does ("%.2f" of 0.125 is
// "0.13"), so no digit ever comes from a locale-dependent conversion.
#include "zym/util/format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

#include "zym/util/exceptions.h"
#include "zym/util/floatconv.h"

namespace zym {

namespace {

// Message of every failure: a bad specifier, a missing argument or an
// argument of the wrong kind. The format string goes between the parts.
constexpr std::u16string_view kInvalidFormatHead = u"Format '";
constexpr std::u16string_view kInvalidFormatTail = u"' invalid or incompatible with argument";

// Largest width, precision or index a specifier may ask for; larger values
// are refused as malformed rather than building strings of gigabytes.
constexpr int64_t kMaxFieldSize = int64_t(1) << 24;

// Significant digits of %e and %g: 15 by default; requests are held to the
// range the runtime produces for a double (fewer than 2 gives 2, more than
// 17 gives 17, since a double carries no more).
constexpr int kDefaultSignificant = 15;
constexpr int kMinSignificant = 2;
constexpr int kMaxSignificant = 17;
// Decimals of %f and %n when the specifier gives none (%m uses the
// settings' CurrencyDecimals).
constexpr int kDefaultDecimals = 2;

[[noreturn, gnu::cold, gnu::noinline]] void RaiseInvalidFormat(std::u16string_view fmt) {
  UnicodeString msg(kInvalidFormatHead);
  msg.Append(fmt);
  msg.Append(kInvalidFormatTail);
  RaiseConvertError(std::move(msg));
}

// Appends `text` padded with blanks to `width` code units, on the left
// unless `left` asks for left justification.
void AppendField(UnicodeString& out, std::u16string_view text, int64_t width, bool left) {
  int64_t pad = width - int64_t(text.size());
  if (pad > 0 && !left) out.Append(UnicodeString(int32_t(pad), u' '));
  out.Append(text);
  if (pad > 0 && left) out.Append(UnicodeString(int32_t(pad), u' '));
}

void AppendAscii(std::u16string& out, const char* first, const char* last) {
  for (; first < last; ++first) out.push_back(char16_t(uint8_t(*first)));
}

// ---- integers ------------------------------------------------------------

// Decimal or upper-case hexadecimal digits of `v`, zero-padded to at least
// `minDigits`.
std::u16string UnsignedText(uint64_t v, int base, int64_t minDigits) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  std::u16string out;
  int64_t len = r.ptr - buf;
  if (minDigits > len) out.assign(size_t(minDigits - len), u'0');
  for (const char* p = buf; p < r.ptr; ++p)
    out.push_back(*p >= 'a' ? char16_t(*p - 'a' + 'A') : char16_t(*p));
  return out;
}

// ---- floats --------------------------------------------------------------

// Significant decimal digits of a finite magnitude: value = d[0].d[1..] x
// 10^exp. No leading or trailing zeros; empty for zero.
struct Digits {
  std::string d;
  int exp = 0;

  char At(int power) const {  // the digit standing for 10^power
    int idx = exp - power;
    return idx >= 0 && idx < int(d.size()) ? d[size_t(idx)] : '0';
  }
  bool IsZero() const { return d.empty(); }
};

// The exact decimal expansion of |v|. A double m x 2^-k (m odd) has exactly
// k decimals, so fixed notation with k decimals loses nothing.
Digits ExactDigits(double v) {
  Digits r;
  v = std::fabs(v);
  if (v == 0) return r;
  int e2;
  double m = std::frexp(v, &e2);
  auto mant = uint64_t(std::ldexp(m, 53));
  int lowBit = e2 - 53 + std::countr_zero(mant);
  int decimals = lowBit < 0 ? -lowBit : 0;
  std::string buf(size_t(decimals) + 320, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  int intLen = 0;
  bool afterPoint = false;
  for (const char* p = buf.data(); p < res.ptr; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    if (!afterPoint) ++intLen;
    r.d.push_back(*p);
  }
  size_t lead = r.d.find_first_not_of('0');
  r.exp = intLen - 1 - int(lead);
  r.d.erase(0, lead);
  r.d.erase(r.d.find_last_not_of('0') + 1);
  return r;
}

// Keeps `keep` significant digits, rounding half away from zero; the digits
// are exact, so a dropped "5" with nothing after it is a true tie. `keep`
// may be 0 (only a carry into a new leading digit survives) or negative.
void RoundDigits(Digits& x, int keep) {
  if (int(x.d.size()) <= keep) return;
  if (keep < 0) {
    x = Digits();
    return;
  }
  bool up = x.d[size_t(keep)] >= '5';
  x.d.resize(size_t(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && x.d[size_t(i)] == '9') x.d[size_t(i--)] = '0';
    if (i < 0) {
      x.d.insert(x.d.begin(), '1');
      ++x.exp;
    } else {
      ++x.d[size_t(i)];
    }
  }
  x.d.erase(x.d.find_last_not_of('0') + 1);
  if (x.d.empty()) x.exp = 0;
}

// Fixed notation of an already rounded magnitude: integer digits (grouped
// by `thousand` when it is not NUL), then `decimals` decimals.
std::u16string FixedDigits(const Digits& x, int64_t decimals, char16_t decimal, char16_t thousand) {
  std::u16string out;
  int top = x.IsZero() || x.exp < 0 ? 0 : x.exp;
  for (int p = top; p >= 0; --p) {
    out.push_back(char16_t(x.At(p)));
    if (thousand != 0 && p > 0 && p % 3 == 0) out.push_back(thousand);
  }
  if (decimals > 0) {
    out.push_back(decimal);
    for (int64_t p = 1; p <= decimals; ++p) out.push_back(char16_t(x.At(-int(p))));
  }
  return out;
}

// %f, %n and the number inside %m: the magnitude rounded to `decimals`.
// `negative` is cleared when the value rounds to zero ("-0.00" is "0.00").
std::u16string FixedText(double v, int64_t decimals, char16_t thousand, const FormatSettings& fs, bool& negative) {
  Digits x = ExactDigits(v);
  RoundDigits(x, x.exp + 1 + int(decimals));
  negative = std::signbit(v) && !x.IsZero();
  return FixedDigits(x, decimals, fs.DecimalSeparator, thousand);
}

// %e: "d.ddd" with `digits` significant digits, 'E', a sign and at least
// three exponent digits.
std::u16string ScientificText(double v, int digits, const FormatSettings& fs) {
  Digits x = ExactDigits(v);
  RoundDigits(x, digits);
  std::u16string out;
  if (std::signbit(v) && !x.IsZero()) out.push_back(u'-');
  out.push_back(char16_t(x.At(x.exp)));
  out.push_back(fs.DecimalSeparator);
  for (int i = 1; i < digits; ++i) out.push_back(char16_t(x.At(x.exp - i)));
  out.push_back(u'E');
  out.push_back(x.exp < 0 ? u'-' : u'+');
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, x.exp < 0 ? -x.exp : x.exp);
  for (auto n = r.ptr - buf; n < 3; ++n) out.push_back(u'0');
  AppendAscii(out, buf, r.ptr);
  return out;
}

// %g with a precision other than the default: the shortest text with at
// most `digits` significant digits; fixed notation unless the value needs
// more than `digits` integer digits or is below 1e-5, then "1.5E-7".
std::u16string GeneralText(double v, int digits, const FormatSettings& fs) {
  Digits x = ExactDigits(v);
  RoundDigits(x, digits);
  if (x.IsZero()) return u"0";
  std::u16string out;
  if (std::signbit(v)) out.push_back(u'-');
  int n = int(x.d.size());
  if (x.exp >= digits || x.exp < -5) {
    out.push_back(char16_t(x.d[0]));
    if (n > 1) {
      out.push_back(fs.DecimalSeparator);
      AppendAscii(out, x.d.data() + 1, x.d.data() + n);
    }
    out.push_back(u'E');
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, x.exp);
    AppendAscii(out, buf, r.ptr);
    return out;
  }
  int last = std::min(0, x.exp - n + 1);  // lowest power with a digit
  for (int p = std::max(0, x.exp); p >= last; --p) {
    if (p == -1) out.push_back(fs.DecimalSeparator);
    out.push_back(char16_t(x.At(p)));
  }
  return out;
}

// %m: the number placed with the currency string as the settings say
// (positive forms 0-3, negative forms 0-15 of the runtime; other values
// fall back to "$1" and "-$1").
std::u16string MoneyText(double v, int64_t decimals, const FormatSettings& fs) {
  bool negative;
  std::u16string n = FixedText(v, decimals, fs.ThousandSeparator, fs, negative);
  std::u16string c(fs.CurrencyString.view());
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return n + c;
      case 2: return c + u' ' + n;
      case 3: return n + u' ' + c;
      default: return c + n;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + n + u')';
    case 2: return c + u'-' + n;
    case 3: return c + n + u'-';
    case 4: return u'(' + n + c + u')';
    case 5: return u'-' + n + c;
    case 6: return n + u'-' + c;
    case 7: return n + c + u'-';
    case 8: return u'-' + n + u' ' + c;
    case 9: return u"-" + c + u' ' + n;
    case 10: return n + u' ' + c + u'-';
    case 11: return c + u' ' + n + u'-';
    case 12: return c + u" -" + n;
    case 13: return n + u"- " + c;
    case 14: return u"(" + c + u' ' + n + u')';
    case 15: return u'(' + n + u' ' + c + u')';
    default: return u'-' + c + n;
  }
}

// Text of one float conversion; `type` is lower case, `precision` -1 when
// the specifier gives none. Infinities and NaN read "INF", "-INF", "NAN"
// whatever the conversion, as FloatToStr writes them.
std::u16string FloatText(char16_t type, double v, int64_t precision, const FormatSettings& fs) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
  auto significant = [&] {
    if (precision < 0) return kDefaultSignificant;
    return int(std::clamp<int64_t>(precision, kMinSignificant, kMaxSignificant));
  };
  switch (type) {
    case u'e': return ScientificText(v, significant(), fs);
    case u'g': {
      int digits = significant();
      if (digits == kDefaultSignificant) return std::u16string(FloatToStrGeneral(v, fs).view());
      return GeneralText(v, digits, fs);
    }
    case u'm': return MoneyText(v, precision < 0 ? fs.CurrencyDecimals : precision, fs);
    default: {  // 'f', 'n'
      bool negative;
      std::u16string n = FixedText(v, precision < 0 ? kDefaultDecimals : precision,
                                   type == u'n' ? fs.ThousandSeparator : u'\0', fs, negative);
      return negative ? u'-' + n : n;
    }
  }
}

}  // namespace

UnicodeString Format(std::u16string_view fmt, std::span<const FormatArg> args, const FormatSettings& fs) {
  UnicodeString out;
  out.Reserve(int32_t(fmt.size()) + 16);
  size_t next = 0;  // argument position
  size_t i = 0;
  const size_t n = fmt.size();

  auto takeArg = [&]() -> const FormatArg& {
    if (next >= args.size()) RaiseInvalidFormat(fmt);
    return args[next++];
  };
  // A decimal number or '*' at i: false when neither is there. A '*' takes
  // an integer argument and may be negative; the callers decide.
  auto readNumber = [&](int64_t& value) {
    if (i < n && fmt[i] == u'*') {
      ++i;
      const FormatArg& a = takeArg();
      if (a.kind != FormatArg::kInt || a.i > kMaxFieldSize || a.i < -kMaxFieldSize) RaiseInvalidFormat(fmt);
      value = a.i;
      return true;
    }
    if (i >= n || fmt[i] < u'0' || fmt[i] > u'9') return false;
    value = 0;
    for (; i < n && fmt[i] >= u'0' && fmt[i] <= u'9'; ++i) {
      value = value * 10 + (fmt[i] - u'0');
      if (value > kMaxFieldSize) RaiseInvalidFormat(fmt);
    }
    return true;
  };

  while (i < n) {
    size_t pct = fmt.find(u'%', i);
    if (pct == std::u16string_view::npos) pct = n;
    out.Append(fmt.substr(i, pct - i));
    if (pct == n) break;
    i = pct + 1;
    if (i < n && fmt[i] == u'%') {
      out.Append(u'%');
      ++i;
      continue;
    }

    int64_t number = 0;
    bool have = readNumber(number);
    if (have && i < n && fmt[i] == u':') {
      if (number < 0) RaiseInvalidFormat(fmt);
      next = size_t(number);
      ++i;
      have = false;
    }
    bool left = false;
    if (!have) {
      if (i < n && fmt[i] == u'-') {
        left = true;
        ++i;
      }
      have = readNumber(number);
    }
    // A negative width from '*' counts by its size.
    int64_t width = have ? (number < 0 ? -number : number) : 0;
    int64_t precision = -1;
    if (i < n && fmt[i] == u'.') {
      ++i;
      if (!readNumber(precision) || precision < 0) precision = 0;
    }
    if (i >= n) RaiseInvalidFormat(fmt);
    char16_t type = fmt[i++];
    if (type >= u'A' && type <= u'Z') type = char16_t(type - u'A' + u'a');

    // Boolean arguments fit no conversion, %s included: the runtime raises
    // for them like for any other mismatch.
    const FormatArg& a = takeArg();
    switch (type) {
      case u'd':
      case u'u':
      case u'x': {
        if (a.kind != FormatArg::kInt) RaiseInvalidFormat(fmt);
        std::u16string text;
        if (type == u'x') {
          text = UnsignedText(uint64_t(a.i), 16, precision);
        } else if (type == u'u' || a.i >= 0) {
          text = UnsignedText(uint64_t(a.i), 10, precision);
        } else {
          text = u'-' + UnsignedText(0 - uint64_t(a.i), 10, precision);
        }
        AppendField(out, text, width, left);
        break;
      }
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm':
        if (a.kind != FormatArg::kFloat) RaiseInvalidFormat(fmt);
        AppendField(out, FloatText(type, a.d, precision, fs), width, left);
        break;
      case u'p':
        // An integer shows as the 16 hex digits of an address; the empty
        // (nil) argument as sixteen zeros.
        if (a.kind != FormatArg::kInt && a.kind != FormatArg::kNone) RaiseInvalidFormat(fmt);
        AppendField(out, UnsignedText(a.kind == FormatArg::kInt ? uint64_t(a.i) : 0, 16, 16), width, left);
        break;
      case u's': {
        if (a.kind != FormatArg::kString) RaiseInvalidFormat(fmt);
        std::u16string_view s = a.s.view();
        if (precision >= 0 && size_t(precision) < s.size()) s = s.substr(0, size_t(precision));
        AppendField(out, s, width, left);
        break;
      }
      default: RaiseInvalidFormat(fmt);
    }
  }
  return out;
}

}  // namespace zym
