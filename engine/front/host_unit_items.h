// The declaration items of a host unit: each names a symbol (a routine, a
// type, a constant, a variable, an operator) and describes it with names
// and type names in text. TzymUnit turns them into symbols when a script is
// compiled; type names are resolved then, against the unit's table and its
// other items.
//
// Items live in collections owned by their unit (or by an enclosing item);
// a collection hands out references that stay valid until the item is
// deleted or the collection is destroyed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zym/lexer/tokens.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/classinfo.h"
#include "zym/util/textcompare.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym {

class TzymUnit;
class TProgramInfo;
class TSymbolTable;

// Host code run for a routine's call: reads the parameters by name and,
// for a function, sets "Result".
using TzymEvalHandler = std::function<void(TProgramInfo& info)>;
// Reads an external variable: `value` holds the value last written (or the
// type's default) on entry; what it holds on exit is the value read.
using TzymReadVarHandler = std::function<void(TProgramInfo& info, Variant& value)>;
// Writes an external variable.
using TzymWriteVarHandler = std::function<void(TProgramInfo& info, const Variant& value)>;
// Told of the symbol an item generated, before it joins the table.
using TzymInitSymbolHandler = std::function<void(TSymbol& symbol)>;
// Told of each call node made for a host routine (an execution-layer node).
using TzymInitExprHandler = std::function<void(void* callNode)>;
// Supplies the value of an instance the first time a run reads it;
// `value` is empty on entry.
using TzymInstantiateHandler = std::function<void(TProgramInfo& info, Variant& value)>;
// Told when the script object carrying a host object is destroyed.
using TzymObjectDestroyHandler = std::function<void(void* externalObject)>;

// ---------------------------------------------------------------- items and collections

// A collection item: a name, compared case-insensitively.
class TzymItem {
 public:
  static constexpr ClassInfo kClassInfo{u"TzymItem", nullptr};
  static const ClassInfo& StaticClass() noexcept { return kClassInfo; }
  virtual const ClassInfo& Class() const noexcept { return kClassInfo; }

  explicit TzymItem(TzymUnit* unit) noexcept : unit_(unit) {}
  TzymItem(const TzymItem&) = delete;
  TzymItem& operator=(const TzymItem&) = delete;
  virtual ~TzymItem() = default;

  const UnicodeString& Name() const noexcept { return name_; }
  void SetName(UnicodeString name) { name_ = std::move(name); }
  // The unit whose collections hold the item.
  TzymUnit* Unit() const noexcept { return unit_; }

  // The text design tools show for the item.
  virtual UnicodeString DisplayText() const { return name_; }

 private:
  UnicodeString name_;
  TzymUnit* unit_;
};

class TzymCollectionBase {
 public:
  TzymCollectionBase() = default;
  TzymCollectionBase(const TzymCollectionBase&) = delete;
  TzymCollectionBase& operator=(const TzymCollectionBase&) = delete;
  virtual ~TzymCollectionBase() = default;

  virtual int32_t Count() const noexcept = 0;
  virtual TzymItem& Item(int32_t index) const = 0;
  // The first item of that name (case-insensitive), or null.
  TzymItem* FindItem(std::u16string_view name) const;
  // Its index, or -1.
  int32_t IndexOf(std::u16string_view name) const;
};

template <class T>
class TzymCollection final : public TzymCollectionBase {
 public:
  explicit TzymCollection(TzymUnit* unit) noexcept : unit_(unit) {}

  // Appends a new item and answers it.
  T& Add() {
    items_.push_back(std::make_unique<T>(unit_));
    return *items_.back();
  }
  T& Add(UnicodeString name) {
    T& item = Add();
    item.SetName(std::move(name));
    return item;
  }
  void Delete(int32_t index) { items_.erase(items_.begin() + Checked(index)); }
  void Clear() noexcept { items_.clear(); }

