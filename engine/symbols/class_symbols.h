// Symbols of types with members: classes (inheritance, virtual-method table,
// abstractness, class operators, implemented interfaces), interfaces,
// meta-classes, methods, properties, class constants and variables, and
// helpers. Records and the composite bases are in types.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zym/lexer/tokens.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/containers.h"
#include "zym/util/enumset.h"

namespace zym {

class TClassSymbol;
class TInterfaceSymbol;
class TClassOperatorSymbol;

enum TClassFlag : uint8_t { cfAbstract, cfDeclaredAbstract, cfSealed, cfStatic, cfExternal, cfPartial };
using TClassFlags = EnumSet<TClassFlag, 6>;

enum TMethodAttribute : uint8_t {
  maVirtual,      // has a virtual slot
  maOverride,     // overrides InheritedMethod
  maReintroduce,  // declared reintroduce
  maAbstract,     // no body
  maOverlap,      // hides an inherited method of the same name
  maClassMethod,
  maFinal,        // may not be overridden further
  maDefault,      // the class's default constructor
  maInterfaced,   // implements a method of an interface
  maStatic,       // class method without Self
};
using TMethodAttributes = EnumSet<TMethodAttribute, 10>;

// How a host describes a method.
enum TMethodKind : uint8_t {
  mkProcedure, mkFunction, mkConstructor, mkDestructor, mkMethod,
  mkClassProcedure, mkClassFunction, mkClassMethod,
};

inline constexpr char16_t kFieldExists[] = u"There is already a field with name \"%s\"";
inline constexpr char16_t kPropertyExists[] = u"There is already a property with name \"%s\"";
inline constexpr char16_t kMethodExists[] = u"There is already a method with name \"%s\"";
inline constexpr char16_t kNoResultTypeRequired[] = u"No result type required";
inline constexpr char16_t kResultTypeExpected[] = u"Result type expected";
inline constexpr char16_t kCantOverride[] = u"Method %s not found in parent class. Can't override!";
inline constexpr char16_t kInvalidArgumentCombination[] = u"Invalid argument combination";
inline constexpr char16_t kClassIncomplete[] = u"Class \"%s\" isn't defined completely";
inline constexpr char16_t kInterfaceIncomplete[] = u"Interface \"%s\" isn't defined completely";
inline constexpr char16_t kMethodNotImplemented[] = u"Method \"%s\" of class \"%s\" not implemented";

// The method that runs for each slot: a class's virtual-method table, an
// interface's implementations.
using TMethodSymbolArray = std::vector<TMethodSymbol*>;

// ---------------------------------------------------------------- methods

class TMethodSymbol : public TFuncSymbol {
  ZYM_CLASS(TMethodSymbol, TFuncSymbol)
 public:
  // The owner makes the Self; the owner's members are in scope of the body.
  TMethodSymbol(UnicodeString name, TRoutineKind kind, TCompositeTypeSymbol* owner, TzymVisibility visibility,
                bool isClassMethod, int16_t nestLevel);

  // A method described by a host, for class `cls` (types are looked up in
  // `table`); not yet added to the class. Failures raise EGenerationError.
  static Ref<TMethodSymbol> Generate(TSymbolTable& table, TMethodKind kind, TClassSymbol* cls,
                                     std::u16string_view resultTypeName, const TParamArray& params,
                                     UnicodeString name, TMethodAttributes attributes, TzymVisibility visibility);

  TCompositeTypeSymbol* OwnerType() const noexcept { return owner_; }
  void SetOwnerType(TCompositeTypeSymbol* owner) noexcept { owner_ = owner; }
  TMethodSymbol* InheritedMethod() const noexcept { return inherited_; }
  TDataSymbol* SelfSymbol() const noexcept { return self_; }
  int32_t VirtualSlot() const noexcept { return slot_; }
  void SetVirtualSlot(int32_t slot) noexcept { slot_ = slot; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }
  TMethodAttributes Attributes() const noexcept { return attributes_; }

