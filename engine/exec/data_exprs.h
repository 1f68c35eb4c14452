// Nodes that denote storage: variables, by-reference parameters, variables
// and parameters of enclosing routines, record fields, array elements, array
// constants and record literals, and the character stores into strings.
//
// Each node class here is an "addressing" class: it knows where its cells
// are (Ptr / Cell, non-virtual and inline) and whether they may be written
// (Writable). The evaluation protocol is added by TCellAccess<Base, Kind>,
// which overrides the typed operations for the cell kind of the node's type,
// so an Integer, Float, String or Boolean node reads and writes the payload
// of its cell directly and never builds a Variant on the common paths. The
// Create functions pick the instantiation; the instantiations do not declare
// a class descriptor of their own, so they report their addressing class
// (a Float record field is a "TRecordExpr"). TIntVarExpr and its siblings
// are the exception: the assignment simplifier recognises them by class.
//
// Cell invariant: a cell of an Integer, Float, String or Boolean variable,
// field or element always holds a variant of exactly that kind. FillDefault
// establishes it and every typed writer converts before storing, so the
// typed readers only check it (an internal assertion, "zymStack").
//
// Address rule: evaluate children (index, value) first, take the address
// last and use it at once. Stack cells never move, but a heap block can be
// replaced while a child runs.
#pragma once

#include <vector>

#include "zym/exec/execution.h"
#include "zym/exec/expr_base.h"
#include "zym/exec/script_obj.h"

namespace zym {

class TDataSymbol;
class TFieldSymbol;
class TRecordSymbol;
class TStaticArraySymbol;
struct TStackAllocator;

// The kind of variant a cell of a type holds, which decides the typed paths.
enum TCellKind : uint8_t { ckInteger, ckFloat, ckString, ckBoolean, ckObject, ckOther };

// Integer (enumerations included), Float, String, Boolean, class or
// dynamic array (an object reference), anything else.
TCellKind CellKindOf(TTypeSymbol* type);

// Raised when a node of an enclosing routine addresses a frame that is not
// active (the routine that owns it has returned).
inline constexpr char16_t kParentFrameInactive[] = u"Enclosing routine's frame is no longer active";
// Raised by a character store whose value is not one character long.
inline constexpr char16_t kInvalidInputSize[] = u"Input data of invalid size: %d instead of %d";

// "Cannot assign to %s" with the node's class name.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseCannotAssign(const TProgramExpr& node, TzymExecution& exec);
[[noreturn, gnu::cold, gnu::noinline]] void RaiseParentFrameInactive(const TProgramExpr& node,
                                                                      TzymExecution& exec);

namespace cells {

// The cell a by-reference parameter's cell refers to: a stack cell
// (vkRefStack) or a cell of a counted heap block (vkRefBlock).
inline TDataPtr RefTarget(const Variant& ref) {
  if (ref.vt == vkRefStack) [[likely]]
    return {ref.u.ref, nullptr};
  if (ref.vt != vkRefBlock) [[unlikely]]
    AssertionFailure(u"zymStack");
  return {ref.u.blk->Cells() + ref.aux, ref.u.blk};
}

// Cell `offset` of the innermost active frame of nesting level `level`.
// Globals (level 0) are absolute. A frame that is no longer active may
// yield an index outside the used stack, which is refused.
inline Variant& ParentFrameCell(const TProgramExpr& node, TzymExecution& exec, int32_t level, int32_t offset) {
  if (level == 0) return exec.Stack.Cells[offset];
  int64_t index = int64_t(exec.Stack.SavedFrameBase(level)) + offset;
  if (uint64_t(index) >= uint64_t(exec.Stack.TopIndex)) [[unlikely]]
    RaiseParentFrameInactive(node, exec);
  return exec.Stack.Cells[index];
}

inline bool BoolOf(const Variant& c) {
  ZYM_ASSERT(c.vt == varBoolean, "zymStack");
  return c.u.b != 0;
}
inline const Variant& StringCell(const Variant& c) {
  ZYM_ASSERT(c.vt == varString, "zymStack");
  return c;
}

}  // namespace cells

// The evaluation protocol over an addressing class. Base provides
// `TDataPtr Ptr(exec)`, `Variant& Cell(exec)` and `Writable()`.
template <class Base, TCellKind K>
class TCellAccess : public Base {
 public:
  using Base::Base;

