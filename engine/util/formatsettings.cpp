/*
 * Keeps a per-thread pointer to the settings in force; each scope saves the previous pointer and
 * puts it back, so scopes must end in reverse order.
 */
#include "zym/util/formatsettings.h"

namespace zym {

namespace {

// Borrowed, not owned; null outside any scope, which selects the defaults.
thread_local const FormatSettings* conversionFormats = nullptr;

}  // namespace

const FormatSettings& DefaultFormatSettings() noexcept {
  static const FormatSettings settings;
  return settings;
}

const FormatSettings& ConversionFormats() noexcept {
  return conversionFormats ? *conversionFormats : DefaultFormatSettings();
}

TConversionFormats::TConversionFormats(const FormatSettings& settings) noexcept : saved_(conversionFormats) {
  conversionFormats = &settings;
}

TConversionFormats::~TConversionFormats() { conversionFormats = saved_; }

}  // namespace zym