  bool IsClassMethod() const noexcept { return attributes_.Has(maClassMethod); }
  bool IsVirtual() const noexcept { return attributes_.Has(maVirtual); }
  // Making a method virtual gives it a new slot of its class's table unless
  // it has one.
  void SetIsVirtual(bool v);
  bool IsAbstract() const noexcept { return attributes_.Has(maAbstract); }
  void SetIsAbstract(bool v) noexcept { Set(maAbstract, v); }
  bool IsOverride() const noexcept { return attributes_.Has(maOverride); }
  bool HidesInherited() const noexcept { return attributes_.Has(maOverlap); }
  bool IsStatic() const noexcept { return attributes_.Has(maStatic); }
  // A static method has no Self: it leaves the parameter tables.
  void SetIsStatic();
  bool IsFinal() const noexcept { return attributes_.Has(maFinal); }
  void SetIsFinal() noexcept { Set(maFinal, true); }
  bool IsDefault() const noexcept { return attributes_.Has(maDefault); }
  void SetIsDefault(bool v) noexcept { Set(maDefault, v); }
  bool IsReintroduce() const noexcept { return attributes_.Has(maReintroduce); }
  void SetIsReintroduce(bool v) noexcept { Set(maReintroduce, v); }
  bool IsInterfaced() const noexcept { return attributes_.Has(maInterfaced); }
  void SetIsInterfaced() noexcept { Set(maInterfaced, true); }
  // Takes the parent method's slot and puts this method there in its own
  // class's table (made private to the class first).
  void SetOverride(TMethodSymbol* parentMethod);
  void SetHidesInherited(TMethodSymbol* parentMethod);
  // Own conditions, or inherited ones of an overridden method.
  bool HasConditions() const;
  // Where the method is declared (none unless it comes from source).
  TScriptPos DeclarationPos() const;

  // The routine texts, with "class " in front for class methods.
  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  UnicodeString FullName() const override;
  bool VisibleAt(TzymVisibility v) const override;
  // Also requires a method with the same class-method state.
  bool MatchesSignature(TFuncSymbol* other) override;

 private:
  void Set(TMethodAttribute a, bool v) noexcept {
    if (v)
      attributes_.Include(a);
    else
      attributes_.Exclude(a);
  }

  TCompositeTypeSymbol* owner_;
  TMethodSymbol* inherited_ = nullptr;
  TDataSymbol* self_ = nullptr;
  int32_t slot_ = -1;
  TzymVisibility visibility_;
  TMethodAttributes attributes_;
};

// A method of the script: also knows where it is declared and implemented.
class TSourceMethodSymbol : public TMethodSymbol {
  ZYM_CLASS(TSourceMethodSymbol, TMethodSymbol)
 public:
  using TMethodSymbol::TMethodSymbol;

  const TScriptPos& DeclarationPosition() const noexcept { return declPos_; }
  void SetDeclarationPosition(const TScriptPos& pos) noexcept { declPos_ = pos; }
  TScriptPos SourcePosition() const override;
  void SetSourcePosition(const TScriptPos& pos) override;

 private:
  TScriptPos declPos_;
  TScriptPos implPos_;
};

// ---------------------------------------------------------------- members

// A property: reads and writes go to a field or a method.
class TPropertySymbol : public TValueSymbol {
  ZYM_CLASS(TPropertySymbol, TValueSymbol)
 public:
  TPropertySymbol(UnicodeString name, TTypeSymbol* type, TzymVisibility visibility);