  TDataPtr DataPointer(TzymExecution& e) const override { return this->Ptr(e); }
  bool CanWrite() const override { return this->Writable(); }

  Variant Evaluate(TzymExecution& e) const override { return this->Cell(e); }
  void EvaluateIntoVariant(TzymExecution& e, Variant& out) const override { out = this->Cell(e); }

  int64_t EvaluateInteger(TzymExecution& e) const override {
    if constexpr (K == ckInteger)
      return this->Cell(e).IntRef();
    else
      return Base::EvaluateInteger(e);
  }
  double EvaluateFloat(TzymExecution& e) const override {
    if constexpr (K == ckFloat)
      return this->Cell(e).FloatRef();
    else if constexpr (K == ckInteger)
      return double(this->Cell(e).IntRef());
    else
      return Base::EvaluateFloat(e);
  }
  bool EvaluateBoolean(TzymExecution& e) const override {
    if constexpr (K == ckBoolean)
      return cells::BoolOf(this->Cell(e));
    else
      return Base::EvaluateBoolean(e);
  }
  void EvaluateString(TzymExecution& e, UnicodeString& out) const override {
    if constexpr (K == ckString)
      out = cells::StringCell(this->Cell(e)).AsString();
    else
      Base::EvaluateString(e, out);
  }
  void EvaluateObject(TzymExecution& e, Ref<TScriptObj>& out) const override {
    if constexpr (K == ckObject)
      out = Ref<TScriptObj>(static_cast<TScriptObj*>(this->Cell(e).ToInterface()));
    else
      Base::EvaluateObject(e, out);
  }

  // A typed node converts the variant to its kind before storing.
  void AssignVariant(TzymExecution& e, const Variant& v) const override {
    if (!this->Writable()) RaiseCannotAssign(*this, e);
    if constexpr (K == ckInteger) {
      int64_t x = v.ToInt64();
      this->Cell(e).SetInt(x);
    } else if constexpr (K == ckFloat) {
      double x = v.ToDouble();
      this->Cell(e).SetDouble(x);
    } else if constexpr (K == ckString) {
      UnicodeString x = v.ToString();
      this->Cell(e).SetString(std::move(x));
    } else if constexpr (K == ckBoolean) {
      bool x = v.ToBoolean();
      this->Cell(e).SetBool(x);
    } else {
      this->Cell(e) = v;
    }
  }
  void AssignInteger(TzymExecution& e, int64_t v) const override {
    if constexpr (K == ckInteger) {
      if (!this->Writable()) RaiseCannotAssign(*this, e);
      this->Cell(e).SetInt(v);
    } else if constexpr (K == ckFloat) {
      if (!this->Writable()) RaiseCannotAssign(*this, e);
      this->Cell(e).SetDouble(double(v));
    } else {
      Base::AssignInteger(e, v);
    }
  }
  void AssignFloat(TzymExecution& e, double v) const override {
    if constexpr (K == ckFloat) {
      if (!this->Writable()) RaiseCannotAssign(*this, e);
      this->Cell(e).SetDouble(v);
    } else {
      Base::AssignFloat(e, v);
    }
  }
  void AssignBoolean(TzymExecution& e, bool v) const override {
    if constexpr (K == ckBoolean) {
      if (!this->Writable()) RaiseCannotAssign(*this, e);
      this->Cell(e).SetBool(v);
    } else {
      Base::AssignBoolean(e, v);
    }
  }
  void AssignString(TzymExecution& e, const UnicodeString& v) const override {
    if constexpr (K == ckString) {
      if (!this->Writable()) RaiseCannotAssign(*this, e);
      this->Cell(e).SetString(v);
    } else {
      Base::AssignString(e, v);
    }
  }
  void AssignObject(TzymExecution& e, TScriptObj* v) const override {
    if constexpr (K == ckObject) {
      if (!this->Writable()) RaiseCannotAssign(*this, e);
      this->Cell(e).SetObject(v);
    } else {
      Base::AssignObject(e, v);
    }
  }

