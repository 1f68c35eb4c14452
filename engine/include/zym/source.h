// Script files read as the engine reads them: ReadSourceFile decodes a
// file's bytes (UTF-16 with its byte-order mark, else UTF-8) into the
// engine's text, DecodeSourceBytes does so for bytes a host holds.
#pragma once

#include "zym/lexer/source_reader.h"
