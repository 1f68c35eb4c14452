// Minimal Format: %s, %d and %%. The full runtime syntax replaces this.
#include "util/format.h"

#include "util/exceptions.h"
#include "util/floatconv.h"

namespace zym {

UnicodeString Format(std::u16string_view fmt, std::span<const FormatArg> args, const FormatSettings&) {
  UnicodeString out;
  size_t next = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    char16_t c = fmt[i];
    if (c != u'%' || i + 1 >= fmt.size()) {
      out.Append(c);
      continue;
    }
    char16_t t = fmt[++i];
    if (t == u'%') {
      out.Append(u'%');
      continue;
    }
    if (next >= args.size()) RaiseConvertError(UnicodeString(u"Format string is invalid or incompatible with argument"));
    const FormatArg& a = args[next++];
    if (t == u's' && a.kind == FormatArg::kString) out.Append(a.s);
    else if (t == u'd' && a.kind == FormatArg::kInt) out.Append(UnicodeString::FromInt(a.i));
    else RaiseConvertError(UnicodeString(u"Format string is invalid or incompatible with argument"));
  }
  return out;
}

}  // namespace zym