  void AssignFromExpr(TzymExecution& e, const TTypedExpr& src) const override {
    if (!this->Writable()) RaiseCannotAssign(*this, e);
    if constexpr (K == ckInteger) {
      int64_t x = src.EvaluateInteger(e);
      this->Cell(e).SetInt(x);
    } else if constexpr (K == ckFloat) {
      double x = src.EvaluateFloat(e);
      this->Cell(e).SetDouble(x);
    } else if constexpr (K == ckString) {
      UnicodeString x;
      src.EvaluateString(e, x);
      this->Cell(e).SetString(std::move(x));
    } else if constexpr (K == ckBoolean) {
      bool x = src.EvaluateBoolean(e);
      this->Cell(e).SetBool(x);
    } else if constexpr (K == ckObject) {
      Ref<TScriptObj> x;
      src.EvaluateObject(e, x);
      this->Cell(e).SetObject(x.get());
    } else {
      Variant x;
      src.EvaluateIntoVariant(e, x);
      this->Cell(e) = std::move(x);
    }
  }

  void CopyFromData(TzymExecution& e, const Variant* src) const override {
    if (!this->Writable()) RaiseCannotAssign(*this, e);
    if constexpr (K != ckOther)
      this->Cell(e) = *src;
    else
      CopyCellRun(src, this->Ptr(e).p, this->DataSize());
  }
};

// Builds TCellAccess<Base, kind of `type`> from the constructor arguments.
template <class Base, class... A>
Ref<Base> MakeCellAccess(TTypeSymbol* type, A&&... args) {
  switch (CellKindOf(type)) {
    case ckInteger: return MakeRef<TCellAccess<Base, ckInteger>>(std::forward<A>(args)...);
    case ckFloat: return MakeRef<TCellAccess<Base, ckFloat>>(std::forward<A>(args)...);
    case ckString: return MakeRef<TCellAccess<Base, ckString>>(std::forward<A>(args)...);
    case ckBoolean: return MakeRef<TCellAccess<Base, ckBoolean>>(std::forward<A>(args)...);
    case ckObject: return MakeRef<TCellAccess<Base, ckObject>>(std::forward<A>(args)...);
    default: return MakeRef<TCellAccess<Base, ckOther>>(std::forward<A>(args)...);
  }
}

// ---------------------------------------------------------------- variables

// A local or global variable. Locals sit at the symbol's offset from the
// current frame's base, globals (level 0) at their absolute index, so a
// global read inside a routine needs no saved base.
class TVarExpr : public TDataExpr {
  ZYM_CLASS(TVarExpr, TDataExpr)
 public:
  explicit TVarExpr(TDataSymbol* sym);

  // The node for a variable of the current level, by the symbol's type:
  // TIntVarExpr, TFloatVarExpr, TStrVarExpr, TBoolVarExpr, then TSelfVarExpr
  // for Self, TObjectVarExpr, else a generic TVarExpr.
  static Ref<TVarExpr> Create(TDataSymbol* sym);

  TDataSymbol* DataSym() const noexcept { return sym_; }
  int32_t FrameOffset() const noexcept { return offset_; }
  bool IsGlobal() const noexcept { return frame_ == &TStackMixIn::Cells; }
  Variant* TStackMixIn::*Frame() const noexcept { return frame_; }
  // Same class and same cell as `other`.
  bool SameVariable(const TExprBase& other) const noexcept;

  Variant& Cell(TzymExecution& e) const noexcept { return (e.Stack.*frame_)[offset_]; }
  TDataPtr Ptr(TzymExecution& e) const noexcept { return {&Cell(e), nullptr}; }
  static constexpr bool Writable() noexcept { return true; }

 protected:
  TDataSymbol* sym_;  // owned by the program's tables
  int32_t offset_;
  Variant* TStackMixIn::*frame_;  // Cells for globals, FrameBaseRef for locals
};

class TIntVarExpr final : public TCellAccess<TVarExpr, ckInteger> {
  ZYM_CLASS(TIntVarExpr, TVarExpr)
 public:
  using TCellAccess::TCellAccess;
};

class TFloatVarExpr final : public TCellAccess<TVarExpr, ckFloat> {
  ZYM_CLASS(TFloatVarExpr, TVarExpr)
 public:
  using TCellAccess::TCellAccess;
};

class TStrVarExpr final : public TCellAccess<TVarExpr, ckString> {
  ZYM_CLASS(TStrVarExpr, TVarExpr)
 public:
  using TCellAccess::TCellAccess;
};

class TBoolVarExpr final : public TCellAccess<TVarExpr, ckBoolean> {
  ZYM_CLASS(TBoolVarExpr, TVarExpr)
 public:
  using TCellAccess::TCellAccess;
};

// A variable of a class type or a dynamic array type.
class TObjectVarExpr final : public TCellAccess<TVarExpr, ckObject> {
  ZYM_CLASS(TObjectVarExpr, TVarExpr)
 public:
  using TCellAccess::TCellAccess;
};

// The Self of a method: read-only.
class TSelfVarExpr : public TVarExpr {
  ZYM_CLASS(TSelfVarExpr, TVarExpr)
 public:
  using TVarExpr::TVarExpr;
  static Ref<TVarExpr> Create(TDataSymbol* sym);
  static constexpr bool Writable() noexcept { return false; }
};

// A variable of an enclosing routine, in that routine's innermost active
// frame (globals: absolute).
class TVarParentExpr : public TVarExpr {
  ZYM_CLASS(TVarParentExpr, TVarExpr)
 public:
  explicit TVarParentExpr(TDataSymbol* sym);
  static Ref<TVarExpr> Create(TDataSymbol* sym);

