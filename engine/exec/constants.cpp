#include "zym/exec/constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/types.h"
#include "zym/util/unifier.h"

namespace zym {

// ---------------------------------------------------------------- constant nodes

TConstExpr::TConstExpr(TzymProgram&, TTypeSymbol* type, const Variant& value) {
  SetExprType(type);
  int32_t size = type ? type->Size() : 1;
  Data.SetLength(size);
  if (size == 1) Data[0] = value;
}

TConstExpr::TConstExpr(TTypeSymbol* type, TData data) : Data(std::move(data)) { SetExprType(type); }

TDataPtr TConstExpr::DataPointer(TzymExecution&) const {
  // The cells are never written: CanWrite is false, so every write path
  // stops before using this pointer for a store.
  return {const_cast<Variant*>(Data.Cells()), Data.Block()};
}

bool TConstExpr::HasConstantValue() const { return true; }
bool TConstExpr::CanWrite() const { return false; }

Variant TConstExpr::Evaluate(TzymExecution&) const { return Data.Length() ? Data[0] : Variant(); }

void TConstExpr::EvaluateIntoVariant(TzymExecution&, Variant& out) const {
  if (Data.Length())
    out = Data[0];
  else
    out.Clear();
}

Ref<TUnifiedConstExpr> TUnifiedConstExpr::Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value) {
  return MakeRef<TUnifiedConstExpr>(prog, type, value);
}

TConstIntExpr::TConstIntExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value)
    : TUnifiedConstExpr(prog, type ? type : prog.TypInteger, Variant::Int(value.ToInt64())), Value(Data[0].AsInt()) {}

Ref<TUnifiedConstExpr> TConstIntExpr::Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value) {
  return MakeRef<TConstIntExpr>(prog, type, value);
}

TConstFloatExpr::TConstFloatExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value)
    : TUnifiedConstExpr(prog, type ? type : prog.TypFloat, Variant::Float(value.ToDouble())),
      Value(Data[0].AsFloat()) {}

Ref<TUnifiedConstExpr> TConstFloatExpr::Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value) {
  return MakeRef<TConstFloatExpr>(prog, type, value);
}

TConstStringExpr::TConstStringExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value)
    : TUnifiedConstExpr(prog, type ? type : prog.TypString, Variant::Str(ShareString(value.ToString()))),
      Value(Data[0].AsString()) {}

Ref<TUnifiedConstExpr> TConstStringExpr::Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value) {
  return MakeRef<TConstStringExpr>(prog, type, value);
}

TConstBooleanExpr::TConstBooleanExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value)
    : TUnifiedConstExpr(prog, type ? type : prog.TypBoolean, Variant::Bool(value.ToBoolean())),
      Value(Data[0].AsBool()) {}

Ref<TUnifiedConstExpr> TConstBooleanExpr::Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value) {
  return MakeRef<TConstBooleanExpr>(prog, type, value);
}

// ---------------------------------------------------------------- the shared list

namespace {

// Answer of KeyOrder for a pair that must never be taken as equal.
constexpr int kUnordered = 2;

template <class T>
int ThreeWay(const T& a, const T& b) {
  return std::less<T>()(a, b) ? -1 : (std::less<T>()(b, a) ? 1 : 0);
}

const Variant& FirstCell(const TUnifiedConstExpr& c) {
  static const Variant kEmpty;
  return c.Data.Length() ? c.Data[0] : kEmpty;
}

}  // namespace

// What the list compares: a node's class, its type and its first cell.
struct TConstKey {
  const ClassInfo* cls;
  const TTypeSymbol* type;
  const Variant* cell;

  static TConstKey Of(const TUnifiedConstExpr& c) { return {&c.Class(), c.ExprType(), &FirstCell(c)}; }
};

