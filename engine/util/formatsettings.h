// Regional settings used by number and date-time text conversions. The
// engine behaves the same on every machine: a host that wants its locale
// changes the configuration's copy, never the process.
#pragma once

#include "zym/util/ustring.h"

namespace zym {

struct FormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t DateSeparator = u'-';
  char16_t TimeSeparator = u':';
  UnicodeString ShortDateFormat = UnicodeString(u"yyyy-mm-dd");
  UnicodeString LongTimeFormat = UnicodeString(u"hh:nn:ss");
  UnicodeString CurrencyString = UnicodeString(u"$");
  uint8_t CurrencyFormat = 0;    // 0 = "$1", 1 = "1$", 2 = "$ 1", 3 = "1 $"
  uint8_t NegCurrFormat = 1;     // 1 = "-$1"
  uint8_t CurrencyDecimals = 2;
};

// The engine's defaults: ".", "yyyy-mm-dd", "hh:nn:ss".
const FormatSettings& DefaultFormatSettings() noexcept;

// The settings the variant conversions between text and numbers use on
// this thread: those of the run or compilation under way (which set them
// with a TConversionFormats scope), the defaults outside any. So a
// Variant holding '1,5' converts as StrToFloat would in the same run.
const FormatSettings& ConversionFormats() noexcept;

// Makes `settings` the conversion settings of this thread for its
// lifetime; scopes nest. `settings` must outlive the scope.
class TConversionFormats {
 public:
  explicit TConversionFormats(const FormatSettings& settings) noexcept;
  ~TConversionFormats();
  TConversionFormats(const TConversionFormats&) = delete;
  TConversionFormats& operator=(const TConversionFormats&) = delete;

 private:
  const FormatSettings* saved_;
};

}  // namespace zym
