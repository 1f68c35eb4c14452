// TzymUnit: a unit a host declares as data. Twelve collections of items
// describe its forwards, enumerations, arrays, records, interfaces,
// classes, synonyms, functions, variables, constants, instances and
// operators; each compilation turns them, in that order, into the symbols
// of the unit's table. A type name an item uses is looked up in the table
// (and the system unit and the dependencies behind it) and otherwise found
// among the items and generated on the spot, so items may refer to each
// other in any order; a chain that leads back to an item being generated
// is a circular reference.
//
// From C++, a routine is one call:
//   unit.AddFunction(u"PutPixel", {{u"x", u"Integer"}, {u"y", u"Integer"}},
//                    [](TProgramInfo& info) { ... info.ValueAsInteger(u"x") ... });
// Every generation failure raises out of BuildUnitTable as
// EGenerationError "TzymUnit: \"%s\" -- %s"; the compiler reports it.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>

#include "zym/front/abstract_unit.h"
#include "zym/front/host_unit_items.h"

namespace zym {

// A generation failure already wrapped with the item it happened in.
ZYM_DECLARE_EXCEPTION(EHandledGenerationError, EGenerationError);

inline constexpr char16_t kUnitGenerationFailed[] = u"TzymUnit: \"%s\" -- %s";
inline constexpr char16_t kItemGenerationFailed[] = u"%s: \"%s\" -- %s";
inline constexpr char16_t kCircularReference[] = u"Circular reference to symbol \"%s\"";
inline constexpr char16_t kDataTypeNotFound[] = u"DataType \"%s\" not found";
inline constexpr char16_t kNameEmpty[] = u"Name property mustn't be empty!";
inline constexpr char16_t kNameExists[] = u"Name \"%s\" already exists!";
inline constexpr char16_t kParameterNameExists[] = u"Parameter name \"%s\" already exists";
inline constexpr char16_t kLowBoundHigher[] = u"LowBound is higher than HighBound";
inline constexpr char16_t kGlobalOfArrayType[] = u"Globals of array type not supported: %s in %s";
inline constexpr char16_t kGlobalOfRecordType[] = u"Globals of record type not supported: %s in %s";
inline constexpr char16_t kClassAlreadyDefined[] = u"Class already defined";
inline constexpr char16_t kClassNameUsed[] = u"The class \"%s\" is already used for another symbol %s";
inline constexpr char16_t kSuperclassNotFound[] = u"Superclass \"%s\" not found";
inline constexpr char16_t kClassSealed[] = u"Class \"%s\" is sealed, inheriting is not allowed!";
inline constexpr char16_t kObjectNotInstantiated[] = u"Object not instantiated";
inline constexpr char16_t kPropertyTypeMissing[] = u"DataType not specified for property \"%s\" of class \"%s\"";
inline constexpr char16_t kReadAccessNotFound[] = u"ReadAccess \"%s\" not found";
inline constexpr char16_t kWriteAccessNotFound[] = u"WriteAccess \"%s\" not found";
inline constexpr char16_t kUsesAccessNotFound[] = u"UsesAccess \"%s\" not found";
inline constexpr char16_t kSingleParameterExpected[] = u"Single parameter expected";
inline constexpr char16_t kIncompatibleParameterType[] = u"Method \"%s\" has an incompatible parameter type";
inline constexpr char16_t kAutoInstantiateNeedsClass[] =
    u"AutoInstantiate is true but DataType \"%s\" isn't a class";
inline constexpr char16_t kIncorrectOperatorOverload[] = u"Incorrect operator overload (%s)";

class TzymUnit : public TzymAbstractStaticUnit {
  ZYM_CLASS(TzymUnit, TzymAbstractStaticUnit)
 public:
  static constexpr int32_t kCollectionCount = 12;

  explicit TzymUnit(TzymComponent* owner = nullptr);