namespace {

// The list's order: class identity, type identity, variant kind, value.
// kUnordered for values that compare with nothing.
int KeyOrder(const TConstKey& a, const TConstKey& b) {
  if (int c = ThreeWay(a.cls, b.cls)) return c;
  if (int c = ThreeWay(a.type, b.type)) return c;
  const Variant& x = *a.cell;
  const Variant& y = *b.cell;
  if (int c = ThreeWay(x.vt, y.vt)) return c;
  switch (x.vt) {
    case varEmpty:
    case varNull: return 0;
    case varBoolean: return ThreeWay(x.AsBool(), y.AsBool());
    case varInt64: return ThreeWay(x.AsInt(), y.AsInt());
    case varString: {
      int c = x.StringView().compare(y.StringView());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case varDouble: {
      double p = x.AsFloat(), q = y.AsFloat();
      if (std::isnan(p) || std::isnan(q)) return kUnordered;
      if (p == q) return ThreeWay(!std::signbit(p), !std::signbit(q));  // -0.0 before 0.0
      return p < q ? -1 : 1;
    }
    case varUnknown: return ThreeWay(x.AsObject(), y.AsObject());
    default: return kUnordered;
  }
}

int KeyOrder(const TUnifiedConstExpr& a, const TUnifiedConstExpr& b) {
  return KeyOrder(TConstKey::Of(a), TConstKey::Of(b));
}

bool Shareable(const TUnifiedConstExpr& node) { return KeyOrder(node, node) == 0; }

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A hash that agrees with KeyOrder: keys it orders as equal get one code.
uint32_t KeyCode(const TConstKey& key) {
  uint64_t h = Mix(reinterpret_cast<uintptr_t>(key.cls), reinterpret_cast<uintptr_t>(key.type));
  const Variant& x = *key.cell;
  h = Mix(h, x.vt);
  switch (x.vt) {
    case varBoolean: h = Mix(h, x.AsBool() ? 1 : 0); break;
    case varInt64: h = Mix(h, uint64_t(x.AsInt())); break;
    case varString: {
      uint32_t sh = 2166136261u;
      for (char16_t c : x.StringView()) sh = (sh ^ c) * 16777619u;
      h = Mix(h, sh);
      break;
    }
    case varDouble: {
      const double d = x.AsFloat();
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      h = Mix(h, bits);  // 0.0 and -0.0 differ in their bits as in their order
      break;
    }
    case varUnknown: h = Mix(h, reinterpret_cast<uintptr_t>(x.AsObject())); break;
    default: break;
  }
  h *= 0xFF51AFD7ED558CCDull;
  return uint32_t(h >> 32) | 1;  // never 0: 0 marks an empty slot
}

}  // namespace

// An open-addressing set with linear probing: the constants are looked up
// for every literal and folded value, and a program can hold many distinct
// ones.
struct TUnifiedConstList::Impl {
  struct Slot {
    uint32_t code = 0;
    TUnifiedConstExpr* node = nullptr;  // holds one reference
  };
  std::vector<Slot> slots;  // a power of two in size, at most three quarters full
  int32_t count = 0;

  TUnifiedConstExpr* Find(const TConstKey& key, uint32_t code) const {
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = code & mask; slots[i].code != 0; i = (i + 1) & mask)
      if (slots[i].code == code && KeyOrder(TConstKey::Of(*slots[i].node), key) == 0) return slots[i].node;
    return nullptr;
  }

  static void Place(std::vector<Slot>& into, uint32_t code, TUnifiedConstExpr* node) {
    const size_t mask = into.size() - 1;
    size_t i = code & mask;
    while (into[i].code != 0) i = (i + 1) & mask;
    into[i] = {code, node};
  }

  // Makes room for one more node; may throw before anything changes.
  void Reserve() {
    if (size_t(count + 1) * 4 <= slots.size() * 3) return;
    std::vector<Slot> fresh(slots.empty() ? 64 : slots.size() * 2);
    for (const Slot& s : slots)
      if (s.code != 0) Place(fresh, s.code, s.node);
    slots.swap(fresh);
  }
};

TUnifiedConstList::TUnifiedConstList(TzymProgram& prog) : impl_(new Impl) {
  // Out of memory half-way leaves no destructor to run: release what was kept.
  try {
    Insert(TConstStringExpr::Create(prog, prog.TypString, Variant::Str(UnicodeString())));
    for (int64_t v : {-1, 0, 1, 2}) Insert(TConstIntExpr::Create(prog, prog.TypInteger, Variant::Int(v)));
    Insert(TConstFloatExpr::Create(prog, prog.TypFloat, Variant::Float(0.0)));
  } catch (...) {
    ReleaseAll();
    throw;
  }
}

TUnifiedConstList::~TUnifiedConstList() { ReleaseAll(); }

void TUnifiedConstList::ReleaseAll() {
  for (const Impl::Slot& s : impl_->slots)
    if (s.code != 0) s.node->Release();
  delete impl_;
  impl_ = nullptr;
}

TUnifiedConstExpr* TUnifiedConstList::Find(const TUnifiedConstExpr& node) const {
  if (!Shareable(node)) return nullptr;
  const TConstKey key = TConstKey::Of(node);
  return impl_->Find(key, KeyCode(key));
}

TUnifiedConstExpr* TUnifiedConstList::Find(const ClassInfo& cls, const TTypeSymbol* type, const Variant& cell) const {
  const TConstKey key{&cls, type, &cell};
  if (KeyOrder(key, key) != 0) return nullptr;
  return impl_->Find(key, KeyCode(key));
}

