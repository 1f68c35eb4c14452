// Variant: the 16-byte tagged value that is also the data-stack cell.
//
// `vt` is the host variant type code (varInt64 = 20, varString = 258, ...),
// so asking for a value's type is a field read. `managed` is 1 exactly when
// the payload holds a counted pointer; copy and clear test it and take an
// out-of-line slow path only then, so plain numbers copy as 16 bytes.
// Private kinds (0x7F01..) are references and lazy arguments used by the
// interpreter's parameter passing; they never reach scripts or hosts.
#pragma once

#include <cstdint>
#include <cstring>

#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

struct CellBlock;

// Host variant type codes.
enum TVarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varDispatch = 9,
  varError = 10,
  varBoolean = 11,
  varVariant = 12,
  varUnknown = 13,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varStrArg = 72,
  varAny = 257,
  varString = 258,
  varTypeMask = 4095,
  varArray = 8192,
  varByRef = 16384,
};

// Private cell kinds of the interpreter.
enum : uint16_t {
  vkRefStack = 0x7F01,  // var/const parameter: pointer to a data-stack cell (not counted)
  vkRefBlock = 0x7F02,  // var parameter: counted heap block + cell index
  vkLazy = 0x7F03,      // lazy argument: node + caller's frame base index
};

struct Variant {
  union Payload {
    int64_t i;
    double d;
    uint64_t b;  // Boolean: 0 or 1
    StrRep* s;
    TRefCountedObject* obj;
    Variant* ref;
    CellBlock* blk;
    const void* lazy;
  } u;
  int32_t aux;    // vkRefBlock: cell index; vkLazy: caller's frame base
  uint16_t vt;    // TVarType code or private kind
  uint8_t managed;
  uint8_t spare;