  TCompositeTypeSymbol* Owner() const noexcept { return owner_; }
  void SetOwner(TCompositeTypeSymbol* owner) noexcept { owner_ = owner; }
  TSymbol* ReadAccess() const noexcept { return read_; }
  void SetReadAccess(TSymbol* s) noexcept { read_ = s; }
  TSymbol* WriteAccess() const noexcept { return write_; }
  void SetWriteAccess(TSymbol* s) noexcept { write_ = s; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  void SetVisibility(TzymVisibility v) noexcept { visibility_ = v; }
  const UnicodeString& DeprecationText() const noexcept { return deprecation_; }
  void SetDeprecationText(UnicodeString text) { deprecation_ = std::move(text); }

  // None until the first index parameter; kept in declaration order.
  TParamsSymbolTable* IndexParams() const noexcept { return indexParams_.get(); }
  void AddIndexParam(TParamSymbol* param);
  void GenerateIndexParams(TSymbolTable& table, const TParamArray& params);
  bool HasIndexParams() const noexcept { return indexParams_ && indexParams_->SymbolTotal() > 0; }

  TTypeSymbol* IndexValueType() const noexcept { return indexType_; }
  const TData& IndexValue() const noexcept { return indexValue_; }
  // The `index` value: a copy of the type's Size cells of `data` at `index`.
  void SetIndex(const TData& data, int32_t index, TTypeSymbol* type);
  // This property is its owner's default property.
  bool IsDefault() const;

  // "[a, b: Integer, s: String]"; empty without index parameters.
  UnicodeString IndexText() const;

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  UnicodeString FullName() const override;
  bool VisibleAt(TzymVisibility v) const override;

 private:
  TCompositeTypeSymbol* owner_ = nullptr;
  TSymbol* read_ = nullptr;
  TSymbol* write_ = nullptr;
  Ref<TParamsSymbolTable> indexParams_;
  TTypeSymbol* indexType_ = nullptr;
  TData indexValue_;
  TzymVisibility visibility_;
  UnicodeString deprecation_;
};

// An operator declared by a class; SymType is the operand type.
class TClassOperatorSymbol : public TSymbol {
  ZYM_CLASS(TClassOperatorSymbol, TSymbol)
 public:
  // Named by the token's display text.
  TClassOperatorSymbol(TTokenType token, TTypeSymbol* operandType, TMethodSymbol* implRoutine);

  TTokenType Token() const noexcept { return token_; }
  TClassSymbol* Owner() const noexcept { return owner_; }
  void SetOwner(TClassSymbol* owner) noexcept { owner_ = owner; }
  TMethodSymbol* ImplRoutine() const noexcept { return impl_; }

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  UnicodeString FullName() const override;

 private:
  TTokenType token_;
  TClassSymbol* owner_ = nullptr;
  TMethodSymbol* impl_;
};

class TClassConstSymbol : public TConstSymbol {
  ZYM_CLASS(TClassConstSymbol, TConstSymbol)
 public:
  TClassConstSymbol(UnicodeString name, TTypeSymbol* type, const Variant& value, TzymVisibility visibility);
  // A copy of the type's Size cells of `data` from `index` on.
  TClassConstSymbol(UnicodeString name, TTypeSymbol* type, const TData& data, int32_t index,
                    TzymVisibility visibility);

  TCompositeTypeSymbol* Owner() const noexcept { return owner_; }
  void SetOwner(TCompositeTypeSymbol* owner) noexcept { owner_ = owner; }
  TzymVisibility Visibility() const noexcept { return visibility_; }

  UnicodeString FullName() const override;
  bool VisibleAt(TzymVisibility v) const override;

 private:
  TCompositeTypeSymbol* owner_ = nullptr;
  TzymVisibility visibility_;
};

// A class variable: listed among the members, but its cell is global.
class TClassVarSymbol : public TDataSymbol {
  ZYM_CLASS(TClassVarSymbol, TDataSymbol)
 public:
  TClassVarSymbol(UnicodeString name, TTypeSymbol* type, TzymVisibility visibility);

  TCompositeTypeSymbol* Owner() const noexcept { return owner_; }
  void SetOwner(TCompositeTypeSymbol* owner) noexcept { owner_ = owner; }
  TzymVisibility Visibility() const noexcept { return visibility_; }
  // Takes the variable's cells from the program's global allocator.
  void AllocateIn(TStackAllocator& globals);

  UnicodeString FullName() const override;
  bool VisibleAt(TzymVisibility v) const override;