  // The collections, in generation order.
  TzymCollection<TzymForward>& Forwards() noexcept { return forwards_; }
  TzymCollection<TzymEnumeration>& Enumerations() noexcept { return enumerations_; }
  TzymCollection<TzymArray>& Arrays() noexcept { return arrays_; }
  TzymCollection<TzymRecord>& Records() noexcept { return records_; }
  TzymCollection<TzymInterface>& Interfaces() noexcept { return interfaces_; }
  TzymCollection<TzymClass>& Classes() noexcept { return classes_; }
  TzymCollection<TzymSynonym>& Synonyms() noexcept { return synonyms_; }
  TzymCollection<TzymFunction>& Functions() noexcept { return functions_; }
  TzymCollection<TzymGlobal>& Variables() noexcept { return variables_; }
  TzymCollection<TzymConstant>& Constants() noexcept { return constants_; }
  TzymCollection<TzymInstance>& Instances() noexcept { return instances_; }
  TzymCollection<TzymOperator>& Operators() noexcept { return operators_; }
  TzymCollectionBase& Collection(int32_t order) const { return *collections_.at(size_t(order)); }

  // A procedure with value parameters of the given names and types.
  TzymFunction& AddFunction(UnicodeString name, std::initializer_list<TzymParamDecl> params,
                            TzymEvalHandler handler);
  // A function with a result of `resultType`.
  TzymFunction& AddFunction(UnicodeString name, std::initializer_list<TzymParamDecl> params,
                            UnicodeString resultType, TzymEvalHandler handler);
  TzymConstant& AddConstant(UnicodeString name, UnicodeString dataType, const Variant& value);

  // Called with the unit once its table is filled.
  const std::function<void(TzymUnit&)>& OnAfterInitUnitTable() const noexcept { return onAfterInit_; }
  void SetOnAfterInitUnitTable(std::function<void(TzymUnit&)> h) { onAfterInit_ = std::move(h); }

  // The table being filled and the compilation's operators, during
  // generation only.
  TSymbolTable* Table() const noexcept { return table_; }
  TOperators* OperatorRegistry() const noexcept { return operatorRegistry_; }

  // The type `name` denotes, generating the item that declares it when the
  // table does not know it yet. Raises kCircularReference, kDataTypeNotFound
  // or, for a failure of the item generated, EHandledGenerationError.
  TTypeSymbol* ResolveType(TSymbolTable& table, std::u16string_view name);
  // Empty names and names `table` itself defines are refused.
  static void CheckFreeName(TSymbolTable& table, std::u16string_view name);
  // The item of that name in the collections, in generation order; null
  // when none has it.
  TzymSymbol* FindItem(std::u16string_view name) const;

  // Generates every item into `table`, in generation order.
  virtual void FillUnitTable(TSymbolTable& table, TOperators* operators);

 protected:
  ~TzymUnit() override;
  void FillUnitTableFor(TSymbolTable& table, TOperators* operators) override;

 private:
  void EmitCollection(TzymCollectionBase& collection, TSymbolTable& table, TOperators* operators);
  void AddMissingForwards();

  TzymCollection<TzymForward> forwards_;
  TzymCollection<TzymEnumeration> enumerations_;
  TzymCollection<TzymArray> arrays_;
  TzymCollection<TzymRecord> records_;
  TzymCollection<TzymInterface> interfaces_;
  TzymCollection<TzymClass> classes_;
  TzymCollection<TzymSynonym> synonyms_;
  TzymCollection<TzymFunction> functions_;
  TzymCollection<TzymGlobal> variables_;
  TzymCollection<TzymConstant> constants_;
  TzymCollection<TzymInstance> instances_;
  TzymCollection<TzymOperator> operators_;
  std::array<TzymCollectionBase*, kCollectionCount> collections_;
  std::function<void(TzymUnit&)> onAfterInit_;
  TSymbolTable* table_ = nullptr;
  TOperators* operatorRegistry_ = nullptr;
};

}  // namespace zym
