// Symbol tables: scopes of symbols chained to parent scopes, and the table
// family (unsorted, parameters, members, units, static and linked tables,
// the system and program tables, unit private and implementation parts).
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "zym/lexer/tokens.h"
#include "zym/symbols/symbol.h"
#include "zym/util/containers.h"

namespace zym {

class TUnitMainSymbol;
class TTypeSymbol;
class TBaseSymbol;
class TParamSymbol;
class TOperatorSymbol;
class THelperSymbol;

using TSymbolCallback = FunctionRef<bool(TSymbol*)>;
using THelperCallback = FunctionRef<bool(THelperSymbol*)>;
using TOperatorCallback = FunctionRef<bool(TOperatorSymbol*)>;

// The internal assertion raised when a static table is given a parent that
// is neither static nor linked.
inline constexpr char16_t kInvalidStaticSymbols[] = u"Invalid use of static symbols!";

class TSymbolTable : public TRefCountedObject {
  ZYM_CLASS(TSymbolTable, TRefCountedObject)
 public:
  // Tables of at most this many symbols are searched linearly from the last
  // symbol to the first; larger ones are kept sorted by name.
  static constexpr int32_t kLinearSearchLimit = 6;

  // Iterates the symbols from the last to the first.
  struct TReverseRange {
    TSymbol* const* first;
    TSymbol* const* last;
    std::reverse_iterator<TSymbol* const*> begin() const { return std::reverse_iterator(last); }
    std::reverse_iterator<TSymbol* const*> end() const { return std::reverse_iterator(first); }
  };

  // `parent`, when given, becomes the first parent; the allocator is not
  // owned and must outlive the table (it belongs to the table's owner).
  explicit TSymbolTable(TSymbolTable* parent = nullptr, TStackAllocator* allocator = nullptr);

  virtual void PutParentAt(int32_t index, TSymbolTable* table);
  // Removes a parent; answers its former index or -1.
  virtual int32_t DropParent(TSymbolTable* table);
  virtual void DropAllParents();
  // Searches this table only. With a class filter, a symbol of that name
  // but of another class gives none.
  virtual TSymbol* LookupHere(std::u16string_view name, const ClassInfo* ofClass = nullptr);
  // Searches this table, then the parents in order. A name found here ends
  // the search when the symbol fails the class filter (it hides outer
  // symbols of that name) but not when it is merely invisible.
  virtual TSymbol* Lookup(std::u16string_view name, TzymVisibility least = cvMagic,
                          const ClassInfo* ofClass = nullptr);
  // Calls back for each local symbol of that name, in table order, until
  // the callback answers true; answers whether it did.
  virtual bool ForEachHereNamed(std::u16string_view name, TSymbolCallback callback);
  // The same over this table and every table reachable through parents,
  // each visited once.
  virtual bool ForEachInScopeNamed(std::u16string_view name, TSymbolCallback callback);
  // Local helpers that apply to `type`.
  virtual bool ForEachHelperHere(TTypeSymbol* type, THelperCallback callback);
  // Local helpers, then for each parent in order: only the local helpers of
  // a unit's table, everything reachable from any other table.
  virtual bool ForEachHelper(TTypeSymbol* type, THelperCallback callback);
  // Local operator symbols of that token whose operand types are the asked
  // ones or pass the type-equality test against them.
  virtual bool ForEachOperatorHere(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                                   TOperatorCallback callback);
  // Local operators, then each parent's.
  virtual bool ForEachOperator(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                               TOperatorCallback callback);
  // Whether another local operator has the same token and the same operand
  // types, aliases removed.
  virtual bool HasTwinOperatorHere(TOperatorSymbol* op);
  virtual bool BelongsToUnit() const;
  // VerifyComplete on every symbol.
  virtual void VerifySymbols(TzymCompileMessageList& msgs);

  // Adds a counted reference to `sym`. A data symbol added to a table with
  // an allocator gets its level and frame offset. (Its index, when wanted,
  // is IndexOfSymbol: answering it here would put a large table in order
  // at every addition.)
  void AddSymbol(TSymbol* sym);
  void AppendParent(TSymbolTable* table) { PutParentAt(ParentTotal(), table); }
  // Removes `sym` and releases the table's reference; answers whether it
  // was present.
  bool RemoveSymbol(TSymbol* sym);
  // Releases every symbol.
  void Clear();
  // Whether the table holds at least one routine symbol.
  bool HasFunctions() const;

