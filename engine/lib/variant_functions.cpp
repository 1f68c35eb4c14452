/*
 * Inspects, clears and converts variants, first following a by-reference cell to its value with
 * Target. VarAsType and VarToStr handle the pairs of float and text themselves with the given
 * settings, and leave the other cases to the engine's general conversions.
 */
#include "zym/lib/variant_functions.h"

#include <utility>

#include "zym/util/celldata.h"
#include "zym/util/exceptions.h"
#include "zym/util/floatconv.h"

namespace zym::lib {

namespace {

// Follows one reference only: the cell reached is returned as it is. For vkRefBlock, aux is the
// index of the cell within the block.
const Variant& Target(const Variant& v) {
  if (v.vt == vkRefStack) return *v.u.ref;
  if (v.vt == vkRefBlock) return v.u.blk->Cells()[v.aux];
  return v;
}

// Reuses the const overload and casts the result back, so that VarClear empties the variable
// referred to and not the reference.
Variant& Target(Variant& v) { return const_cast<Variant&>(Target(std::as_const(v))); }

[[noreturn, gnu::cold, gnu::noinline]] void RaiseCast(uint16_t from, const char16_t* to) {
  UnicodeString msg(u"Could not convert variant of type (");
  msg.Append(VarTypeName(from));
  msg.Append(u") into type (");
  msg.Append(to);
  msg.Append(u')');
  throw EVariantTypeCastError(std::move(msg));
}

}  // namespace

void VarClear(Variant& v) { Target(v).Clear(); }

bool VarIsNull(const Variant& v) { return Target(v).IsNull(); }

bool VarIsEmpty(const Variant& v) { return Target(v).IsEmpty(); }

int64_t VarType(const Variant& v) { return Target(v).VType(); }

Variant VarAsType(const Variant& in, int64_t varType, const FormatSettings& fs) {
  const Variant& v = Target(in);
  // A code that does not fit 16 bits must not wrap onto a valid one.
  if (varType < 0 || varType > 0xFFFF) RaiseCast(v.vt, u"Unknown type");
  const uint16_t code = uint16_t(varType);
  switch (code) {
    case varOleStr:
    case varString:
      if (v.vt == varDouble) return Variant::Str(FloatToStrGeneral(v.AsFloat(), fs));
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
      if (v.vt == varString) {
        double d;
        // Text that does not parse is not an error yet: it leaves the switch and goes to the
        // general conversion.
        if (TryStrToFloat(v.StringView(), d, fs)) return Variant::Float(d);
      }
      break;
    default:
      break;
  }
  return zym::VarAsType(v, code);
}

UnicodeString VarToStr(const Variant& in, const FormatSettings& fs) {
  const Variant& v = Target(in);
  switch (v.vt) {
    case varEmpty:
    case varNull: return {};
    case varDouble: return FloatToStrGeneral(v.AsFloat(), fs);
    default: return VarToUnicodeString(v);
  }
}

}  // namespace zym::lib
