// Type symbols: the values a script can hold, their sizes in cells, their
// defaults, their texts, and the two relations the compiler asks about:
// type equality (looking through aliases) and assignment compatibility.
#pragma once

#include <cstdint>
#include <memory>

#include "zym/symbols/symbol.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

class TUnitMainSymbol;
class TPropertySymbol;
class TStructuredTypeMetaSymbol;
class TFieldSymbol;
class TMethodSymbol;
class TClassConstSymbol;
class TClassVarSymbol;

class TTypeSymbol : public TSymbol {
  ZYM_CLASS(TTypeSymbol, TSymbol)
 public:
  using TSymbol::TSymbol;

  TTypeSymbol* BaseTypeOf() override;
  bool DenotesType() const override;

  // Type equality: by default, this type is `other` with its aliases
  // removed.
  virtual bool SameTypeCheck(TTypeSymbol* other);
  // Writes the default value into Size cells at `dst`; a type without a
  // default is an internal assertion.
  virtual void FillDefault(TDataPtr dst);
  // The type with its aliases removed.
  virtual TTypeSymbol* WithoutAlias();
  // Whether a value of `other` can be assigned to this type. The default
  // asks this type's base about the other's base; a type that is its own
  // base accepts exactly itself, which ends that recursion.
  virtual bool CompatibleWith(TTypeSymbol* other);
};

// Nil-safe type equality: two missing types are the same; otherwise both
// must be present and a's SameTypeCheck(b) must hold.
bool IsSameType(TTypeSymbol* a, TTypeSymbol* b);
// Every cell of a value of `type` holds an Integer, a Float or a Boolean
// (enumerations too, and static arrays and records of them): never a
// counted value, so such cells are copied as plain bytes and need no clear.
bool CellsStayUnmanaged(TTypeSymbol* type);

// How a type is named in declarations: its name, or its DisplayText when it
// has none (an anonymous array type, say).
UnicodeString TypeNameText(const TTypeSymbol* type);

// ---------------------------------------------------------------- base types

// The five base types take one cell each.
class TBaseSymbol : public TTypeSymbol {
  ZYM_CLASS(TBaseSymbol, TTypeSymbol)
 public:
  explicit TBaseSymbol(UnicodeString name);

  bool IsBuiltinType() const override;
  // Accepts the same type, aliases removed.
  bool CompatibleWith(TTypeSymbol* other) override;
};

class TBaseIntegerSymbol : public TBaseSymbol {
  ZYM_CLASS(TBaseIntegerSymbol, TBaseSymbol)
 public:
  TBaseIntegerSymbol() : TBaseSymbol(u"Integer") {}
  void FillDefault(TDataPtr dst) override;
  // Also accepts enumerations.
  bool CompatibleWith(TTypeSymbol* other) override;
};

class TBaseFloatSymbol : public TBaseSymbol {
  ZYM_CLASS(TBaseFloatSymbol, TBaseSymbol)
 public:
  TBaseFloatSymbol() : TBaseSymbol(u"Float") {}
  void FillDefault(TDataPtr dst) override;
};

class TBaseStringSymbol : public TBaseSymbol {
  ZYM_CLASS(TBaseStringSymbol, TBaseSymbol)
 public:
  TBaseStringSymbol() : TBaseSymbol(u"String") {}
  void FillDefault(TDataPtr dst) override;
};

class TBaseBooleanSymbol : public TBaseSymbol {
  ZYM_CLASS(TBaseBooleanSymbol, TBaseSymbol)
 public:
  TBaseBooleanSymbol() : TBaseSymbol(u"Boolean") {}
  void FillDefault(TDataPtr dst) override;
};

class TBaseVariantSymbol : public TBaseSymbol {
  ZYM_CLASS(TBaseVariantSymbol, TBaseSymbol)
 public:
  // An empty name stands for "Variant".
  explicit TBaseVariantSymbol(UnicodeString name = {});
  void FillDefault(TDataPtr dst) override;
  // Accepts base types, enumerations and class types.
  bool CompatibleWith(TTypeSymbol* other) override;
};

// The parameter type of built-in routines that take a value of any type.
class TAnyTypeSymbol : public TTypeSymbol {
  ZYM_CLASS(TAnyTypeSymbol, TTypeSymbol)
 public:
  TAnyTypeSymbol(UnicodeString name, int32_t size);
  bool CompatibleWith(TTypeSymbol* other) override;
};