  int32_t Count() const noexcept override { return int32_t(items_.size()); }
  T& Item(int32_t index) const override { return *items_[size_t(Checked(index))]; }
  T& operator[](int32_t index) const { return Item(index); }
  T* Find(std::u16string_view name) const { return static_cast<T*>(FindItem(name)); }

  // The items in name order; equal names keep their order.
  std::vector<T*> SortedByName() const {
    std::vector<T*> sorted;
    sorted.reserve(items_.size());
    for (const auto& item : items_) sorted.push_back(item.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const T* a, const T* b) { return CompareTextFast(a->Name().view(), b->Name().view()) < 0; });
    return sorted;
  }

  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

 private:
  int32_t Checked(int32_t index) const {
    if (index < 0 || index >= Count()) throw ETightListOutOfBound(u"List index out of bounds");
    return index;
  }

  TzymUnit* unit_;
  std::vector<std::unique_ptr<T>> items_;
};

// An item of one of the unit's twelve collections: it generates a symbol.
class TzymSymbol : public TzymItem {
  ZYM_CLASS(TzymSymbol, TzymItem)
 public:
  using TzymItem::TzymItem;

  // Set while the item generates its symbol, and after it did, until the
  // next generation clears it: a type name that leads back to such an item
  // is a circular reference.
  bool InProgress() const noexcept { return inProgress_; }
  void ClearInProgress() noexcept { inProgress_ = false; }

  // Generates the symbol into `table` and answers it (none for items that
  // only complete an existing symbol). A failure raises EGenerationError
  // "%s: \"%s\" -- %s" (class name, name, message); an
  // EHandledGenerationError passes unchanged.
  TSymbol* Emit(TSymbolTable& table);

 protected:
  virtual TSymbol* EmitSymbol(TSymbolTable& table) = 0;
  // Marks the item in progress and checks its name is free in `table`.
  void BeginEmit(TSymbolTable& table);
  void MarkInProgress() noexcept { inProgress_ = true; }
  TTypeSymbol* ResolveType(TSymbolTable& table, std::u16string_view name) const;

 private:
  bool inProgress_ = false;
};

// ---------------------------------------------------------------- types

class TzymForward final : public TzymSymbol {
  ZYM_CLASS(TzymForward, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  // "type %s = class;"
  UnicodeString DisplayText() const override;
  // Added by the unit for a class item that had none; such a forward goes
  // again when its class item is gone.
  bool IsImplicit() const noexcept { return implicit_; }
  void SetIsImplicit(bool v) noexcept { implicit_ = v; }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  bool implicit_ = false;
};

class TzymElement final : public TzymItem {
  ZYM_CLASS(TzymElement, TzymItem)
 public:
  using TzymItem::TzymItem;
  // Without a value of its own an element takes the next value (enum
  // style) or the next bit (flags style).
  int64_t UserDefValue() const noexcept { return value_; }
  void SetUserDefValue(int64_t v) noexcept {
    value_ = v;
    userDef_ = true;
  }
  bool IsUserDef() const noexcept { return userDef_; }
  void SetIsUserDef(bool v) noexcept { userDef_ = v; }

 private:
  int64_t value_ = 0;
  bool userDef_ = false;
};

enum TzymEnumerationStyle : uint8_t { esEnum, esFlags };

class TzymEnumeration final : public TzymSymbol {
  ZYM_CLASS(TzymEnumeration, TzymSymbol)
 public:
  explicit TzymEnumeration(TzymUnit* unit) : TzymSymbol(unit), elements_(unit) {}
  TzymCollection<TzymElement>& Elements() noexcept { return elements_; }
  TzymEnumerationStyle Style() const noexcept { return style_; }
  void SetStyle(TzymEnumerationStyle s) noexcept { style_ = s; }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  TzymCollection<TzymElement> elements_;
  TzymEnumerationStyle style_ = esEnum;
};

class TzymArray final : public TzymSymbol {
  ZYM_CLASS(TzymArray, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  int32_t LowBound() const noexcept { return low_; }
  void SetLowBound(int32_t v) noexcept { low_ = v; }
  int32_t HighBound() const noexcept { return high_; }
  void SetHighBound(int32_t v) noexcept { high_ = v; }
  // Both bounds at their defaults 0 and -1.
  bool IsDynamic() const noexcept { return low_ == 0 && high_ == -1; }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  UnicodeString dataType_;
  int32_t low_ = 0;
  int32_t high_ = -1;
};

// A member of a record (and the base of class fields).
class TzymMember : public TzymItem {
  ZYM_CLASS(TzymMember, TzymItem)
 public:
  using TzymItem::TzymItem;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }

 private:
  UnicodeString dataType_;
  TzymVisibility visibility_ = cvPublic;
};

// A field of a class.
class TzymField final : public TzymMember {
  ZYM_CLASS(TzymField, TzymMember)
 public:
  using TzymMember::TzymMember;
};

class TzymRecord final : public TzymSymbol {
  ZYM_CLASS(TzymRecord, TzymSymbol)
 public:
  explicit TzymRecord(TzymUnit* unit) : TzymSymbol(unit), members_(unit) {}
  TzymCollection<TzymMember>& Members() noexcept { return members_; }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  TzymCollection<TzymMember> members_;
};

class TzymSynonym final : public TzymSymbol {
  ZYM_CLASS(TzymSynonym, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  UnicodeString dataType_;
};

// ---------------------------------------------------------------- routines

class TzymParameter final : public TzymItem {
  ZYM_CLASS(TzymParameter, TzymItem)
 public:
  using TzymItem::TzymItem;

  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  bool IsVarParam() const noexcept { return isVar_; }
  // A writable var parameter loses its default.
  void SetIsVarParam(bool v) noexcept;
  bool IsWritable() const noexcept { return writable_; }
  void SetIsWritable(bool v) noexcept;
  bool HasDefaultValue() const noexcept { return hasDefault_; }
  // Only a parameter that is not a writable var parameter can have one.
  void SetHasDefaultValue(bool v) noexcept;
  const Variant& DefaultValue() const noexcept { return default_; }
  // Also sets HasDefaultValue where a default is allowed.
  void SetDefaultValue(const Variant& v);
  // Shown as "lazy " only; the generated parameter is a value parameter.
  bool IsLazy() const noexcept { return lazy_; }
  void SetIsLazy(bool v) noexcept { lazy_ = v; }

  // A var parameter that is writable.
  bool IsVarAndWritable() const noexcept { return isVar_ && writable_; }

  // "var x : Integer", "const s : String = 'a'" style texts.
  UnicodeString DisplayText() const override;

 private:
  UnicodeString dataType_;
  Variant default_;
  bool isVar_ = false;
  bool writable_ = true;
  bool hasDefault_ = false;
  bool lazy_ = false;
};

using TzymParameters = TzymCollection<TzymParameter>;

// A parameter as C++ code describes it in one line.
struct TzymParamDecl {
  UnicodeString Name;
  UnicodeString DataType;
};

class TzymHostCallable;

// The part of routine items shared by unit functions and methods.
class TzymFunctionSymbol : public TzymSymbol {
  ZYM_CLASS(TzymFunctionSymbol, TzymSymbol)
 public:
  explicit TzymFunctionSymbol(TzymUnit* unit);
  ~TzymFunctionSymbol() override;

  TzymParameters& Parameters() noexcept { return params_; }
  const TzymParameters& Parameters() const noexcept { return params_; }
  // Appends parameters of the given names and types, in order.
  void AddParameters(std::initializer_list<TzymParamDecl> params);
  // Empty: a procedure.
  const UnicodeString& ResultType() const noexcept { return resultType_; }
  void SetResultType(UnicodeString t) { resultType_ = std::move(t); }
  // Non-empty: the routine is deprecated with this message.
  const UnicodeString& Deprecated() const noexcept { return deprecated_; }
  void SetDeprecated(UnicodeString text) { deprecated_ = std::move(text); }
  // Any callable taking the program info. Kept in the routine's callable,
  // so a routine generated earlier runs the handler set last.
  const TzymEvalHandler& OnEval() const noexcept;
  void SetOnEval(TzymEvalHandler handler);
  TzymHostCallable& Callable() const noexcept { return *callable_; }