void TUnifiedConstList::Insert(Ref<TUnifiedConstExpr> node) {
  if (!node || !Shareable(*node)) return;
  const TConstKey key = TConstKey::Of(*node);
  const uint32_t code = KeyCode(key);
  ZYM_ASSERT(impl_->Find(key, code) == nullptr, "zymExprs");
  // Grow first, so that a failing allocation leaves the node with its owner.
  impl_->Reserve();
  Impl::Place(impl_->slots, code, node.Detach());
  ++impl_->count;
}

int32_t TUnifiedConstList::Count() const { return impl_->count; }

// ---------------------------------------------------------------- factories

Ref<TUnifiedConstExpr> UnifiedConstant(TConstFactory factory, TzymProgram& prog, TTypeSymbol* type,
                                       const Variant& value) {
  TzymProgram& root = *prog.Root;
  if (!root.UnifiedConstants) root.UnifiedConstants = MakeRef<TUnifiedConstList>(root);
  // A literal of a base kind is looked up before a node is made for it:
  // most literals repeat one already kept. The key is what the node's
  // constructor would store (its type defaulted, its value converted).
  const ClassInfo* cls = nullptr;
  TTypeSymbol* keyType = type;
  Variant cell;
  if (factory == TConstIntExpr::Create) {
    cls = &TConstIntExpr::StaticClass();
    if (!keyType) keyType = prog.TypInteger;
    cell = Variant::Int(value.ToInt64());
  } else if (factory == TConstFloatExpr::Create) {
    cls = &TConstFloatExpr::StaticClass();
    if (!keyType) keyType = prog.TypFloat;
    cell = Variant::Float(value.ToDouble());
  } else if (factory == TConstStringExpr::Create) {
    cls = &TConstStringExpr::StaticClass();
    if (!keyType) keyType = prog.TypString;
    cell = Variant::Str(value.ToString());
  } else if (factory == TConstBooleanExpr::Create) {
    cls = &TConstBooleanExpr::StaticClass();
    if (!keyType) keyType = prog.TypBoolean;
    cell = Variant::Bool(value.ToBoolean());
  }
  if (cls && keyType && keyType->Size() == 1)
    if (TUnifiedConstExpr* shared = root.UnifiedConstants->Find(*cls, keyType, cell))
      return Ref<TUnifiedConstExpr>(shared);
  Ref<TUnifiedConstExpr> node = factory(prog, type, value);
  if (TUnifiedConstExpr* shared = root.UnifiedConstants->Find(*node)) return Ref<TUnifiedConstExpr>(shared);
  root.UnifiedConstants->Insert(node);
  return node;
}

Ref<TTypedExpr> CreateConstant(TzymProgram& prog, TTypeSymbol* type, const Variant& value) {
  if (!type) return MakeRef<TConstExpr>(prog, type, value);
  if (type == prog.TypString) return UnifiedConstant(TConstStringExpr::Create, prog, type, value);
  if (type->WithoutAlias()->IsOfClass(TDynamicArraySymbol::StaticClass())) {
    // Each use of an empty array constant gets an array object of its own.
    auto c = MakeRef<TConstExpr>(prog, type, Variant());
    type->FillDefault({c->Data.Cells(), c->Data.Block()});
    return c;
  }
  if (type == prog.TypInteger || type->SymType() == prog.TypInteger)
    return UnifiedConstant(TConstIntExpr::Create, prog, type, value);
  if (type == prog.TypBoolean) return UnifiedConstant(TConstBooleanExpr::Create, prog, type, value);
  if (type == prog.TypFloat) return UnifiedConstant(TConstFloatExpr::Create, prog, type, value);
  return MakeRef<TConstExpr>(prog, type, value);
}

Ref<TTypedExpr> CreateConstantFromData(TzymProgram& prog, TTypeSymbol* type, const TData& data, int32_t index) {
  if (data.Length() == 0) return MakeRef<TConstExpr>(prog, type, Variant::Null());
  if (data.Length() == 1) return CreateConstant(prog, type, data[index]);
  int32_t size = type ? type->Size() : 1;
  TData cells(size);
  CopyCellRun(data.Cells() + index, cells.Cells(), size);
  return MakeRef<TConstExpr>(type, std::move(cells));
}

// ---------------------------------------------------------------- folding

Ref<TTypedExpr> SimplifyTyped(const Ref<TTypedExpr>& expr, TzymProgram& prog, TzymExecution& exec,
                              const TScriptPos& pos, bool enabled) {
  if (!enabled) return expr;
  Ref<TProgramExpr> kept;
  try {
    kept = expr->Simplify(prog, exec);
  } catch (const ECompileException&) {
    throw;  // already placed by a nested fold
  } catch (const Exception& e) {
    throw ECompileException::FromException(e, pos);
  }
  ZYM_ASSERT(kept && kept->Class().InheritsFrom(TTypedExpr::StaticClass()), "zymExprs");
  return Ref<TTypedExpr>(static_cast<TTypedExpr*>(kept.get()));
}

}  // namespace zym
