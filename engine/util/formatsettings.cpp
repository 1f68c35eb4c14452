#include "util/formatsettings.h"

namespace zym {

const FormatSettings& DefaultFormatSettings() noexcept {
  static const FormatSettings settings;
  return settings;
}

}  // namespace zym
