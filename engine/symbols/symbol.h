// Symbols: everything a script can name, and the frame-address allocator.
//
// Ownership rule of the symbol layer. Symbols and tables are reference
// counted; the counted edges all point from an owner down to what it owns,
// and every edge back up (or across) is a raw pointer, so the graph has no
// cycle and nothing leaks:
// - a table holds one counted reference to each of its symbols; its parent
//   tables are raw pointers (the scope that owns a table outlives it);
// - a composite type owns its members table and its meta symbol; a routine
//   owns its parameter, implicit-parameter and condition tables; a unit main
//   symbol owns its tables;
// - a symbol's type (SymType) is a raw pointer. Types are owned by the table
//   they are declared in, or by the program's root table for types made on
//   the fly, and that table outlives every symbol that can see the type.
//   Counting SymType would close a cycle for every recursive type (a class
//   with a field of its own class, two records referring to each other);
// - owners and back links (a field's Owner, a method's OwnerType, a members
//   table's owning type, a meta symbol's type, InheritedMethod, a unit
//   symbol's MainSymbol) are raw pointers as well.
// Destructors never follow a raw pointer, so the order in which a table
// releases its symbols does not matter.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "zym/lexer/script_pos.h"
#include "zym/util/celldata.h"
#include "zym/util/classinfo.h"
#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TTypeSymbol;
class TFuncSymbol;
class TzymCompileMessageList;

// A non-owning reference to a callable, for the table enumerations; the
// callable must outlive the call it is passed to.
template <class Sig>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
  FunctionRef(F&& f) noexcept  // NOLINT: implicit by design
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}

  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// Data sizes are counted in cells and held in 32 bits. Every size that is a
// sum or a product (records, static arrays, instances, frames) is computed in
// 64 bits and checked against this limit in CheckedDataSize.
inline constexpr int64_t kMaxDataCells = 2147483647;
inline constexpr char16_t kMaxDataSizeExceeded[] = u"Maximal data size exceeded";
ZYM_DECLARE_EXCEPTION(EDataSizeExceeded, Exception);

// Answers `cells` as a size; above kMaxDataCells (or negative) raises
// EDataSizeExceeded.
int32_t CheckedDataSize(int64_t cells);

// Member visibility, from least to most visible.
enum TzymVisibility : uint8_t { cvMagic, cvPrivate, cvProtected, cvPublic, cvPublished };

// Hands out frame offsets. An upward allocator gives the current offset and
// then advances; a downward one advances first and gives the negated new
// value, so the first one-cell parameter sits at -1 below the base pointer.
struct TStackAllocator {
  int32_t NextOffset = 0;
  int16_t NestLevel = 0;
  bool Downward = false;
  // Some cell handed out may come to hold a counted value (a string, an
  // object, a reference to a heap block). While it stays false every cell
  // holds an Integer, Float or Boolean, so a frame of them is dropped
  // without clearing its cells one by one.
  bool MayHoldManaged = false;
  // Some cell is a var or const parameter: a reference, which is counted
  // when it points into a heap block. Those cells are not counted in
  // MayHoldManaged.
  bool HoldsReferences = false;

  static TStackAllocator Upward(int32_t start, int16_t level) noexcept { return {start, level, false}; }
  static TStackAllocator DownwardAt(int16_t level) noexcept { return {0, level, true}; }

  // Reserves `size` cells and answers their offset; a frame larger than the
  // cell limit raises EDataSizeExceeded. Nothing being known of what the
  // cells will hold, they count as cells that may be managed.
  int32_t Allocate(int32_t size) {
    MayHoldManaged = true;
    return AllocateUnmanaged(size);
  }
  // The same for cells that only ever hold Integers, Floats or Booleans.
  int32_t AllocateUnmanaged(int32_t size);
};

class TSymbol : public TRefCountedObject {
  ZYM_CLASS(TSymbol, TRefCountedObject)
 public:
  // Size is copied from `type` when one is given.
  TSymbol(UnicodeString name, TTypeSymbol* type);

  const UnicodeString& Name() const noexcept { return name_; }
  void SetName(UnicodeString name) { name_ = std::move(name); }
  TTypeSymbol* SymType() const noexcept { return type_; }
  void SetSymType(TTypeSymbol* type) noexcept { type_ = type; }
  int32_t Size() const noexcept { return size_; }
  void SetSize(int32_t size) noexcept { size_ = size; }

  // Short text for messages.
  virtual UnicodeString DisplayText() const;
  // Declaration-like text.
  virtual UnicodeString DeclarationText() const;
  // Reports declared-but-undefined parts (forward routines and types).
  virtual void VerifyComplete(TzymCompileMessageList& msgs);
  // The type underneath: none for non-types, a type itself, an alias's
  // target's base.
  virtual TTypeSymbol* BaseTypeOf();
  virtual bool IsBuiltinType() const;
  virtual bool DenotesType() const;
  virtual UnicodeString FullName() const;
  // Members answer whether their visibility is at least `v`.
  virtual bool VisibleAt(TzymVisibility v) const;

