#include "zym/front/host_unit.h"

#include "zym/exec/operator_registry.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/format.h"

namespace zym {

// ---------------------------------------------------------------- collections and items

TzymItem* TzymCollectionBase::FindItem(std::u16string_view name) const {
  const int32_t index = IndexOf(name);
  return index < 0 ? nullptr : &Item(index);
}

int32_t TzymCollectionBase::IndexOf(std::u16string_view name) const {
  for (int32_t i = 0, n = Count(); i < n; ++i)
    if (SameTextFast(Item(i).Name().view(), name)) return i;
  return -1;
}

TSymbol* TzymSymbol::Emit(TSymbolTable& table) {
  try {
    return EmitSymbol(table);
  } catch (const EHandledGenerationError&) {
    throw;
  } catch (const Exception& e) {
    throw EGenerationError(Format(kItemGenerationFailed, {UnicodeString(Class().name), Name(), e.Message()}));
  }
}

void TzymSymbol::BeginEmit(TSymbolTable& table) {
  inProgress_ = true;
  TzymUnit::CheckFreeName(table, Name().view());
}

TTypeSymbol* TzymSymbol::ResolveType(TSymbolTable& table, std::u16string_view name) const {
  return Unit()->ResolveType(table, name);
}

// ---------------------------------------------------------------- the unit

TzymUnit::TzymUnit(TzymComponent* owner)
    : TzymAbstractStaticUnit(owner),
      forwards_(this),
      enumerations_(this),
      arrays_(this),
      records_(this),
      interfaces_(this),
      classes_(this),
      synonyms_(this),
      functions_(this),
      variables_(this),
      constants_(this),
      instances_(this),
      operators_(this),
      collections_{&forwards_,  &enumerations_, &arrays_,    &records_,   &interfaces_, &classes_,
                   &synonyms_,  &functions_,    &variables_, &constants_, &instances_,  &operators_} {}

TzymUnit::~TzymUnit() = default;

TzymFunction& TzymUnit::AddFunction(UnicodeString name, std::initializer_list<TzymParamDecl> params,
                                    TzymEvalHandler handler) {
  return AddFunction(std::move(name), params, UnicodeString(), std::move(handler));
}

TzymFunction& TzymUnit::AddFunction(UnicodeString name, std::initializer_list<TzymParamDecl> params,
                                    UnicodeString resultType, TzymEvalHandler handler) {
  TzymFunction& f = functions_.Add(std::move(name));
  f.SetOnEval(std::move(handler));
  f.AddParameters(params);
  f.SetResultType(std::move(resultType));
  return f;
}

TzymConstant& TzymUnit::AddConstant(UnicodeString name, UnicodeString dataType, const Variant& value) {
  TzymConstant& c = constants_.Add(std::move(name));
  c.SetDataType(std::move(dataType));
  c.SetValue(value);
  return c;
}

void TzymUnit::CheckFreeName(TSymbolTable& table, std::u16string_view name) {
  if (name.empty()) throw EGenerationError(kNameEmpty);
  if (table.LookupHere(name)) throw EGenerationError(Format(kNameExists, {UnicodeString(name)}));
}

TzymSymbol* TzymUnit::FindItem(std::u16string_view name) const {
  if (name.empty()) return nullptr;
  for (TzymCollectionBase* c : collections_)
    if (TzymItem* item = c->FindItem(name)) return static_cast<TzymSymbol*>(item);
  return nullptr;
}

TTypeSymbol* TzymUnit::ResolveType(TSymbolTable& table, std::u16string_view name) {
  TSymbol* sym = table.Lookup(name);
  if (!sym) {
    if (TzymSymbol* item = FindItem(name)) {
      if (item->InProgress()) {
        UnicodeString what = UnicodeString(item->Class().name) + u":" + item->Name();
        throw EGenerationError(Format(kCircularReference, {what}));
      }
      try {
        sym = item->Emit(table);
      } catch (const EHandledGenerationError&) {
        throw;
      } catch (const Exception& e) {
        throw EHandledGenerationError(e.Message());
      }
    }
  }
  if (!sym || !sym->IsOfClass(TTypeSymbol::StaticClass()))
    throw EGenerationError(Format(kDataTypeNotFound, {UnicodeString(name)}));
  return static_cast<TTypeSymbol*>(sym);
}

void TzymUnit::FillUnitTableFor(TSymbolTable& table, TOperators* operators) {
  struct TFillingScope {
    TzymUnit& unit;
    ~TFillingScope() {
      unit.table_ = nullptr;
      unit.operatorRegistry_ = nullptr;
    }
  } scope{*this};
  table_ = &table;
  operatorRegistry_ = operators;
  FillUnitTable(table, operators);
  if (onAfterInit_) onAfterInit_(*this);
}

void TzymUnit::FillUnitTable(TSymbolTable& table, TOperators* operators) {
  for (TzymCollectionBase* c : collections_)
    for (int32_t i = 0, n = c->Count(); i < n; ++i) static_cast<TzymSymbol&>(c->Item(i)).ClearInProgress();
  for (TzymCollectionBase* c : collections_) EmitCollection(*c, table, operators);
}

// Classes may name each other in any order: each gets a forward, which the
// Forwards pass declares before any class is generated. A forward added
// for a class item that was since removed or renamed would declare a class
// that is never completed, so it goes.
void TzymUnit::AddMissingForwards() {
  for (int32_t i = forwards_.Count() - 1; i >= 0; --i)
    if (forwards_[i].IsImplicit() && !classes_.Find(forwards_[i].Name().view()) && !forwards_[i].InProgress())
      forwards_.Delete(i);
  for (const auto& cls : classes_)
    if (!forwards_.Find(cls->Name().view())) forwards_.Add(cls->Name()).SetIsImplicit(true);
}

void TzymUnit::EmitCollection(TzymCollectionBase& collection, TSymbolTable& table, TOperators* operators) {
  try {
    AddMissingForwards();
    // Items generated on demand while an earlier one resolved its types
    // are in progress already and are skipped.
    for (int32_t i = 0; i < collection.Count(); ++i) {
      auto& item = static_cast<TzymSymbol&>(collection.Item(i));
      if (item.InProgress()) continue;
      TSymbol* sym = item.Emit(table);
      if (operators && sym && sym->IsOfClass(TOperatorSymbol::StaticClass()))
        operators->RegisterOperator(static_cast<TOperatorSymbol*>(sym));
    }
  } catch (const Exception& e) {
    throw EGenerationError(Format(kUnitGenerationFailed, {UnitName(), e.Message()}));
  }
}

}  // namespace zym
