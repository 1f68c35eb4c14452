// The array methods of dynamic arrays (Length, High, SetLength, Add, Peek,
// Pop, Delete, Copy, IndexOf, Insert, Swap, Reverse) and `new T[n, ...]`.
//
// Each node evaluates its array operand with EvaluateObject and holds the
// array while it works; then its other operands in order. Indexes are
// checked with all 64 bits of their value ("Lower bound exceeded! Index %d"
// below 0, "Upper bound exceeded! Index %d" at or above the length), so an
// index of 2^32 is out of bounds rather than element 0; counts and lengths
// likewise, and a length beyond the cell limit raises EDataSizeExceeded.
// Values are evaluated before the array changes, so an operand that reads
// the array sees it as it was.
//
// When the array operand is a variable and every other operand a variable
// or a constant, the array is read from its cell without a counted hold:
// nothing the node evaluates can then run script code, and the storage
// operations release dropped cells (whose destructors might drop the array)
// only after their last access to the array.
#pragma once

#include <vector>

#include "zym/exec/data_exprs.h"
#include "zym/exec/dynarray.h"
#include "zym/exec/op_exprs.h"

namespace zym {

class TDynamicArraySymbol;

// ---------------------------------------------------------------- lengths

// Length (Delta 0) or High (Delta -1) of a dynamic array, as an Integer. A
// variable operand is read in place, without counting.
class TArrayLengthExpr : public TUnaryOpIntExpr {
  ZYM_CLASS(TArrayLengthExpr, TUnaryOpIntExpr)
 public:
  TArrayLengthExpr(TzymProgram& prog, Ref<TTypedExpr> array, int32_t delta);
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  const int32_t Delta;

 protected:
  const TDataExpr* direct_;  // the operand when it is a variable
};

// The same on an open-array parameter: the number of elements from the
// parameter's first cell to the end of the block it refers to.
class TOpenArrayLengthExpr final : public TArrayLengthExpr {
  ZYM_CLASS(TOpenArrayLengthExpr, TArrayLengthExpr)
 public:
  TOpenArrayLengthExpr(TzymProgram& prog, Ref<TDataExpr> openArray, int32_t delta);
  int64_t EvaluateInteger(TzymExecution& exec) const override;

 private:
  int32_t elementSize_;
};

// ---------------------------------------------------------------- bases

// How a value becomes one element (or several, for Add).
enum TArrayValueKind : uint8_t {
  avInteger,      // one cell, EvaluateInteger
  avFloat,        // one cell, EvaluateFloat
  avString,       // one cell, EvaluateString
  avBoolean,      // one cell, EvaluateBoolean
  avVariant,      // one cell, EvaluateIntoVariant
  avCells,        // a data node of ElementSize cells
  avArray,        // another dynamic array: all its elements
  avStaticArray,  // a static array: its cells as Size / ElementSize elements
};

// A method used as a statement: Pos and the array operand.
class TArrayPseudoMethodExpr : public TNoResultPosExpr {
  ZYM_CLASS(TArrayPseudoMethodExpr, TNoResultPosExpr)
 public:
  TArrayPseudoMethodExpr(const TScriptPos& pos, Ref<TTypedExpr> array);
  TTypedExpr* ArrayNode() const noexcept { return array_.get(); }
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override;

 protected:
  // The array (held in `hold` unless read in place); a nil array is an
  // internal assertion.
  TScriptDynamicArray& Array(TzymExecution& exec, Ref<TScriptObj>& hold) const;
  // Called by each constructor once the operands are in place.
  void SealOperands() noexcept;
  // Operands after the array, for the traversal.
  std::vector<Ref<TTypedExpr>> operands_;
  Ref<TTypedExpr> array_;
  TTypeSymbol* elementType_;
  int32_t elementSize_;
  const TDataExpr* directArray_ = nullptr;  // the array's variable, when read in place
};

// A method with a result, positioned.
class TArrayTypedExpr : public TTypedExpr {
  ZYM_CLASS(TArrayTypedExpr, TTypedExpr)
 public:
  // `array` is none for `new`.
  TArrayTypedExpr(const TScriptPos& pos, Ref<TTypedExpr> array, TTypeSymbol* type);
  TScriptPos Position() const override { return Pos; }
  TTypedExpr* ArrayNode() const noexcept { return array_.get(); }
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override;
  TScriptPos Pos;