  int32_t SymbolTotal() const noexcept { return symbols_.Count() + int32_t(tail_.size()); }
  int32_t ParentTotal() const noexcept { return parents_.Count(); }
  TSymbol* GetSymbol(int32_t index) const { return Settled()[index]; }
  TSymbol* Symbols(int32_t index) const { return Settled()[index]; }
  TSymbolTable* GetParents(int32_t index) const { return parents_[index]; }
  TSymbolTable* Parents(int32_t index) const { return parents_[index]; }
  int32_t IndexOfParent(const TSymbolTable* table) const noexcept {
    return parents_.IndexOf(const_cast<TSymbolTable*>(table));
  }
  int32_t IndexOfSymbol(const TSymbol* sym) const { return Settled().IndexOf(const_cast<TSymbol*>(sym)); }

  TSymbol* const* begin() const { return Settled().begin(); }
  TSymbol* const* end() const { return Settled().end(); }
  TReverseRange ReverseSymbols() const { return {Settled().begin(), Settled().end()}; }

  bool Sorted() const noexcept { return sorted_; }
  // Changes with every addition and removal: whoever indexes the table's
  // symbols can tell whether the index still holds.
  uint32_t Generation() const noexcept { return generation_; }
  bool HasHelpers() const noexcept { return hasHelpers_; }
  bool HasOperators() const noexcept { return hasOperators_; }
  TStackAllocator* Allocator() const noexcept { return allocator_; }
  void SetAllocator(TStackAllocator* allocator) noexcept { allocator_ = allocator; }

 protected:
  ~TSymbolTable() override;

  // When the symbol list is put in name order.
  enum class TSortPolicy : uint8_t {
    kOnGrowth,  // when the symbol after kLinearSearchLimit is added
    kNever,     // declaration order is kept
    kOnSeal,    // once, when the filled table is sealed
  };
  void SetSortPolicy(TSortPolicy policy) noexcept { sortPolicy_ = policy; }
  // Stable sort by name (equal names keep their order of addition).
  void SortSymbols();
  // Refuses additions from now on.
  void MarkSealed() noexcept { sealed_ = true; }
  bool IsSealed() const noexcept { return sealed_; }

  // The parent list itself, for subclasses that filter or translate parents.
  TCompactList<TSymbolTable*>& ParentList() noexcept { return parents_; }

 private:
  TSymbol* FindLocal(std::u16string_view name) const noexcept;
  // The symbol list in its order, with the additions since the last
  // settling merged in.
  const TCompactList<TSymbol*>& Settled() const {
    if (!tail_.empty()) [[unlikely]] Settle();
    return symbols_;
  }
  void Settle() const;

  // The name index of a sorted table: open addressing with linear probing
  // over a hash of the case-folded names. Every symbol has one slot, with a
  // number that grows with each addition, so of equal names the highest is
  // the one added last. A removed symbol leaves its slot marked (sym null)
  // so that the probe runs past it; rebuilding drops those.
  struct TNameSlot {
    uint32_t code = 0;  // 0: never used
    uint32_t order = 0;
    TSymbol* sym = nullptr;
  };
  void IndexAll();
  void IndexSymbol(TSymbol* sym);
  void UnindexSymbol(TSymbol* sym);