// The type of nil.
class TNilSymbol : public TTypeSymbol {
  ZYM_CLASS(TNilSymbol, TTypeSymbol)
 public:
  TNilSymbol();
  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  // Accepts class types and nil.
  bool CompatibleWith(TTypeSymbol* other) override;
};

// Another name for a type; every type question goes to the aliased type.
class TAliasSymbol : public TTypeSymbol {
  ZYM_CLASS(TAliasSymbol, TTypeSymbol)
 public:
  TAliasSymbol(UnicodeString name, TTypeSymbol* aliased);

  TTypeSymbol* BaseTypeOf() override;
  bool SameTypeCheck(TTypeSymbol* other) override;
  void FillDefault(TDataPtr dst) override;
  TTypeSymbol* WithoutAlias() override;
  bool CompatibleWith(TTypeSymbol* other) override;
};

// ---------------------------------------------------------------- arrays

// SymType is the element type.
class TArraySymbol : public TTypeSymbol {
  ZYM_CLASS(TArraySymbol, TTypeSymbol)
 public:
  TArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType);

  TTypeSymbol* ElementType() const noexcept { return SymType(); }
  TTypeSymbol* IndexType() const noexcept { return indexType_; }

 private:
  TTypeSymbol* indexType_;
};

// Makes the empty dynamic-array object that a fresh dynamic-array variable
// holds. The object runtime installs it once per process.
using TDynamicArrayFactory = Ref<TRefCountedObject> (*)(TTypeSymbol* elementType);

// One cell holding a reference to a dynamic-array object.
class TDynamicArraySymbol : public TArraySymbol {
  ZYM_CLASS(TDynamicArraySymbol, TArraySymbol)
 public:
  TDynamicArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType);

  // Installs the factory; installing a different one later is an internal
  // assertion.
  static void SetFactory(TDynamicArrayFactory factory);
  static TDynamicArrayFactory Factory() noexcept;

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  bool SameTypeCheck(TTypeSymbol* other) override;
  // A new empty array object; without an installed factory an internal
  // assertion.
  void FillDefault(TDataPtr dst) override;
  bool CompatibleWith(TTypeSymbol* other) override;
};

// The elements' cells one after the other: Size = element size x count.
class TStaticArraySymbol : public TArraySymbol {
  ZYM_CLASS(TStaticArraySymbol, TArraySymbol)
 public:
  // A size above the cell limit raises EDataSizeExceeded.
  TStaticArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType, int32_t lowBound,
                     int32_t highBound);

  int32_t LowBound() const noexcept { return low_; }
  int32_t HighBound() const noexcept { return high_; }
  int32_t ElementCount() const noexcept { return count_; }
  // One more element at the top (while reading an array constant).
  void AddElement();

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  bool SameTypeCheck(TTypeSymbol* other) override;
  void FillDefault(TDataPtr dst) override;
  bool CompatibleWith(TTypeSymbol* other) override;

 private:
  void UpdateSize();

  int32_t low_;
  int32_t high_;
  int32_t count_ = 0;
};

// An open-array parameter type: one cell referring to the caller's
// elements; bounds 0 and -1.
class TOpenArraySymbol : public TStaticArraySymbol {
  ZYM_CLASS(TOpenArraySymbol, TStaticArraySymbol)
 public:
  TOpenArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType);

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  bool CompatibleWith(TTypeSymbol* other) override;
};

// ---------------------------------------------------------------- enumerations

enum TEnumerationSymbolStyle : uint8_t { enumClassic, enumScoped, enumFlags };

class TEnumerationSymbol;

// An element of an enumeration: a constant of the enumeration type.
class TElementSymbol : public TConstSymbol {
  ZYM_CLASS(TElementSymbol, TConstSymbol)
 public:
  TElementSymbol(UnicodeString name, TTypeSymbol* enumType, int64_t value, bool isExplicit);

  int64_t Value() const;
  // The value was written in the source.
  bool IsExplicit() const noexcept { return explicit_; }

  UnicodeString DeclarationText() const override;

 private:
  bool explicit_;
};

// SymType is Integer, which is also the enumeration's base type; its
// elements are kept in declaration order.
class TEnumerationSymbol : public TTypeSymbol {
  ZYM_CLASS(TEnumerationSymbol, TTypeSymbol)
 public:
  TEnumerationSymbol(UnicodeString name, TTypeSymbol* integerType, TEnumerationSymbolStyle style);

  TUnSortedSymbolTable* Elements() const noexcept { return elements_.get(); }
  int64_t LowBound() const noexcept { return low_; }
  int64_t HighBound() const noexcept { return high_; }
  TEnumerationSymbolStyle Style() const noexcept { return style_; }

