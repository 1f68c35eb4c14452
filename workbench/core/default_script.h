// The editor's content at start-up: the path tracer of default_script.pas,
// built into the program.
#pragma once

#include <string_view>

namespace lumarc {

// UTF-8 source text.
std::string_view DefaultScriptSource() noexcept;

}  // namespace lumarc