  /* A sorted table takes additions in constant time: they are appended to
     tail_ and entered in the name index, which answers every lookup. The
     name order is restored, with one stable merge (equal names keep their
     order of addition, the tail's coming last), only when positions are
     asked for: an index, an iteration, the end of the table. Static tables
     are sorted and indexed when sealed and take no additions afterwards, so
     reading them never writes. */
  mutable TCompactList<TSymbol*> symbols_;
  mutable std::vector<TSymbol*> tail_;
  std::vector<TNameSlot> index_;
  int32_t indexUsed_ = 0;  // slots holding a symbol or a removal mark
  uint32_t nextOrder_ = 0;
  TCompactList<TSymbolTable*> parents_;
  TStackAllocator* allocator_;
  TSortPolicy sortPolicy_ = TSortPolicy::kOnGrowth;
  bool sorted_ = false;
  bool sealed_ = false;
  bool hasHelpers_ = false;
  bool hasOperators_ = false;
  uint32_t generation_ = 0;
};

// A table that keeps declaration order whatever its size.
class TUnSortedSymbolTable : public TSymbolTable {
  ZYM_CLASS(TUnSortedSymbolTable, TSymbolTable)
 public:
  explicit TUnSortedSymbolTable(TSymbolTable* parent = nullptr, TStackAllocator* allocator = nullptr);
};

// A routine's parameters in declaration order.
class TParamsSymbolTable : public TUnSortedSymbolTable {
  ZYM_CLASS(TParamsSymbolTable, TUnSortedSymbolTable)
 public:
  using TUnSortedSymbolTable::TUnSortedSymbolTable;

  // The parameter at `index`; a missing one is an internal assertion.
  TParamSymbol* GetSymbol(int32_t index) const;
  TParamSymbol* Symbols(int32_t index) const { return GetSymbol(index); }
};

// A routine's require and ensure conditions in declaration order.
class TConditionsSymbolTable : public TUnSortedSymbolTable {
  ZYM_CLASS(TConditionsSymbolTable, TUnSortedSymbolTable)
 public:
  using TUnSortedSymbolTable::TUnSortedSymbolTable;
};

class TCompositeTypeSymbol;

// The members of a record, class, interface or helper. Ancestors' members
// are reached through parents that are member tables; private members of an
// ancestor are never visible.
class TMembersSymbolTable : public TSymbolTable {
  ZYM_CLASS(TMembersSymbolTable, TSymbolTable)
 public:
  explicit TMembersSymbolTable(TCompositeTypeSymbol* owner) : TSymbolTable(nullptr, nullptr), owner_(owner) {}

  TCompositeTypeSymbol* Owner() const noexcept { return owner_; }

  TSymbol* Lookup(std::u16string_view name, TzymVisibility least = cvMagic,
                  const ClassInfo* ofClass = nullptr) override;

  // The least visibility a member must have to be seen from `scope` (the
  // type whose code is being compiled, or none): private from the owner
  // itself, protected from a type derived from it, public otherwise.
  TzymVisibility VisibilityFromScope(const TSymbol* scope) const;
  TSymbol* LookupFromScope(std::u16string_view name, const TSymbol* scope, const ClassInfo* ofClass = nullptr) {
    return Lookup(name, VisibilityFromScope(scope), ofClass);
  }

 private:
  TCompositeTypeSymbol* owner_;
};

// A unit's table.
class TUnitSymbolTable : public TSymbolTable {
  ZYM_CLASS(TUnitSymbolTable, TSymbolTable)
 public:
  using TSymbolTable::TSymbolTable;
  bool BelongsToUnit() const override;
};

class TLinkedSymbolTable;

/* A table shared between compilations (the system unit, host units). It
   counts its uses: each program that sees it, each linked view and each
   static table that has it as a parent takes one. A use is also a counted
   reference, so the table lives while it is used and the last release
   destroys it. Its parents must be static too (a linked view stands for the
   static table behind it). It is filled once, then sealed: sealing sorts it
   once and freezes it, so lookups from programs compiled on different
   threads only read. */
class TStaticSymbolTable : public TUnitSymbolTable {
  ZYM_CLASS(TStaticSymbolTable, TUnitSymbolTable)
 public:
  explicit TStaticSymbolTable(TStaticSymbolTable* parent = nullptr, TStackAllocator* allocator = nullptr);

  void PutParentAt(int32_t index, TSymbolTable* table) override;
  int32_t DropParent(TSymbolTable* table) override;
  void DropAllParents() override;
  // Runs once per table, whichever program asks first.
  void VerifySymbols(TzymCompileMessageList& msgs) override;

  void AddUse() noexcept;
  // Ending a use that was never taken is an internal assertion.
  void ReleaseUse();
  int32_t UseCount() const noexcept { return uses_.load(std::memory_order_acquire); }

