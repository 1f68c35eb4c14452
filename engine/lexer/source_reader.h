// Reading script source files from disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <string_view>

#include "zym/util/ustring.h"

namespace zym {

// Decodes the bytes of a source file: UTF-16 (either byte order) when they
// start with its byte-order mark, UTF-8 otherwise (a UTF-8 mark is skipped).
// Raises EStreamError for a UTF-32 byte-order mark, whose text would read
// as NULs.
UnicodeString DecodeSourceBytes(std::string_view bytes);

// How reading a whole source text ended.
enum TSourceReadResult {
  srOk,
  srTooLarge,  // the source holds more than the limit allows
  srFailed,    // reading failed (the file's or the stream's error state says why)
};

// Reads and decodes a whole source text piece by piece (decoded as
// DecodeSourceBytes does), so that its bytes are never held whole beside
// the text: a source costs about its text alone. A file whose size is
// known reserves the text once. Stops at srTooLarge once the text passes
// `maxChars` characters (0 or less: no limit); raises what
// DecodeSourceBytes raises.
TSourceReadResult ReadSourceText(std::FILE* in, int32_t maxChars, UnicodeString& text);
TSourceReadResult ReadSourceText(std::istream& in, int32_t maxChars, UnicodeString& text);

// "Source file \"%s\" is too large (more than %d characters)"
UnicodeString SourceTooLargeMessage(const UnicodeString& name, int32_t maxChars);

// Reads a whole source file; raises EStreamError "Cannot open file \"%s\""
// when it cannot be read, and the too-large message when it holds more
// than `maxChars` characters (0 or less: no limit).
UnicodeString ReadSourceFile(const std::string& path, int32_t maxChars = 0);

}  // namespace zym
