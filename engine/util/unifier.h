// The string unifier: one shared copy per distinct identifier text.
#pragma once

#include <string_view>

#include "zym/util/ustring.h"

namespace zym {

// Answers the unified instance of `text`: equal texts give the same instance
// (SameInstance), which is immortal and so free to copy across threads. The
// empty text gives the empty string. Thread-safe.
UnicodeString ShareString(const UnicodeString& text);
UnicodeString ShareString(std::u16string_view text);

}  // namespace zym