  // "procedure %s%s;" or "function %s%s : %s;", then " deprecated;".
  UnicodeString DisplayText() const override;

 protected:
  // The parameter list " (a : Integer; var b : String)" or empty.
  UnicodeString ParamsText() const;
  // Resolves every parameter's type (generating items as needed) and
  // describes the parameters; duplicate names raise.
  TParamArray DescribeParams(TSymbolTable& table) const;

 private:
  TzymParameters params_;
  UnicodeString resultType_;
  UnicodeString deprecated_;
  Ref<TzymHostCallable> callable_;
};

class TzymFunction final : public TzymFunctionSymbol {
  ZYM_CLASS(TzymFunction, TzymFunctionSymbol)
 public:
  using TzymFunctionSymbol::TzymFunctionSymbol;
  const TzymInitSymbolHandler& OnInitSymbol() const noexcept { return onInitSymbol_; }
  void SetOnInitSymbol(TzymInitSymbolHandler h) { onInitSymbol_ = std::move(h); }
  const TzymInitExprHandler& OnInitExpr() const noexcept;
  void SetOnInitExpr(TzymInitExprHandler h);

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  TzymInitSymbolHandler onInitSymbol_;
};

// A method of a class or interface.
class TzymMethod : public TzymFunctionSymbol {
  ZYM_CLASS(TzymMethod, TzymFunctionSymbol)
 public:
  using TzymFunctionSymbol::TzymFunctionSymbol;
  TMethodKind Kind() const noexcept { return kind_; }
  void SetKind(TMethodKind k) noexcept { kind_ = k; }
  TMethodAttributes Attributes() const noexcept { return attributes_; }
  void SetAttributes(TMethodAttributes a) noexcept { attributes_ = a; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }

  // The method symbol for `owner`, not yet added to it.
  Ref<TMethodSymbol> Generate(TSymbolTable& table, TCompositeTypeSymbol& owner);

 protected:
  // Methods are generated by their class or interface.
  TSymbol* EmitSymbol(TSymbolTable&) override { return nullptr; }

 private:
  TMethodKind kind_ = mkProcedure;
  TMethodAttributes attributes_;
  TzymVisibility visibility_ = cvPublic;
};

class TzymConstructor final : public TzymMethod {
  ZYM_CLASS(TzymConstructor, TzymMethod)
 public:
  explicit TzymConstructor(TzymUnit* unit) : TzymMethod(unit) { SetKind(mkConstructor); }
  // The constructor `new` calls.
  bool IsDefault() const noexcept { return isDefault_; }
  void SetIsDefault(bool v) noexcept { isDefault_ = v; }

 private:
  bool isDefault_ = false;
};

// ---------------------------------------------------------------- classes and interfaces

class TzymProperty final : public TzymItem {
  ZYM_CLASS(TzymProperty, TzymItem)
 public:
  explicit TzymProperty(TzymUnit* unit) : TzymItem(unit), params_(unit) {}
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  const UnicodeString& ReadAccess() const noexcept { return read_; }
  void SetReadAccess(UnicodeString n) { read_ = std::move(n); }
  const UnicodeString& WriteAccess() const noexcept { return write_; }
  void SetWriteAccess(UnicodeString n) { write_ = std::move(n); }
  // Index parameters of an array property.
  TzymParameters& Parameters() noexcept { return params_; }
  bool IsDefault() const noexcept { return isDefault_; }
  void SetIsDefault(bool v) noexcept { isDefault_ = v; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }

