#include "lib/string_format.h"

#include "exec/script_errors.h"
#include "util/format.h"
#include "util/varrec.h"

namespace zym::lib {

UnicodeString Format(std::u16string_view fmt, std::span<const Variant> args, const FormatSettings& fs) {
  TVarRecArrayContainer container(args);
  return zym::Format(fmt, container.Args(), fs);
}

void RaiseConstantOrOpenArrayExpected() { throw EScriptError(UnicodeString(kConstantOrOpenArrayExpected)); }

}  // namespace zym::lib
