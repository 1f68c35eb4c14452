// The words the editor highlights as keywords: the engine's own keyword set,
// so that the highlighting always agrees with what the compiler reserves.
#pragma once

#include <string>

namespace lumarc {

// The keywords in lower case, separated by single spaces, in the order of
// the engine's token types.
const std::string& EditorKeywords();

}  // namespace lumarc