  int32_t NestLevel() const noexcept { return level_; }
  Variant& Cell(TzymExecution& e) const { return cells::ParentFrameCell(*this, e, level_, offset_); }
  TDataPtr Ptr(TzymExecution& e) const { return {&Cell(e), nullptr}; }

 protected:
  int32_t level_;
};

// ---------------------------------------------------------------- by-reference parameters

// A var or by-reference const parameter: its own cell holds a reference to
// the caller's cell (a stack cell or a cell of a counted heap block), and
// every access goes through it, so writes land in the caller's storage.
class TByRefParamExpr : public TVarExpr {
  ZYM_CLASS(TByRefParamExpr, TVarExpr)
 public:
  using TVarExpr::TVarExpr;

  // The parameter's own cell, holding the reference.
  Variant& RefCell(TzymExecution& e) const noexcept { return TVarExpr::Cell(e); }
  TDataPtr Ptr(TzymExecution& e) const { return cells::RefTarget(RefCell(e)); }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
};

class TVarParamExpr : public TByRefParamExpr {
  ZYM_CLASS(TVarParamExpr, TByRefParamExpr)
 public:
  using TByRefParamExpr::TByRefParamExpr;
  static Ref<TVarExpr> Create(TDataSymbol* sym);
};

class TConstParamExpr : public TByRefParamExpr {
  ZYM_CLASS(TConstParamExpr, TByRefParamExpr)
 public:
  using TByRefParamExpr::TByRefParamExpr;
  static Ref<TVarExpr> Create(TDataSymbol* sym);
  static constexpr bool Writable() noexcept { return false; }
};

// A by-reference parameter of an enclosing routine.
class TByRefParentParamExpr : public TByRefParamExpr {
  ZYM_CLASS(TByRefParentParamExpr, TByRefParamExpr)
 public:
  explicit TByRefParentParamExpr(TDataSymbol* sym);

  int32_t NestLevel() const noexcept { return level_; }
  Variant& RefCell(TzymExecution& e) const { return cells::ParentFrameCell(*this, e, level_, offset_); }
  TDataPtr Ptr(TzymExecution& e) const { return cells::RefTarget(RefCell(e)); }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }

 protected:
  int32_t level_;
};

class TVarParamParentExpr : public TByRefParentParamExpr {
  ZYM_CLASS(TVarParamParentExpr, TByRefParentParamExpr)
 public:
  using TByRefParentParamExpr::TByRefParentParamExpr;
  static Ref<TVarExpr> Create(TDataSymbol* sym);
};

class TConstParamParentExpr : public TByRefParentParamExpr {
  ZYM_CLASS(TConstParamParentExpr, TByRefParentParamExpr)
 public:
  using TByRefParentParamExpr::TByRefParentParamExpr;
  static Ref<TVarExpr> Create(TDataSymbol* sym);
  static constexpr bool Writable() noexcept { return false; }
};

// ---------------------------------------------------------------- address paths

class TStaticArrayExpr;

// Where the cells of a field or element are when they can be reached from a
// variable or a by-reference parameter directly: the root cell, then at most
// one bound-checked element step, then a fixed offset. Fields and elements
// built over such a base address their cells in one step instead of asking
// each base in turn. An object root is a variable holding an object (Self
// included): the offset counts from the object's first field cell.
struct TCellPath {
  enum TRoot : uint8_t { cpNone, cpFrame, cpRef, cpObject };
  TRoot root = cpNone;
  Variant* TStackMixIn::*frame = nullptr;  // Cells or FrameBaseRef
  int32_t cell = 0;                        // the variable's or the parameter's cell
  int32_t offset = 0;                      // cells after the root (and the step)
  const TStaticArrayExpr* step = nullptr;  // an element of a static array, or none
  const TProgramExpr* field = nullptr;     // cpObject: the field node, which raises for an unusable object
};

