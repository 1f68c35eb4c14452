// Reading script source files from disk.
#pragma once

#include <string>
#include <string_view>

#include "util/ustring.h"

namespace zym {

// Decodes the bytes of a source file: UTF-16 (either byte order) when they
// start with its byte-order mark, UTF-8 otherwise (a UTF-8 mark is skipped).
UnicodeString DecodeSourceBytes(std::string_view bytes);

// Reads a whole source file; raises EStreamError "Cannot open file \"%s\""
// when it cannot be read.
UnicodeString ReadSourceFile(const std::string& path);

}  // namespace zym