 private:
  TCompositeTypeSymbol* owner_ = nullptr;
  TzymVisibility visibility_;
};

// ---------------------------------------------------------------- classes

// The methods of one interface that implement it in a class, indexed by the
// interface methods' slots.
struct TResolvedInterface {
  TInterfaceSymbol* InterfaceSymbol = nullptr;
  TMethodSymbolArray Implementations;
};

// A class's implemented interfaces, keyed by the interface symbol.
class TResolvedInterfaces : public TSimpleHash<TResolvedInterface> {
 public:
  bool ItemsMatch(const TResolvedInterface& a, const TResolvedInterface& b) const override {
    return a.InterfaceSymbol == b.InterfaceSymbol;
  }
  uint32_t ItemCode(const TResolvedInterface& item) const override {
    return uint32_t(reinterpret_cast<uintptr_t>(item.InterfaceSymbol) >> 4);
  }
};

// Called when an instance carrying a host object is destroyed.
using TObjectDestroyEvent = std::function<void(void* externalObject)>;

class TClassSymbol : public TStructuredTypeSymbol {
  ZYM_CLASS(TClassSymbol, TStructuredTypeSymbol)
 public:
  TClassSymbol(UnicodeString name, TUnitMainSymbol* unit);

  TClassSymbol* ParentClass() const noexcept { return static_cast<TClassSymbol*>(Parent()); }
  TClassFlags Flags() const noexcept { return flags_; }
  void IncludeFlag(TClassFlag f) noexcept { flags_.Include(f); }
  void ExcludeFlag(TClassFlag f) noexcept { flags_.Exclude(f); }
  int32_t InstanceSize() const noexcept { return instanceSize_; }
  const TObjectDestroyEvent& OnObjectDestroy() const noexcept { return onDestroy_; }
  void SetOnObjectDestroy(TObjectDestroyEvent e) { onDestroy_ = std::move(e); }

  // Declared abstract or holding abstract methods.
  bool IsAbstract() const noexcept { return flags_.Has(cfAbstract) || flags_.Has(cfDeclaredAbstract); }
  bool IsSealed() const noexcept { return flags_.Has(cfSealed); }
  bool IsPartial() const noexcept { return flags_.Has(cfPartial); }
  void SetIsStatic(bool v) noexcept;

  // The virtual-method table, shared with the parent until this class
  // changes an entry.
  const TMethodSymbolArray& VirtualMethodTable() const noexcept { return *vmt_; }
  bool SharesVirtualMethodTable(const TClassSymbol* other) const noexcept { return other && vmt_ == other->vmt_; }
  // Appends a slot; answers its index.
  int32_t NewVirtualSlot();
  TMethodSymbol* VirtualSlotMethod(int32_t index) const;
  void SetVirtualSlotMethod(int32_t index, TMethodSymbol* method);

  // The class's own operators, in declaration order.
  int32_t ClassOperatorTotal() const noexcept { return operators_.Count(); }
  TClassOperatorSymbol* ClassOperator(int32_t index) const { return operators_[index]; }
  void AddClassOperator(TClassOperatorSymbol* op);
  // The first operator of that token whose operand type is exactly `type`;
  // then, with `recurse`, the parent's.
  TClassOperatorSymbol* ClassOperatorExact(TTokenType token, TTypeSymbol* type, bool recurse);
  // The exact one; else one whose operand type `type` equals, else one whose
  // operand type accepts `type`; then the parent's.
  TClassOperatorSymbol* ClassOperatorFor(TTokenType token, TTypeSymbol* type);

  // Resolves every method of the interface and its ancestors against this
  // class; on failure answers false with the interface method missing.
  bool AddInterface(TInterfaceSymbol* intf, TzymVisibility least, TMethodSymbol** missing = nullptr);
  // After the declaration: interfaces of ancestors whose implementations
  // this class overrides get copies pointing at the overrides.
  void RefreshInterfaceSlots();
  // This class's resolution of the interface, else the nearest ancestor's.
  bool ResolveInterface(TInterfaceSymbol* intf, TResolvedInterface* resolved = nullptr) const;
  bool ImplementsInterface(TInterfaceSymbol* intf) const { return ResolveInterface(intf); }
  // None until the first interface is added.
  const TResolvedInterfaces* Interfaces() const noexcept { return interfaces_.get(); }

  bool IsStatic() const override;
  bool IsExternal() const override;
  // Tracks abstractness.
  void AddMethod(TMethodSymbol* method) override;
  bool PermitsVirtualMethods() const override;
  TMethodSymbol* FindStandardConstructor(TzymVisibility least) override;
  // Self is the instance, or the meta-class for class methods.
  TDataSymbol* NewSelfParameter(TMethodSymbol* method) override;
  // The field goes at the end of the instance.
  void AddField(TFieldSymbol* field) override;
  TFieldSymbol* FieldAtCell(int32_t offset) override;