 private:
  UnicodeString dataType_;
  UnicodeString read_;
  UnicodeString write_;
  TzymParameters params_;
  bool isDefault_ = false;
  TzymVisibility visibility_ = cvPublic;
};

class TzymClassConstant final : public TzymItem {
  ZYM_CLASS(TzymClassConstant, TzymItem)
 public:
  using TzymItem::TzymItem;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  const Variant& Value() const noexcept { return value_; }
  void SetValue(const Variant& v) { value_ = v; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }

 private:
  UnicodeString dataType_;
  Variant value_;
  TzymVisibility visibility_ = cvPublic;
};

// A class operator: `Operator` with an operand of `DataType`, implemented
// by the one-parameter method `UsesAccess`.
class TzymClassOperator final : public TzymItem {
  ZYM_CLASS(TzymClassOperator, TzymItem)
 public:
  using TzymItem::TzymItem;
  TTokenType Operator() const noexcept { return token_; }
  void SetOperator(TTokenType t) noexcept { token_ = t; }
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  const UnicodeString& UsesAccess() const noexcept { return uses_; }
  void SetUsesAccess(UnicodeString n) { uses_ = std::move(n); }

 private:
  TTokenType token_ = ttPLUS_ASSIGN;
  UnicodeString dataType_;
  UnicodeString uses_;
};

class TzymInterface final : public TzymSymbol {
  ZYM_CLASS(TzymInterface, TzymSymbol)
 public:
  explicit TzymInterface(TzymUnit* unit) : TzymSymbol(unit), methods_(unit) {}
  // Empty: no ancestor.
  const UnicodeString& Ancestor() const noexcept { return ancestor_; }
  void SetAncestor(UnicodeString a) { ancestor_ = std::move(a); }
  TzymCollection<TzymMethod>& Methods() noexcept { return methods_; }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  UnicodeString ancestor_;
  TzymCollection<TzymMethod> methods_;
};

class TzymClass final : public TzymSymbol {
  ZYM_CLASS(TzymClass, TzymSymbol)
 public:
  explicit TzymClass(TzymUnit* unit);

  const UnicodeString& Ancestor() const noexcept { return ancestor_; }
  void SetAncestor(UnicodeString a) { ancestor_ = std::move(a); }
  bool IsSealed() const noexcept { return sealed_; }
  void SetIsSealed(bool v) noexcept { sealed_ = v; }
  bool IsAbstract() const noexcept { return abstract_; }
  void SetIsAbstract(bool v) noexcept { abstract_ = v; }
  bool IsStatic() const noexcept { return static_; }
  void SetIsStatic(bool v) noexcept { static_ = v; }
  TzymCollection<TzymConstructor>& Constructors() noexcept { return constructors_; }
  TzymCollection<TzymField>& Fields() noexcept { return fields_; }
  TzymCollection<TzymMethod>& Methods() noexcept { return methods_; }
  TzymCollection<TzymClassOperator>& Operators() noexcept { return operators_; }
  TzymCollection<TzymClassConstant>& Constants() noexcept { return constants_; }
  TzymCollection<TzymProperty>& Properties() noexcept { return properties_; }
  const TzymObjectDestroyHandler& OnObjectDestroy() const noexcept { return onDestroy_; }
  void SetOnObjectDestroy(TzymObjectDestroyHandler h) { onDestroy_ = std::move(h); }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  Ref<TClassSymbol> DeclareClass(TSymbolTable& table);
  void CompleteAncestorItem(TSymbolTable& table);
  void EmitMembers(TSymbolTable& table, TClassSymbol& cls);
  void EmitProperty(TSymbolTable& table, TClassSymbol& cls, TzymProperty& item);
  void EmitOperator(TSymbolTable& table, TClassSymbol& cls, TzymClassOperator& item);

