/*
 * Embeds the script in static storage and returns a view excluding the final zero.
 */
#include "core/default_script.h"

namespace lumarc {

std::string_view DefaultScriptSource() noexcept {
  static constexpr char kSource[] = {
#include "default_script.inc"
      , '\0'};
  return {kSource, sizeof(kSource) - 1};
}

}  // namespace lumarc