  // True when the symbol is of class `c` or a subclass.
  bool IsOfClass(const ClassInfo& c) const noexcept { return Class().InheritsFrom(c); }

 protected:
  ~TSymbol() override;

 private:
  UnicodeString name_;
  TTypeSymbol* type_;
  int32_t size_;
};

// DisplayText / DeclarationText of a possibly missing symbol ("void").
UnicodeString SafeDisplayText(const TSymbol* s);
UnicodeString SafeDeclarationText(const TSymbol* s);
// A value as a declaration shows it: "Unassigned", "Null", "nil" for an
// object or interface reference, "DateTime(%f)" for a date, "[varError]";
// any other value as text (never raising).
UnicodeString ValueDisplayText(const Variant& v);

// A named value of a type; its name is interned.
class TValueSymbol : public TSymbol {
  ZYM_CLASS(TValueSymbol, TSymbol)
 public:
  TValueSymbol(UnicodeString name, TTypeSymbol* type);

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
};

// A constant: `Size` cells holding its value.
class TConstSymbol : public TValueSymbol {
  ZYM_CLASS(TConstSymbol, TValueSymbol)
 public:
  // One cell holding `value`.
  TConstSymbol(UnicodeString name, TTypeSymbol* type, const Variant& value);
  // A copy of the type's Size cells of `data` from `index` on.
  TConstSymbol(UnicodeString name, TTypeSymbol* type, const TData& data, int32_t index);

  const TData& Data() const noexcept { return data_; }
  TData& Data() noexcept { return data_; }

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;

 private:
  TData data_;
};

// A variable: a frame offset at a nesting level. Parameters, Result and
// Self are data symbols too.
class TDataSymbol : public TValueSymbol {
  ZYM_CLASS(TDataSymbol, TValueSymbol)
 public:
  TDataSymbol(UnicodeString name, TTypeSymbol* type);

  int32_t FrameOffset() const noexcept { return frameOffset_; }
  void SetFrameOffset(int32_t offset) noexcept { frameOffset_ = offset; }
  int16_t NestLevel() const noexcept { return nestLevel_; }
  void SetNestLevel(int16_t level) noexcept { nestLevel_ = level; }

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;

 private:
  int32_t frameOffset_ = 0;
  int16_t nestLevel_ = 0;
};

class TResourceStringSymbol : public TSymbol {
  ZYM_CLASS(TResourceStringSymbol, TSymbol)
 public:
  TResourceStringSymbol(UnicodeString name, TTypeSymbol* type, UnicodeString value);

  const UnicodeString& Value() const noexcept { return value_; }

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;

 private:
  UnicodeString value_;
};

// A variable whose reads and writes go through host routines: a read
// function answering Result and a write function taking "Value". The
// symbol owns both routines.
class TExternalVarSymbol : public TValueSymbol {
  ZYM_CLASS(TExternalVarSymbol, TValueSymbol)
 public:
  TExternalVarSymbol(UnicodeString name, TTypeSymbol* type);

  TFuncSymbol* ReadFunc() const noexcept { return read_.get(); }
  TFuncSymbol* WriteFunc() const noexcept { return write_.get(); }
  void SetReadFunc(TFuncSymbol* f);
  void SetWriteFunc(TFuncSymbol* f);

 protected:
  ~TExternalVarSymbol() override;

 private:
  Ref<TFuncSymbol> read_;
  Ref<TFuncSymbol> write_;
};

// A routine's require (pre) or ensure (post) condition: its position, the
// condition and the message expressions. The expression node classes belong
// to the execution layer, so they are held as plain counted objects.
class TConditionSymbol : public TSymbol {
  ZYM_CLASS(TConditionSymbol, TSymbol)
 public:
  TConditionSymbol(const TScriptPos& pos, TRefCountedObject* condition, TRefCountedObject* message);

  const TScriptPos& ScriptPos() const noexcept { return pos_; }
  TRefCountedObject* Condition() const noexcept { return condition_.get(); }
  TRefCountedObject* Message() const noexcept { return message_.get(); }

 private:
  TScriptPos pos_;
  Ref<TRefCountedObject> condition_;
  Ref<TRefCountedObject> message_;
};

class TPreConditionSymbol : public TConditionSymbol {
  ZYM_CLASS(TPreConditionSymbol, TConditionSymbol)
 public:
  using TConditionSymbol::TConditionSymbol;
};

class TPostConditionSymbol : public TConditionSymbol {
  ZYM_CLASS(TPostConditionSymbol, TConditionSymbol)
 public:
  using TConditionSymbol::TConditionSymbol;
};

}  // namespace zym