 protected:
  TScriptDynamicArray& Array(TzymExecution& exec, Ref<TScriptObj>& hold) const;
  void SealOperands() noexcept;
  std::vector<Ref<TTypedExpr>> operands_;
  Ref<TTypedExpr> array_;
  TTypeSymbol* elementType_ = nullptr;
  int32_t elementSize_ = 1;
  const TDataExpr* directArray_ = nullptr;
};

// A method whose result is an array: answered as an interface reference.
class TArrayResultExpr : public TArrayTypedExpr {
  ZYM_CLASS(TArrayResultExpr, TArrayTypedExpr)
 public:
  using TArrayTypedExpr::TArrayTypedExpr;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override = 0;
  Variant Evaluate(TzymExecution& exec) const final;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const final;
};

// ---------------------------------------------------------------- statements

// SetLength(n), and Clear with the constant 0: a negative length raises
// EScriptOutOfBounds "Array length is incorrect (%d)".
class TArraySetLengthExpr final : public TArrayPseudoMethodExpr {
  ZYM_CLASS(TArraySetLengthExpr, TArrayPseudoMethodExpr)
 public:
  static constexpr const char16_t* kLengthIncorrect = u"Array length is incorrect (%d)";
  TArraySetLengthExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> length);
  void Execute(TzymExecution& exec) const override;
};

// Add / Push of one or more values, appended in order: a value of the
// element type as one element, a dynamic array of it as all its elements,
// a static array of it as its elements. A value of another type is an
// internal assertion when the node is built.
class TArrayAddExpr final : public TArrayPseudoMethodExpr {
  ZYM_CLASS(TArrayAddExpr, TArrayPseudoMethodExpr)
 public:
  TArrayAddExpr(const TScriptPos& pos, Ref<TTypedExpr> array, std::vector<Ref<TTypedExpr>> values);
  void Execute(TzymExecution& exec) const override;

 private:
  std::vector<TArrayValueKind> kinds_;
};

// Delete(index[, count]): count 1 by default; a negative count raises
// EScriptError "Positive count expected (got %d)"; a count of 0 checks the
// index only, else the last deleted index is checked too.
class TArrayDeleteExpr final : public TArrayPseudoMethodExpr {
  ZYM_CLASS(TArrayDeleteExpr, TArrayPseudoMethodExpr)
 public:
  static constexpr const char16_t* kPositiveCountExpected = u"Positive count expected (got %d)";
  // `count` may be none.
  TArrayDeleteExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index, Ref<TTypedExpr> count);
  void Execute(TzymExecution& exec) const override;
};

// Insert(index, value): at the length it appends, else the index is
// checked and the elements from it on move up.
class TArrayInsertExpr final : public TArrayPseudoMethodExpr {
  ZYM_CLASS(TArrayInsertExpr, TArrayPseudoMethodExpr)
 public:
  TArrayInsertExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;

 private:
  TArrayValueKind kind_;
};

// Swap(i, j): both checked, then whole elements exchanged.
class TArraySwapExpr final : public TArrayPseudoMethodExpr {
  ZYM_CLASS(TArraySwapExpr, TArrayPseudoMethodExpr)
 public:
  TArraySwapExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> i, Ref<TTypedExpr> j);
  void Execute(TzymExecution& exec) const override;
};

class TArrayReverseExpr final : public TArrayPseudoMethodExpr {
  ZYM_CLASS(TArrayReverseExpr, TArrayPseudoMethodExpr)
 public:
  TArrayReverseExpr(const TScriptPos& pos, Ref<TTypedExpr> array);
  void Execute(TzymExecution& exec) const override;
};

// ---------------------------------------------------------------- results

// Copy([index[, count]]): a new array of the same element type. The index
// (default 0) is checked when given; a count must not be negative ("Positive
// count expected (got %d)") and index + count - 1 is checked, also for a
// count of 0; without a count the copy runs to the end.
class TArrayCopyExpr final : public TArrayResultExpr {
  ZYM_CLASS(TArrayCopyExpr, TArrayResultExpr)
 public:
  // `index` and `count` may be none.
  TArrayCopyExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index, Ref<TTypedExpr> count);
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
};