  UnicodeString ancestor_;
  bool sealed_ = false;
  bool abstract_ = false;
  bool static_ = false;
  TzymCollection<TzymConstructor> constructors_;
  TzymCollection<TzymField> fields_;
  TzymCollection<TzymMethod> methods_;
  TzymCollection<TzymClassOperator> operators_;
  TzymCollection<TzymClassConstant> constants_;
  TzymCollection<TzymProperty> properties_;
  TzymObjectDestroyHandler onDestroy_;
};

// ---------------------------------------------------------------- values

// An external variable: reads and writes run the host's handlers, or,
// without any, keep the value in a hidden cell of the generated symbol.
class TzymGlobal final : public TzymSymbol {
  ZYM_CLASS(TzymGlobal, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  const TzymReadVarHandler& OnReadVar() const noexcept { return onRead_; }
  void SetOnReadVar(TzymReadVarHandler h) { onRead_ = std::move(h); }
  const TzymWriteVarHandler& OnWriteVar() const noexcept { return onWrite_; }
  void SetOnWriteVar(TzymWriteVarHandler h) { onWrite_ = std::move(h); }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  UnicodeString dataType_;
  TzymReadVarHandler onRead_;
  TzymWriteVarHandler onWrite_;
};

class TzymConstant final : public TzymSymbol {
  ZYM_CLASS(TzymConstant, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  const Variant& Value() const noexcept { return value_; }
  void SetValue(const Variant& v) { value_ = v; }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  UnicodeString dataType_;
  Variant value_;
};

// A variable holding a host-created object of a class type.
class TzymInstance final : public TzymSymbol {
  ZYM_CLASS(TzymInstance, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  const UnicodeString& DataType() const noexcept { return dataType_; }
  void SetDataType(UnicodeString t) { dataType_ = std::move(t); }
  bool AutoInstantiate() const noexcept { return autoInstantiate_; }
  void SetAutoInstantiate(bool v) noexcept { autoInstantiate_ = v; }
  bool AutoDestroyExternalObject() const noexcept { return autoDestroy_; }
  void SetAutoDestroyExternalObject(bool v) noexcept { autoDestroy_ = v; }
  const TzymObjectDestroyHandler& OnObjectDestroy() const noexcept { return onDestroy_; }
  void SetOnObjectDestroy(TzymObjectDestroyHandler h) { onDestroy_ = std::move(h); }
  const TzymInstantiateHandler& OnInstantiate() const noexcept { return onInstantiate_; }
  void SetOnInstantiate(TzymInstantiateHandler h) { onInstantiate_ = std::move(h); }
  const TzymInitSymbolHandler& OnInitSymbol() const noexcept { return onInitSymbol_; }
  void SetOnInitSymbol(TzymInitSymbolHandler h) { onInitSymbol_ = std::move(h); }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  UnicodeString dataType_;
  bool autoInstantiate_ = false;
  bool autoDestroy_ = false;
  TzymObjectDestroyHandler onDestroy_;
  TzymInstantiateHandler onInstantiate_;
  TzymInitSymbolHandler onInitSymbol_;
};

// A binary operator over the types named in `Params`, implemented by the
// unit routine `UsesAccess`.
class TzymOperator final : public TzymSymbol {
  ZYM_CLASS(TzymOperator, TzymSymbol)
 public:
  using TzymSymbol::TzymSymbol;
  TTokenType Operator() const noexcept { return token_; }
  void SetOperator(TTokenType t) noexcept { token_ = t; }
  const UnicodeString& ResultType() const noexcept { return resultType_; }
  void SetResultType(UnicodeString t) { resultType_ = std::move(t); }
  std::vector<UnicodeString>& Params() noexcept { return params_; }
  const UnicodeString& UsesAccess() const noexcept { return uses_; }
  void SetUsesAccess(UnicodeString n) { uses_ = std::move(n); }

 protected:
  TSymbol* EmitSymbol(TSymbolTable& table) override;

 private:
  TTokenType token_ = ttPLUS;
  UnicodeString resultType_;
  std::vector<UnicodeString> params_;
  UnicodeString uses_;
};

}  // namespace zym
