/*
 * Turns the flat name and type list of a registration into parameter records, stopping at the
 * first pair it cannot read, so that a caller gets the whole array or none of it.
 */
#include "zym/front/internal_registry.h"

#include "zym/util/format.h"

namespace zym {

namespace {

// Blanks and control characters at both ends go, as the usual Trim does.
std::u16string_view TrimBlanks(std::u16string_view s) noexcept {
  size_t from = 0, to = s.size();
  while (from < to && s[from] <= u' ') ++from;
  while (to > from && s[to - 1] <= u' ') --to;
  return s.substr(from, to - from);
}

}  // namespace

TParamArray ParseInternalParams(std::span<const std::u16string_view> list, const UnicodeString& routineName) {
  if (list.size() % 2 != 0) throw EGenerationError(Format(kOddParamList, {routineName, int64_t(list.size())}));
  TParamArray params;
  params.reserve(list.size() / 2);
  for (size_t i = 0; i < list.size(); i += 2) {
    std::u16string_view name = list[i];
    TParamRec rec;
    if (!name.empty() && name.front() == u'@') {
      rec.ByRef = true;
      name.remove_prefix(1);
    } else if (!name.empty() && name.front() == u'&') {
      rec.ByRef = true;
      rec.ReadOnly = true;
      name.remove_prefix(1);
    }
    const size_t eq = name.find(u'=');
    if (eq != std::u16string_view::npos) {
      rec.HasDefault = true;
      rec.DefaultCells = TData(1);
      // Only the first "=" splits: "&Sep = a=b" gives a read-only by-reference parameter "Sep"
      // with the default string "a=b". A name ending in "=" still has a default, the empty string.
      rec.DefaultCells[0] = Variant::Str(UnicodeString(TrimBlanks(name.substr(eq + 1))));
      name = TrimBlanks(name.substr(0, eq));
    }
    // Tested after the marker and the default are cut off, so "@" alone or "=5" fails as well. The
    // position in the message counts parameters from 0.
    if (name.empty()) throw EGenerationError(Format(kEmptyParamName, {int64_t(i / 2), routineName}));
    rec.Name = UnicodeString(name);
    if (TrimBlanks(list[i + 1]).empty()) throw EGenerationError(Format(kEmptyParamType, {rec.Name, routineName}));
    rec.TypeName = UnicodeString(list[i + 1]);
    params.push_back(std::move(rec));
  }
  return params;
}

}  // namespace zym
