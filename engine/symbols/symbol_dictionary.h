// The symbol dictionary: for every symbol a compilation declared or used,
// the source positions where it occurs and in which roles. Tools (an
// editor, a language server) navigate a script with it; the compiler's
// unused-variable hints read it. Filled only when the compile asks for it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zym/lexer/script_pos.h"
#include "zym/symbols/symbol.h"
#include "zym/util/refcount.h"

namespace zym {

// The roles of a symbol at one position; a position carries a set of them
// (bit n for the n-th value).
enum TSymbolUseKind : uint8_t {
  ukForward,         // a declaration that a later one completed
  ukDeclaration,     // declared here
  ukImplementation,  // its body or implementation starts here
  ukReference,       // used here
  ukRead,            // the use reads its value
  ukWrite,           // the use writes its value
  ukImplicit,        // used here without its name written here
};

class TSymbolUseKinds {
 public:
  constexpr TSymbolUseKinds() noexcept = default;
  // A variadic constructor rather than an initializer list: no array is
  // built on the stack at each call site of the recursive readers.
  template <class... More>
  constexpr TSymbolUseKinds(TSymbolUseKind first, More... more) noexcept
      : bits_(uint8_t(((1u << first) | ... | (1u << more)))) {}
  static constexpr TSymbolUseKinds FromBits(uint8_t bits) noexcept {
    TSymbolUseKinds k;
    k.bits_ = bits;
    return k;
  }
  constexpr bool Has(TSymbolUseKind k) const noexcept { return bits_ & (1u << k); }
  constexpr uint8_t Bits() const noexcept { return bits_; }
  constexpr bool Empty() const noexcept { return bits_ == 0; }
  constexpr TSymbolUseKinds operator|(TSymbolUseKinds o) const noexcept { return FromBits(bits_ | o.bits_); }
  constexpr TSymbolUseKinds Without(TSymbolUseKinds o) const noexcept { return FromBits(bits_ & ~o.bits_); }
  constexpr bool operator==(const TSymbolUseKinds&) const = default;

 private:
  uint8_t bits_ = 0;
};

struct TSymbolPositionRec {
  int32_t Line = 0;
  int32_t Column = 0;
  TSourceFile* SourceFile = nullptr;
  TSymbolUseKinds Kinds;

  TScriptPos Pos() const noexcept { return TScriptPos(SourceFile, Line, Column); }
  // Line, column and file; the kinds are not compared.
  bool SamePlace(const TScriptPos& p) const noexcept {
    return Line == p.Line && Column == p.Column && SourceFile == p.SourceFile;
  }
};
using TSymbolPosition = TSymbolPositionRec*;

// The positions of one symbol, in the order they were recorded.
class TSymbolPositionList : public TRefCountedObject {
  ZYM_CLASS(TSymbolPositionList, TRefCountedObject)
 public:
  explicit TSymbolPositionList(TSymbol* symbol) : symbol_(symbol) { items_.reserve(4); }

  TSymbol* Symbol() const noexcept { return symbol_.get(); }
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  // A record stays where it is until the list gets another one or loses
  // one: hold it only while the list does not change.
  TSymbolPosition Items(int32_t i) { return &items_[size_t(i)]; }
  const TSymbolPositionRec& operator[](int32_t i) const { return items_[size_t(i)]; }

  void Add(const TScriptPos& pos, TSymbolUseKinds kinds);
  // The first position whose set holds `kind`, or none.
  TSymbolPosition FirstWith(TSymbolUseKind kind) const;
  // The index of the first record at `pos`, or -1.
  int32_t IndexOf(const TScriptPos& pos) const;
  void Delete(int32_t index);
  void Clear() noexcept { items_.clear(); }

 private:
  // The list keeps its symbol alive: a symbol dropped by the compiler
  // after a fault never leaves a dangling entry behind.
  Ref<TSymbol> symbol_;
  // By value: a whole compile records hundreds of thousands of positions,
  // and most lists hold a few.
  std::vector<TSymbolPositionRec> items_;
};

class TzymSymbolDictionary {
 public:
  static constexpr const char16_t* kAssertUnit = u"zymExprs";

  // Ignored for no symbol, a built-in type, or a position without a line
  // or source file.
  void AddPosition(TSymbol* symbol, const TScriptPos& pos, TSymbolUseKinds kinds);
  TSymbolPositionList* PositionsOf(const TSymbol* symbol) const;
  TSymbolPosition FirstPositionWith(const TSymbol* symbol, TSymbolUseKind kind) const;
  // Hands the record at `pos` from one symbol to another, kinds and all.
  void MovePosition(TSymbol* oldSymbol, TSymbol* newSymbol, const TScriptPos& pos);
  // Every record at `pos`, whichever symbol, gets `add` and loses `remove`.
  void AdjustKindsAt(const TScriptPos& pos, TSymbolUseKinds add, TSymbolUseKinds remove);
  // Drops the symbol's list, and first those of its parameters, index
  // parameters and members.
  void ForgetSymbol(TSymbol* symbol);
  void Clear() noexcept;

  // The lists, ordered by symbol identity.
  int32_t Count() const noexcept { return int32_t(lists_.size()); }
  TSymbolPositionList* Items(int32_t i) const;

 private:
  // The lists by symbol; a whole compile records tens of thousands, so
  // the ordered view is only built when it is asked for.
  std::unordered_map<const TSymbol*, Ref<TSymbolPositionList>> lists_;
  mutable std::vector<TSymbolPositionList*> ordered_;
  mutable bool orderedValid_ = true;

  // The lists that recorded something at a place (an entry may outlive the
  // record, never the list), so that AdjustKindsAt does not visit them all:
  // an open-addressed table, one entry per recording, a place as often as
  // it was recorded. A forgotten list leaves its entries as tombstones
  // (no list) until the table grows.
  struct TPlaceEntry {
    const TSourceFile* File = nullptr;
    int32_t Line = 0, Column = 0;
    TSymbolPositionList* List = nullptr;
    bool Used = false;
  };
  std::vector<TPlaceEntry> places_;  // a power of two in size, or empty
  size_t placesUsed_ = 0;            // entries taken, tombstones included
  static size_t PlaceSlot(const TSourceFile* file, int32_t line, int32_t column, size_t mask) noexcept;
  void AddPlace(const TScriptPos& pos, TSymbolPositionList* list);
  void DropPlaces(TSymbolPositionList* list);
};

}  // namespace zym
