// Unit symbols: the names of units in a scope, the per-program unit main
// symbol with its tables, and the symbols that stand for source text.
#pragma once

#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

class TUnitMainSymbol;

/* Names a unit in a scope. A dotted unit name A.B is entered twice: as the
   name-space symbol A (which may also be a unit of its own) listing A.B in
   its NamespaceUnits, and as a symbol A.B of its own. */
class TUnitSymbol : public TTypeSymbol {
  ZYM_CLASS(TUnitSymbol, TTypeSymbol)
 public:
  TUnitSymbol(UnicodeString name, TUnitMainSymbol* mainSymbol, bool implicit);

  // The unit, none for a pure name-space entry.
  TUnitMainSymbol* MainSymbol() const noexcept { return main_; }
  void SetMainSymbol(TUnitMainSymbol* unit) noexcept { main_ = unit; }
  // Set for units made visible without a uses clause.
  bool Implicit() const noexcept { return implicit_; }

  // Adds a dotted unit of this name space (counted).
  void AddNamespaceUnit(TUnitSymbol* unit);
  int32_t NamespaceUnitTotal() const noexcept { return namespaceUnits_.Count(); }
  TUnitSymbol* NamespaceUnit(int32_t index) const {
    return static_cast<TUnitSymbol*>(namespaceUnits_.Objects(index));
  }

  // The unit a dotted name denotes under this symbol: itself when it is a
  // unit of that very name, else the name-space entry of that name.
  TUnitSymbol* FindNamespaceUnit(std::u16string_view name);
  // Whether some name-space entry starts with `prefix` followed by ".".
  bool PossibleNamespace(std::u16string_view prefix) const;

 protected:
  ~TUnitSymbol() override;

 private:
  TUnitMainSymbol* main_;
  TFastCompareTextList namespaceUnits_;
  bool implicit_;
};

// Base of the symbols that stand for source text.
class TSourceSymbol : public TSymbol {
  ZYM_CLASS(TSourceSymbol, TSymbol)
 public:
  explicit TSourceSymbol(UnicodeString name) : TSymbol(std::move(name), nullptr) {}
};

// An included file; its name is "$i " + the file name.
class TIncludeSymbol : public TSourceSymbol {
  ZYM_CLASS(TIncludeSymbol, TSourceSymbol)
 public:
  explicit TIncludeSymbol(const UnicodeString& fileName) : TSourceSymbol(u"$i " + fileName) {}
};

/* One per unit of a program. It owns the unit's table, the auxiliary table
   (made on demand and appended as a parent of the unit's table), the
   implementation table and the initialization and finalization blocks. */
class TUnitMainSymbol : public TSourceSymbol {
  ZYM_CLASS(TUnitMainSymbol, TSourceSymbol)
 public:
  TUnitMainSymbol(UnicodeString name, TSymbolTable* table);

  TSymbolTable* Table() const noexcept { return table_.get(); }
  // Made on first use, at most once.
  TSymbolTable* AuxiliaryTable();
  bool HasAuxiliaryTable() const noexcept { return bool(aux_); }
  TSymbolTable* ImplementationTable() const noexcept { return impl_.get(); }
  // Called by the implementation table when it is made.
  void SetImplementationTable(TSymbolTable* table);

  // The unit's initialization and finalization blocks (expression nodes).
  TRefCountedObject* InitializationExpr() const noexcept { return init_.get(); }
  TRefCountedObject* FinalizationExpr() const noexcept { return final_.get(); }
  void SetInitializationExpr(TRefCountedObject* e) { init_ = Ref<TRefCountedObject>(e); }
  void SetFinalizationExpr(TRefCountedObject* e) { final_ = Ref<TRefCountedObject>(e); }

  // Takes the unit table's parents out into a saved list (so that a program
  // sees only the unit's interface); the saved list must be empty and the
  // table must have parents.
  void SaveParents();
  // Puts the saved parents back; the table must have none.
  void RestoreParents();
  int32_t SavedParentTotal() const noexcept { return saved_.Count(); }

  // Makes the unit visible in `table`: enters its name (and name space) as
  // unit symbols and puts its table in front of the table's parents, so the
  // unit made visible last is searched first.
  void MakeVisibleIn(TSymbolTable& table, bool implicit);

  void VerifyComplete(TzymCompileMessageList& msgs) override;

 protected:
  ~TUnitMainSymbol() override;

 private:
  void ReleaseSavedUses();

  Ref<TSymbolTable> table_;
  Ref<TSymbolTable> aux_;
  Ref<TSymbolTable> impl_;
  Ref<TRefCountedObject> init_;
  Ref<TRefCountedObject> final_;
  TCompactList<TSymbolTable*> saved_;
};

}  // namespace zym
