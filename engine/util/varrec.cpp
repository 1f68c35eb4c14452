#include "zym/util/varrec.h"

#include "zym/util/celldata.h"

namespace zym {

namespace {

const Variant& Referenced(const Variant& v) {
  if (v.vt == vkRefStack) return *v.u.ref;
  if (v.vt == vkRefBlock) return v.u.blk->Cells()[v.aux];
  return v;
}

}  // namespace

TVarRecArrayContainer::TVarRecArrayContainer(std::span<const Variant> values) {
  args_.reserve(values.size());
  for (const Variant& v : values) Add(v);
}

void TVarRecArrayContainer::Add(const Variant& v) { args_.push_back(ToFormatArg(v)); }

// The cell's payload is its 64-bit integer or its double; the host codes
// narrower than those are read from the same fields.
FormatArg TVarRecArrayContainer::ToFormatArg(const Variant& in) {
  const Variant& v = Referenced(in);
  switch (v.vt) {
    case varBoolean: return FormatArg(v.AsBool());
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return FormatArg(v.AsInt());
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: return FormatArg(v.AsFloat());
    case varString: return FormatArg(v.AsString());
    default: return FormatArg::None();
  }
}

}  // namespace zym