  // Appends the element and widens the bounds to its value.
  void AddElement(TElementSymbol* element);
  // The first element's value, 0 without elements.
  int64_t DefaultValue() const;

  UnicodeString DeclarationText() const override;
  TTypeSymbol* BaseTypeOf() override;
  // Also passes against Integer.
  bool SameTypeCheck(TTypeSymbol* other) override;
  void FillDefault(TDataPtr dst) override;

 private:
  Ref<TUnSortedSymbolTable> elements_;
  int64_t low_ = 2147483647;
  int64_t high_ = -2147483647;
  TEnumerationSymbolStyle style_;
};

// ---------------------------------------------------------------- composite types

// Base of records, classes, interfaces and helpers: a members table owned by
// the type, an optional parent type and default property.
class TCompositeTypeSymbol : public TTypeSymbol {
  ZYM_CLASS(TCompositeTypeSymbol, TTypeSymbol)
 public:
  TCompositeTypeSymbol(UnicodeString name, TUnitMainSymbol* unit);

  TUnitMainSymbol* UnitSymbol() const noexcept { return unit_; }
  TCompositeTypeSymbol* Parent() const noexcept { return parent_; }
  TMembersSymbolTable* Members() const noexcept { return members_.get(); }
  TPropertySymbol* DefaultProperty() const noexcept { return defaultProperty_; }
  void SetDefaultProperty(TPropertySymbol* p) noexcept { defaultProperty_ = p; }

  virtual Ref<TMembersSymbolTable> NewMembersTable();
  virtual bool IsStatic() const;
  virtual bool IsExternal() const;
  virtual UnicodeString ExternalTypeName() const;
  // Adds the method to the members and makes this type its owner.
  virtual void AddMethod(TMethodSymbol* method);
  virtual bool PermitsVirtualMethods() const;
  virtual bool PermitsDefaultProperty() const = 0;
  // The constructor `new` calls when none is named; none here.
  virtual TMethodSymbol* FindStandardConstructor(TzymVisibility least);
  // Makes the Self of a method of this type and puts it in the method's
  // parameter tables; answers it, or none when the method has no Self.
  virtual TDataSymbol* NewSelfParameter(TMethodSymbol* method) = 0;

  // Each adds the member and makes this type its owner.
  void AddProperty(TPropertySymbol* property);
  void AddConst(TClassConstSymbol* constant);
  // The class variable has its global cell already.
  void AddClassVar(TClassVarSymbol* variable);
  // Reports every method (other than abstract ones) that has no
  // implementation; prepares the executables of the others.
  void CheckMethodsImplemented(TzymCompileMessageList& msgs);
  // This type or its nearest external ancestor; none when there is none.
  TCompositeTypeSymbol* FirstExternalAncestor();

 protected:
  void SetParentType(TCompositeTypeSymbol* parent) noexcept { parent_ = parent; }

 private:
  TUnitMainSymbol* unit_;
  TCompositeTypeSymbol* parent_ = nullptr;
  TPropertySymbol* defaultProperty_ = nullptr;
  Ref<TMembersSymbolTable> members_;
};

// Base of records, classes and interfaces: adds fields, the meta symbol and
// inheritance.
class TStructuredTypeSymbol : public TCompositeTypeSymbol {
  ZYM_CLASS(TStructuredTypeSymbol, TCompositeTypeSymbol)
 public:
  TStructuredTypeSymbol(UnicodeString name, TUnitMainSymbol* unit);

  TStructuredTypeMetaSymbol* MetaSymbol() const noexcept { return meta_.get(); }
  const UnicodeString& ExternalAlias() const noexcept { return externalAlias_; }
  void SetExternalAlias(UnicodeString alias) { externalAlias_ = std::move(alias); }

  UnicodeString ExternalTypeName() const override;
  bool PermitsDefaultProperty() const override;

  // Adds the field to the members and makes this type its owner.
  virtual void AddField(TFieldSymbol* field);
  // The field (exactly of the field class) at that cell offset, searching the
  // members from the last to the first.
  virtual TFieldSymbol* FieldAtCell(int32_t offset);
  // The last member method at least that visible, of that name and
  // compatible with `method`; then the parent's public ones.
  virtual TMethodSymbol* MatchingMethod(TMethodSymbol* method, TzymVisibility least);