  UnicodeString DeclarationText() const override;
  void VerifyComplete(TzymCompileMessageList& msgs) override;
  // This class is the other or descends from it.
  bool SameTypeCheck(TTypeSymbol* other) override;
  void FillDefault(TDataPtr dst) override;
  // Nil, or a class that is this one or descends from it.
  bool CompatibleWith(TTypeSymbol* other) override;

 protected:
  void InheritFromAncestor(TStructuredTypeSymbol* parent) override;

 private:
  // The table, copied first when it is still shared.
  TMethodSymbolArray& OwnVirtualMethodTable();

  TClassFlags flags_;
  TCompactList<TClassOperatorSymbol*> operators_;
  int32_t instanceSize_ = 0;
  TObjectDestroyEvent onDestroy_;
  std::shared_ptr<TMethodSymbolArray> vmt_;
  std::unique_ptr<TResolvedInterfaces> interfaces_;
};

class TInterfaceSymbol : public TStructuredTypeSymbol {
  ZYM_CLASS(TInterfaceSymbol, TStructuredTypeSymbol)
 public:
  TInterfaceSymbol(UnicodeString name, TUnitMainSymbol* unit);

  // Methods of this interface and its ancestors; each method's slot is its
  // place in that numbering.
  int32_t MethodCount() const noexcept { return methodCount_; }

  void AddMethod(TMethodSymbol* method) override;
  TDataSymbol* NewSelfParameter(TMethodSymbol* method) override;

  UnicodeString DeclarationText() const override;
  void VerifyComplete(TzymCompileMessageList& msgs) override;
  // The other is an interface that is this one or descends from it.
  bool SameTypeCheck(TTypeSymbol* other) override;
  void FillDefault(TDataPtr dst) override;
  bool CompatibleWith(TTypeSymbol* other) override;

 protected:
  void InheritFromAncestor(TStructuredTypeSymbol* parent) override;

 private:
  int32_t methodCount_ = 0;
};

// "class of" a class: a meta value is one cell identifying a class.
class TClassOfSymbol : public TStructuredTypeMetaSymbol {
  ZYM_CLASS(TClassOfSymbol, TStructuredTypeMetaSymbol)
 public:
  TClassOfSymbol(UnicodeString name, TClassSymbol* cls);

  TClassSymbol* ClassSymbol() const noexcept { return static_cast<TClassSymbol*>(SymType()); }

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  bool SameTypeCheck(TTypeSymbol* other) override;
  bool CompatibleWith(TTypeSymbol* other) override;
};

// ---------------------------------------------------------------- helpers

// Adds members to another type. No value has a helper type.
class THelperSymbol : public TCompositeTypeSymbol {
  ZYM_CLASS(THelperSymbol, TCompositeTypeSymbol)
 public:
  THelperSymbol(UnicodeString name, TUnitMainSymbol* unit, TTypeSymbol* helpedType);

  TTypeSymbol* HelpedType() const noexcept { return helped_; }
  TTypeSymbol* HelpedTypeUnaliased() const noexcept { return unaliased_; }
  // The meta symbol of a helped structured type, else none.
  TStructuredTypeMetaSymbol* HelpedMeta() const noexcept { return meta_; }

  // The helped type itself, a type equal to it (a subclass of a helped
  // class, say), or, for structured types, its meta type.
  bool AppliesTo(TTypeSymbol* type);

  bool DenotesType() const override;
  bool PermitsDefaultProperty() const override;
  // Self is a by-value parameter for references (classes, interfaces,
  // dynamic arrays) and a const one otherwise; class methods get the meta
  // type of a structured helped type.
  TDataSymbol* NewSelfParameter(TMethodSymbol* method) override;
  void VerifyComplete(TzymCompileMessageList& msgs) override;

 private:
  TTypeSymbol* helped_;
  TTypeSymbol* unaliased_;
  TStructuredTypeMetaSymbol* meta_ = nullptr;
};

}  // namespace zym