// The path of a variable, a by-reference parameter of the current routine,
// a field of an object held by a variable of the current frame or a
// global, or a field or element built over one; false for anything else.
bool CellPathOf(const TDataExpr& node, TCellPath& out);

// "Object not instantiated" for nil, else "Object already destroyed", at
// `node`'s position.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseUnusableObject(const TProgramExpr& node, TzymExecution& e,
                                                                const TScriptObj* obj);

// The field cells of the object in `cell`, after the checks.
[[gnu::always_inline]] inline TDataPtr ObjectFieldCells(const Variant& cell, const TProgramExpr& node,
                                                        TzymExecution& e) {
  auto* obj = cell.vt == varUnknown ? static_cast<TScriptObj*>(cell.u.obj) : nullptr;
  if (!obj || obj->Destroyed()) [[unlikely]]
    RaiseUnusableObject(node, e, obj);
  CellBlock* block = obj->Data.Block();
  return {block->Cells(), block};
}

// ---------------------------------------------------------------- records

// A field of a record value: the record's cells from the field's offset.
// Writable and constant exactly when the record value is.
class TRecordExpr : public TPosDataExpr {
  ZYM_CLASS(TRecordExpr, TPosDataExpr)
 public:
  TRecordExpr(const TScriptPos& pos, Ref<TDataExpr> record, TTypeSymbol* fieldType, int32_t fieldOffset);
  static Ref<TRecordExpr> Create(const TScriptPos& pos, Ref<TDataExpr> record, TFieldSymbol* field);

  TDataExpr* RecordNode() const noexcept { return record_.get(); }
  int32_t FieldOffset() const noexcept { return offset_; }
  bool HasConstantValue() const override;
  TExprBase* GetSubExpr(int32_t) const override { return record_.get(); }
  int32_t SubExprTotal() const override { return 1; }

  // The direct path to the field's cells (root cpNone when there is none).
  const TCellPath& Path() const noexcept { return path_; }

  TDataPtr Ptr(TzymExecution& e) const { return record_->DataPointer(e).Offset(offset_); }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  bool Writable() const noexcept { return writable_; }

 protected:
  Ref<TDataExpr> record_;
  int32_t offset_;
  bool writable_;
  TCellPath path_;
};

// ---------------------------------------------------------------- arrays

class TArrayExpr : public TPosDataExpr {
  ZYM_CLASS(TArrayExpr, TPosDataExpr)
 public:
  TArrayExpr(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base, Ref<TTypedExpr> index);

  TDataExpr* BaseNode() const noexcept { return base_.get(); }
  TTypedExpr* IndexNode() const noexcept { return index_.get(); }
  int32_t ElementSize() const noexcept { return elementSize_; }
  TExprBase* GetSubExpr(int32_t index) const override {
    return index == 0 ? static_cast<TExprBase*>(base_.get()) : index_.get();
  }
  int32_t SubExprTotal() const override { return 2; }

 protected:
  // Lower when the index is below the first element, else upper.
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseOutOfBounds(TzymExecution& e, int64_t index,
                                                                 int64_t fromFirst) const;

  Ref<TDataExpr> base_;
  Ref<TTypedExpr> index_;
  int32_t elementSize_;
};

// An element of a static array, after the bound check.
class TStaticArrayExpr : public TArrayExpr {
  ZYM_CLASS(TStaticArrayExpr, TArrayExpr)
 public:
  TStaticArrayExpr(const TScriptPos& pos, TStaticArraySymbol* arrayType, Ref<TDataExpr> base,
                   Ref<TTypedExpr> index);
  // A Boolean-indexed array gets TStaticArrayBoolExpr.
  static Ref<TArrayExpr> Create(const TScriptPos& pos, TStaticArraySymbol* arrayType, Ref<TDataExpr> base,
                                Ref<TTypedExpr> index);

  int32_t LowBound() const noexcept { return low_; }
  int32_t ElementCount() const noexcept { return count_; }
  bool HasConstantValue() const override;