  // The position of a forward declaration; set while the type is declared
  // but not yet defined.
  const TScriptPos* ForwardDeclPos() const noexcept { return forwardPos_.get(); }
  bool HasForwardDecl() const noexcept { return bool(forwardPos_); }
  void SetForwardDeclPos(const TScriptPos& pos) { forwardPos_ = std::make_unique<TScriptPos>(pos); }
  void ClearForwardDeclPos() noexcept { forwardPos_.reset(); }

  // Sets the parent type: its members become the parent of the members.
  // The type must have neither a parent nor members yet.
  void SetAncestor(TStructuredTypeSymbol* parent);
  // Parent steps from `type` up to this type: 0 for this type itself, -1
  // when this type is not among its ancestors.
  int32_t AncestorDistance(const TCompositeTypeSymbol* type) const;

 protected:
  void SetMetaSymbol(Ref<TStructuredTypeMetaSymbol> meta);
  // What a subclass inherits once the parent is set.
  virtual void InheritFromAncestor(TStructuredTypeSymbol* parent);

 private:
  Ref<TStructuredTypeMetaSymbol> meta_;
  std::unique_ptr<TScriptPos> forwardPos_;
  UnicodeString externalAlias_;
};

// The type of a structured type's meta values (records: "meta of" the
// record; classes: "class of" the class); SymType is the structured type.
class TStructuredTypeMetaSymbol : public TTypeSymbol {
  ZYM_CLASS(TStructuredTypeMetaSymbol, TTypeSymbol)
 public:
  TStructuredTypeMetaSymbol(UnicodeString name, TStructuredTypeSymbol* type);

  TStructuredTypeSymbol* StructSymbol() const noexcept { return static_cast<TStructuredTypeSymbol*>(SymType()); }
  void FillDefault(TDataPtr dst) override;
};

// A field of a record or class: its cells start at the value's first cell +
// Offset.
class TFieldSymbol : public TValueSymbol {
  ZYM_CLASS(TFieldSymbol, TValueSymbol)
 public:
  TFieldSymbol(UnicodeString name, TTypeSymbol* type, TzymVisibility visibility);

  TCompositeTypeSymbol* Owner() const noexcept { return owner_; }
  void SetOwner(TCompositeTypeSymbol* owner) noexcept { owner_ = owner; }
  int32_t Offset() const noexcept { return offset_; }
  void SetOffset(int32_t offset) noexcept { offset_ = offset; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }
  // The default cells, empty when the field has none.
  const TData& DefaultValue() const noexcept { return defaultValue_; }
  void SetDefaultValue(TData cells) { defaultValue_ = std::move(cells); }
  // The default's expression node, none when the field has none.
  TRefCountedObject* DefaultValueNode() const noexcept { return defaultNode_.get(); }
  void SetDefaultValueNode(TRefCountedObject* node) { defaultNode_ = Ref<TRefCountedObject>(node); }
  // The host's name for a field of an external class.
  const UnicodeString& ExternalAlias() const noexcept { return externalAlias_; }
  void SetExternalAlias(UnicodeString alias) { externalAlias_ = std::move(alias); }

  bool VisibleAt(TzymVisibility v) const override;

 private:
  TCompositeTypeSymbol* owner_ = nullptr;
  int32_t offset_ = 0;
  TzymVisibility visibility_;
  TData defaultValue_;
  Ref<TRefCountedObject> defaultNode_;
  UnicodeString externalAlias_;
};

// A record: its fields' cells one after the other.
class TRecordSymbol : public TStructuredTypeSymbol {
  ZYM_CLASS(TRecordSymbol, TStructuredTypeSymbol)
 public:
  TRecordSymbol(UnicodeString name, TUnitMainSymbol* unit);

  bool HasFieldDefaults() const noexcept { return hasFieldDefaults_; }
  // No field's cells can hold a counted value (CellsStayUnmanaged).
  bool UnmanagedFields() const noexcept { return unmanagedFields_; }
  bool DeclarationComplete() const noexcept { return complete_; }
  void SetDeclarationComplete(bool v) noexcept { complete_ = v; }

  // Class methods of records have no Self.
  void AddMethod(TMethodSymbol* method) override;
  // Self of an instance method: the record passed by reference, as the
  // first parameter.
  TDataSymbol* NewSelfParameter(TMethodSymbol* method) override;
  // The field goes at the current end of the record.
  void AddField(TFieldSymbol* field) override;

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  void VerifyComplete(TzymCompileMessageList& msgs) override;
  void FillDefault(TDataPtr dst) override;
  bool CompatibleWith(TTypeSymbol* other) override;

 private:
  bool hasFieldDefaults_ = false;
  bool unmanagedFields_ = true;
  bool complete_ = false;
};

}  // namespace zym