// IndexOf(value[, start]): the first element at or after start (default 0,
// not checked; a negative start searches from 0) equal to the value, -1 if
// none. Several cells compare as SameCells, routine values through the
// routine test, anything else as one SameCell (so in an array of Variant
// the Float 1.0 does not find the Integer 1).
class TArrayIndexOfExpr final : public TArrayTypedExpr {
  ZYM_CLASS(TArrayIndexOfExpr, TArrayTypedExpr)
 public:
  // `start` may be none.
  TArrayIndexOfExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> value,
                    Ref<TTypedExpr> start);
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  Variant Evaluate(TzymExecution& exec) const override { return Variant::Int(EvaluateInteger(exec)); }
  double EvaluateFloat(TzymExecution& exec) const override { return double(EvaluateInteger(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override { out.SetInt(EvaluateInteger(exec)); }

 private:
  enum TSearch : uint8_t { sCells, sRoutine, sValue };
  TSearch search_;
  TArrayValueKind kind_;
};

// new T[n0, n1, ...]: an array of n0 elements, each (with further
// dimensions) a new array built the same way for the next dimension, its
// length evaluated anew for each. A negative length raises
// EScriptOutOfBounds "Array length is incorrect (%d) for dimension %d"
// (dimensions counted from 0).
class TNewArrayExpr final : public TArrayResultExpr {
  ZYM_CLASS(TNewArrayExpr, TArrayResultExpr)
 public:
  static constexpr const char16_t* kLengthIncorrectForDimension =
      u"Array length is incorrect (%d) for dimension %d";
  // `type` is the array type of the result: a dynamic array with at least
  // as many dynamic-array levels as there are lengths.
  TNewArrayExpr(const TScriptPos& pos, TDynamicArraySymbol* type, std::vector<Ref<TTypedExpr>> lengths);
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;

 private:
  Ref<TScriptDynamicArray> NewDimension(TzymExecution& exec, size_t dim) const;
  std::vector<TTypeSymbol*> dimensionElements_;  // element type of each dimension's arrays
};

// ---------------------------------------------------------------- data results

// The last element, copied into temporary cells of the current frame (its
// address as a data node). One-cell elements are also read directly by the
// typed evaluations, without the temporary. An empty array raises "Upper
// bound exceeded! Index %d" with 0.
class TArrayDataExpr : public TPosDataExpr {
  ZYM_CLASS(TArrayDataExpr, TPosDataExpr)
 public:
  TArrayDataExpr(const TScriptPos& pos, Ref<TTypedExpr> array, int32_t frameOffset);
  int32_t FrameOffset() const noexcept { return offset_; }
  TExprBase* GetSubExpr(int32_t) const override { return array_.get(); }
  int32_t SubExprTotal() const override { return 1; }
  bool CanWrite() const override { return false; }

  TDataPtr DataPointer(TzymExecution& exec) const override;
  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  double EvaluateFloat(TzymExecution& exec) const override;
  bool EvaluateBoolean(TzymExecution& exec) const override;
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;

 protected:
  // The last element's one cell into `out`, or (ElementSize above 1) its
  // cells into the temporary; then, for Pop, the element goes.
  virtual void TakeLast(TzymExecution& exec, Variant* out) const = 0;

  Ref<TTypedExpr> array_;
  int32_t elementSize_;
  int32_t offset_;
  const TDataExpr* directArray_;
};

class TArrayPeekExpr : public TArrayDataExpr {
  ZYM_CLASS(TArrayPeekExpr, TArrayDataExpr)
 public:
  using TArrayDataExpr::TArrayDataExpr;
  // Reserves the temporary cells in `prog`'s frame.
  static Ref<TArrayPeekExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> array);

 protected:
  void TakeLast(TzymExecution& exec, Variant* out) const override;
};

// Peek, then the last element is deleted.
class TArrayPopExpr final : public TArrayPeekExpr {
  ZYM_CLASS(TArrayPopExpr, TArrayPeekExpr)
 public:
  using TArrayPeekExpr::TArrayPeekExpr;
  static Ref<TArrayPopExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> array);

 protected:
  void TakeLast(TzymExecution& exec, Variant* out) const override;
};

}  // namespace zym