  Variant() noexcept : u{0}, aux(0), vt(varEmpty), managed(0), spare(0) {}
  Variant(const Variant& o) noexcept {
    std::memcpy(static_cast<void*>(this), &o, sizeof(Variant));
    if (managed) RetainPayload();
  }
  Variant(Variant&& o) noexcept {
    std::memcpy(static_cast<void*>(this), &o, sizeof(Variant));
    o.vt = varEmpty;
    o.managed = 0;
  }
  ~Variant() {
    if (managed) ReleasePayload();
  }
  Variant& operator=(const Variant& o) noexcept {
    if ((managed | o.managed) == 0) {
      std::memcpy(static_cast<void*>(this), &o, sizeof(Variant));
    } else if (this != &o) {
      Variant tmp(o);
      Swap(tmp);
    }
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      if (managed) ReleasePayload();
      std::memcpy(static_cast<void*>(this), &o, sizeof(Variant));
      o.vt = varEmpty;
      o.managed = 0;
    }
    return *this;
  }
  void Swap(Variant& o) noexcept {
    alignas(Variant) unsigned char t[sizeof(Variant)];
    std::memcpy(t, this, sizeof(Variant));
    std::memcpy(static_cast<void*>(this), &o, sizeof(Variant));
    std::memcpy(static_cast<void*>(&o), t, sizeof(Variant));
  }

  // Factories.
  static Variant Int(int64_t v) noexcept {
    Variant r;
    r.vt = varInt64;
    r.u.i = v;
    return r;
  }
  static Variant Float(double v) noexcept {
    Variant r;
    r.vt = varDouble;
    r.u.d = v;
    return r;
  }
  static Variant Bool(bool v) noexcept {
    Variant r;
    r.vt = varBoolean;
    r.u.b = v ? 1 : 0;
    return r;
  }
  static Variant Str(UnicodeString s) noexcept {
    Variant r;
    r.vt = varString;
    r.u.s = s.DetachRep();
    r.managed = r.u.s != nullptr;
    return r;
  }
  // An interface reference (script object, dynamic array, routine value).
  static Variant Obj(TRefCountedObject* o) noexcept {
    Variant r;
    r.vt = varUnknown;
    r.u.obj = o;
    if (o) {
      o->Retain();
      r.managed = 1;
    }
    return r;
  }
  static Variant Null() noexcept {
    Variant r;
    r.vt = varNull;
    return r;
  }
  static Variant StackRef(Variant* cell) noexcept {
    Variant r;
    r.vt = vkRefStack;
    r.u.ref = cell;
    return r;
  }
  static Variant BlockRef(CellBlock* block, int32_t index) noexcept;
  static Variant Lazy(const void* node, int32_t base) noexcept {
    Variant r;
    r.vt = vkLazy;
    r.u.lazy = node;
    r.aux = base;
    return r;
  }

  uint16_t VType() const noexcept { return vt; }
  bool IsEmpty() const noexcept { return vt == varEmpty; }
  bool IsNull() const noexcept { return vt == varNull; }
  bool IsInt() const noexcept { return vt == varInt64; }
  bool IsFloat() const noexcept { return vt == varDouble; }
  bool IsBool() const noexcept { return vt == varBoolean; }
  bool IsString() const noexcept { return vt == varString; }
  bool IsInterface() const noexcept { return vt == varUnknown; }

  void Clear() noexcept {
    if (managed) ReleasePayload();
    // All zero bits are the empty cell (spare included).
    std::memset(static_cast<void*>(this), 0, sizeof(Variant));
  }

  // Typed in-place access. The cell must already hold the kind; a mismatch
  // is an internal fault ("Assertion failure (zymStack)").
  int64_t& IntRef() {
    ZYM_ASSERT(vt == varInt64, "zymStack");
    return u.i;
  }
  double& FloatRef() {
    ZYM_ASSERT(vt == varDouble, "zymStack");
    return u.d;
  }

  // Typed stores: overwrite the payload when the kind matches, else clear
  // and set.
  void SetInt(int64_t v) noexcept {
    if (vt != varInt64) Reset(varInt64);
    u.i = v;
  }
  void SetDouble(double v) noexcept {
    if (vt != varDouble) Reset(varDouble);
    u.d = v;
  }
  void SetBool(bool v) noexcept {
    if (vt != varBoolean) Reset(varBoolean);
    u.b = v ? 1 : 0;
  }
  void SetString(UnicodeString s) noexcept {
    StrRep* r = s.DetachRep();
    if (managed) ReleasePayload();
    vt = varString;
    u.s = r;
    aux = 0;
    managed = r != nullptr;
  }
  void SetObject(TRefCountedObject* o) noexcept {
    if (o) o->Retain();
    if (managed) ReleasePayload();
    vt = varUnknown;
    u.obj = o;
    aux = 0;
    managed = o != nullptr;
  }
  void SetNull() noexcept {
    Clear();
    vt = varNull;
  }

  // Raw payload reads for code that checked the kind.
  int64_t AsInt() const noexcept { return u.i; }
  double AsFloat() const noexcept { return u.d; }
  bool AsBool() const noexcept { return u.b != 0; }
  TRefCountedObject* AsObject() const noexcept { return u.obj; }
  // The string of a varString cell, shared (one count increment).
  UnicodeString AsString() const noexcept { return UnicodeString::ShareRep(u.s); }
  // The string of a varString cell as a view into the cell.
  std::u16string_view StringView() const noexcept {
    return u.s ? std::u16string_view(u.s->Data(), size_t(u.s->len)) : std::u16string_view();
  }
  // Mutable string of a varString cell, for in-place appends.
  UnicodeString& StringRef() noexcept { return *reinterpret_cast<UnicodeString*>(&u.s); }

  // Conversions with the usual variant rules (fast path inline, the rest in
  // variant_ops.cpp). A failed conversion raises EVariantTypeCastError.
  int64_t ToInt64() const;
  double ToDouble() const;
  bool ToBoolean() const;
  UnicodeString ToString() const;
  // Borrowed pointer; Empty converts to null.
  TRefCountedObject* ToInterface() const;

 private:
  void Reset(uint16_t kind) noexcept {
    if (managed) ReleasePayload();
    vt = kind;
    aux = 0;
    managed = 0;
  }
  void RetainPayload() const noexcept;   // slow path of copy
  void ReleasePayload() noexcept;        // slow path of clear
};
static_assert(sizeof(Variant) == 16);
static_assert(sizeof(UnicodeString) == sizeof(StrRep*));

// Out-of-line conversions, also used by the inline fast paths above.
int64_t VarToInt64(const Variant& v);
double VarToDouble(const Variant& v);
bool VarToBoolean(const Variant& v);
UnicodeString VarToUnicodeString(const Variant& v);
TRefCountedObject* VarToInterface(const Variant& v);
// Converts to another host type code (varInt64, varDouble, varBoolean,
// varString, varEmpty, varNull, varUnknown); other codes raise the cast error.
Variant VarAsType(const Variant& v, uint16_t vt);

// Name of a type code for messages ("Int64", "Double", "String", ...).
const char16_t* VarTypeName(uint16_t vt) noexcept;
inline const char16_t* VarTypeName(const Variant& v) noexcept { return VarTypeName(v.vt); }

// Value comparison of two variants.
enum class TVariantRelationship : uint8_t { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);

inline int64_t Variant::ToInt64() const {
  if (vt == varInt64) return u.i;
  return VarToInt64(*this);
}
inline double Variant::ToDouble() const {
  if (vt == varDouble) return u.d;
  if (vt == varInt64) return double(u.i);
  return VarToDouble(*this);
}
inline bool Variant::ToBoolean() const {
  if (vt == varBoolean) return u.b != 0;
  return VarToBoolean(*this);
}
inline UnicodeString Variant::ToString() const {
  if (vt == varString) return AsString();
  return VarToUnicodeString(*this);
}
inline TRefCountedObject* Variant::ToInterface() const {
  if (vt == varUnknown) return u.obj;
  return VarToInterface(*this);
}

}  // namespace zym