  // Sorts the table (when it is large enough to be searched by bisection)
  // and refuses further additions.
  void Seal();
  bool Sealed() const noexcept { return IsSealed(); }

 protected:
  ~TStaticSymbolTable() override;

 private:
  std::atomic<int32_t> uses_{0};
  std::atomic<bool> verified_{false};
};

// A program's view of a static table: lookups ask the static table first
// and fall back to the view's own symbols; enumerations go to the static
// table. The view holds one use of the static table.
class TLinkedSymbolTable : public TUnitSymbolTable {
  ZYM_CLASS(TLinkedSymbolTable, TUnitSymbolTable)
 public:
  explicit TLinkedSymbolTable(TStaticSymbolTable* staticTable, TSymbolTable* parent = nullptr,
                              TStackAllocator* allocator = nullptr);

  TStaticSymbolTable* StaticTable() const noexcept { return static_; }

  TSymbol* LookupHere(std::u16string_view name, const ClassInfo* ofClass = nullptr) override;
  TSymbol* Lookup(std::u16string_view name, TzymVisibility least = cvMagic,
                  const ClassInfo* ofClass = nullptr) override;
  bool ForEachHereNamed(std::u16string_view name, TSymbolCallback callback) override;
  bool ForEachInScopeNamed(std::u16string_view name, TSymbolCallback callback) override;
  bool ForEachHelperHere(TTypeSymbol* type, THelperCallback callback) override;
  bool ForEachHelper(TTypeSymbol* type, THelperCallback callback) override;
  bool ForEachOperatorHere(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                           TOperatorCallback callback) override;
  bool ForEachOperator(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                       TOperatorCallback callback) override;
  bool HasTwinOperatorHere(TOperatorSymbol* op) override;
  void VerifySymbols(TzymCompileMessageList& msgs) override;

 protected:
  ~TLinkedSymbolTable() override;

 private:
  TStaticSymbolTable* static_;
};

// The system unit's table, with direct links to its base types (set by the
// code that fills it; the types are symbols of this table).
class TSystemSymbolTable : public TStaticSymbolTable {
  ZYM_CLASS(TSystemSymbolTable, TStaticSymbolTable)
 public:
  using TStaticSymbolTable::TStaticSymbolTable;

  TBaseSymbol* TypInteger = nullptr;
  TBaseSymbol* TypFloat = nullptr;
  TBaseSymbol* TypString = nullptr;
  TBaseSymbol* TypBoolean = nullptr;
  TBaseSymbol* TypVariant = nullptr;
};

// A program's root table. It also keeps symbols made on the fly that belong
// to no declaration (anonymous array types, say), so that they are released
// with the program.
class TProgramSymbolTable : public TSymbolTable {
  ZYM_CLASS(TProgramSymbolTable, TSymbolTable)
 public:
  using TSymbolTable::TSymbolTable;

  // Takes a counted reference to `sym` until the table is destroyed.
  void KeepSymbol(TSymbol* sym);
  int32_t KeptTotal() const noexcept { return kept_.Count(); }

 protected:
  ~TProgramSymbolTable() override;

 private:
  TCompactList<TSymbol*> kept_;
};

// A unit's private part: its parent is the unit's table, whose allocator it
// shares.
class TUnitPrivateTable : public TSymbolTable {
  ZYM_CLASS(TUnitPrivateTable, TSymbolTable)
 public:
  explicit TUnitPrivateTable(TSymbolTable* unitTable);
  bool BelongsToUnit() const override;
};

// A unit's implementation part. It registers itself as its unit's
// implementation table (the unit main symbol then owns it) and takes the
// unit's auxiliary table as its second parent.
class TUnitImplementationTable : public TUnitPrivateTable {
  ZYM_CLASS(TUnitImplementationTable, TUnitPrivateTable)
 public:
  explicit TUnitImplementationTable(TUnitMainSymbol* unit);

  TUnitMainSymbol* UnitMainSymbol() const noexcept { return unit_; }
  bool BelongsToUnit() const override;
  // The unit's table is asked first.
  bool ForEachHelper(TTypeSymbol* type, THelperCallback callback) override;

 private:
  TUnitMainSymbol* unit_;
};

}  // namespace zym