  // Evaluates the index and answers the element's first cell relative to
  // the array's, after the bound check.
  [[gnu::always_inline]] int32_t ElementOffset(TzymExecution& e) const {
    // An index that is an Integer variable is read in place. The check is
    // on the whole 64-bit index (wrapping below the low bound to a large
    // distance), so 2^32 never passes for 0.
    const int64_t index = indexVar_ ? indexVar_->Cell(e).IntRef() : index_->EvaluateInteger(e);
    const uint64_t d = uint64_t(index) - uint64_t(int64_t(low_));
    if (d >= uint64_t(count_)) [[unlikely]]
      RaiseOutOfBounds(e, index, index < low_ ? -1 : 0);
    return int32_t(d) * elementSize_;
  }
  // The direct path to the array's cells (root cpNone when there is none).
  const TCellPath& BasePath() const noexcept { return path_; }

  TDataPtr Ptr(TzymExecution& e) const {
    int32_t at = ElementOffset(e);
    return base_->DataPointer(e).Offset(at);
  }
  [[gnu::always_inline]] Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  bool Writable() const noexcept { return writable_; }

 protected:
  const TIntVarExpr* indexVar_;  // index_ when it is one, else null
  int32_t low_;
  int32_t count_;
  bool writable_;
  TCellPath path_;
};

// An element of an array indexed by Boolean: False counts 0 and True 1.
// The check matters for the one-element ranges False..False and
// True..True; over False..True it never fails.
class TStaticArrayBoolExpr : public TStaticArrayExpr {
  ZYM_CLASS(TStaticArrayBoolExpr, TStaticArrayExpr)
 public:
  using TStaticArrayExpr::TStaticArrayExpr;

  TDataPtr Ptr(TzymExecution& e) const {
    const int32_t index = index_->EvaluateBoolean(e) ? 1 : 0;
    const int64_t d = int64_t(index) - low_;
    if (uint64_t(d) >= uint64_t(count_)) [[unlikely]]
      RaiseOutOfBounds(e, index, d);
    return base_->DataPointer(e).Offset(int32_t(d) * elementSize_);
  }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
};

// An element of an open-array parameter. The parameter refers to a block
// whose cells from the referenced one on are exactly the elements.
class TOpenArrayExpr : public TArrayExpr {
  ZYM_CLASS(TOpenArrayExpr, TArrayExpr)
 public:
  using TArrayExpr::TArrayExpr;
  static Ref<TArrayExpr> Create(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base,
                                Ref<TTypedExpr> index);

  TDataPtr Ptr(TzymExecution& e) const {
    const int64_t index = index_->EvaluateInteger(e);
    TDataPtr first = base_->DataPointer(e);
    ZYM_ASSERT(first.owner, "zymExprs");
    int64_t length = (first.owner->Cells() + first.owner->count - first.p) / elementSize_;
    if (uint64_t(index) >= uint64_t(length)) [[unlikely]]
      RaiseOutOfBounds(e, index, index);
    return first.Offset(int32_t(index) * elementSize_);
  }
  Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
  static constexpr bool Writable() noexcept { return false; }
};

// The cells at the end of a direct path; the step's index is evaluated
// before the root cell is read.
template <TCellPath::TRoot R, bool Step>
[[gnu::always_inline]] inline TDataPtr PathPtr(const TCellPath& path, TzymExecution& e) {
  int32_t at = path.offset;
  if constexpr (Step) at += path.step->ElementOffset(e);
  Variant& root = (e.Stack.*path.frame)[path.cell];
  if constexpr (R == TCellPath::cpFrame)
    return {&root + at, nullptr};
  else if constexpr (R == TCellPath::cpRef)
    return cells::RefTarget(root).Offset(at);
  else
    return ObjectFieldCells(root, *path.field, e).Offset(at);
}

// A field reached through its direct path.
template <TCellPath::TRoot R, bool Step>
class TRecordPathExpr : public TRecordExpr {
 public:
  using TRecordExpr::TRecordExpr;
  [[gnu::always_inline]] TDataPtr Ptr(TzymExecution& e) const { return PathPtr<R, Step>(path_, e); }
  [[gnu::always_inline]] Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
};

