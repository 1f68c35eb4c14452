/*
 * Adapts script values to the argument records the engine's formatter takes, and raises the script
 * error for an args argument of the wrong kind.
 */
#include "zym/lib/string_format.h"

#include "zym/exec/script_errors.h"
#include "zym/util/format.h"
#include "zym/util/varrec.h"

namespace zym::lib {

UnicodeString Format(std::u16string_view fmt, std::span<const Variant> args, const FormatSettings& fs) {
  TVarRecArrayContainer container(args);
  return zym::Format(fmt, container.Args(), fs);
}

void RaiseConstantOrOpenArrayExpected() { throw EScriptError(UnicodeString(kConstantOrOpenArrayExpected)); }

}  // namespace zym::lib