// An element whose array is reached through a direct path without a step.
template <TCellPath::TRoot R>
class TStaticArrayPathExpr : public TStaticArrayExpr {
 public:
  using TStaticArrayExpr::TStaticArrayExpr;
  [[gnu::always_inline]] TDataPtr Ptr(TzymExecution& e) const {
    int32_t at = ElementOffset(e);
    Variant& root = (e.Stack.*path_.frame)[path_.cell];
    if constexpr (R == TCellPath::cpFrame)
      return {&root + path_.offset + at, nullptr};
    else if constexpr (R == TCellPath::cpRef)
      return cells::RefTarget(root).Offset(path_.offset + at);
    else
      return ObjectFieldCells(root, *path_.field, e).Offset(path_.offset + at);
  }
  [[gnu::always_inline]] Variant& Cell(TzymExecution& e) const { return *Ptr(e).p; }
};

// ---------------------------------------------------------------- character stores

// s[i] := c on any string expression: the character is replaced in a
// private copy, which is assigned back.
class TStringArraySetExpr : public TNoResultPosExpr {
  ZYM_CLASS(TStringArraySetExpr, TNoResultPosExpr)
 public:
  TStringArraySetExpr(const TScriptPos& pos, Ref<TTypedExpr> str, Ref<TTypedExpr> index, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 3; }

 protected:
  // The one character of the value; another length raises the size error.
  char16_t SingleChar(TzymExecution& exec) const;

  Ref<TTypedExpr> str_;
  Ref<TTypedExpr> index_;
  Ref<TTypedExpr> value_;
};

// s[i] := c on a String variable: replaced in the variable's cell.
class TVarStringArraySetExpr final : public TStringArraySetExpr {
  ZYM_CLASS(TVarStringArraySetExpr, TStringArraySetExpr)
 public:
  TVarStringArraySetExpr(const TScriptPos& pos, Ref<TStrVarExpr> str, Ref<TTypedExpr> index,
                         Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// ---------------------------------------------------------------- literals

// An array literal [a, b, ...]. Its type is an anonymous static array type
// (owned by the caller's tables) that grows with each element; settling it
// against a target reserves cells for it in the global data area, which
// every evaluation as a data node rewrites.
class TArrayConstantExpr final : public TPosDataExpr {
  ZYM_CLASS(TArrayConstantExpr, TPosDataExpr)
 public:
  // `type` is empty, with the nil type as element type.
  TArrayConstantExpr(const TScriptPos& pos, TStaticArraySymbol* type);

  TStaticArraySymbol* ArrayType() const noexcept;
  int32_t ElementCount() const noexcept { return int32_t(elements_.size()); }
  TTypedExpr* Element(int32_t i) const noexcept { return elements_[size_t(i)].get(); }
  // Reserved first global cell, -1 before the constant was settled.
  int32_t CellIndex() const noexcept { return cellIndex_; }

  // Appends an element and widens the element type: Variant stays, the nil
  // type takes the element's, Integer and Float give Float, any other
  // difference gives Variant.
  void AddElement(TzymProgram& prog, Ref<TTypedExpr> element);
  // Settles nested constants against the element type of the target's (or
  // the own) element type, adopts a target element type that accepts the
  // constant's (or is Float over Integer), then reserves the cells in
  // `globals`.
  void Settle(TzymProgram& prog, TTypeSymbol* targetElementType, TStackAllocator& globals);
  // The elements in a fresh block, one element after the other.
  TData EvaluateIntoBlock(TzymExecution& exec) const;

  TDataPtr DataPointer(TzymExecution& exec) const override;
  bool CanWrite() const override;
  bool HasConstantValue() const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return ElementCount(); }

 private:
  // Writes the element's cells at `dst` (one cell through EvaluateIntoVariant,
  // more copied from the element's data node).
  void StoreElement(TzymExecution& exec, const TTypedExpr& element, Variant* dst, int32_t size) const;
  // Writes every element's cells from `dst` on.
  void StoreElements(TzymExecution& exec, Variant* dst) const;

  std::vector<Ref<TTypedExpr>> elements_;
  int32_t cellIndex_ = -1;
  int32_t reservedCells_ = 0;
};

// A record literal: a temporary record in the current frame whose fields
// are initialised (defaults, or their default-value expressions) each time
// its cells are asked for.
class TDynamicRecordExpr final : public TPosDataExpr {
  ZYM_CLASS(TDynamicRecordExpr, TPosDataExpr)
 public:
  TDynamicRecordExpr(const TScriptPos& pos, TRecordSymbol* type, int32_t frameOffset);
  int32_t FrameOffset() const noexcept { return offset_; }
  TDataPtr DataPointer(TzymExecution& exec) const override;

 private:
  int32_t offset_;
};

}  // namespace zym
