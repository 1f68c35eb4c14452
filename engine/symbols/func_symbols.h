// Routine symbols: functions, procedures, methods, constructors,
// destructors and anonymous routines with their parameters, result and frame
// layout; the same class serves as a routine (procedural) type. The
// executable hook is how the interpreter runs a routine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zym/lexer/script_pos.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

class TFuncSymbol;
class TzymExecution;

enum TRoutineKind : uint8_t { rkFunction, rkProcedure, rkConstructor, rkDestructor, rkMethod, rkLambda };

// "function", "procedure", ...
std::u16string_view RoutineKindWord(TRoutineKind kind) noexcept;
// Whether a routine of kind `assigned` may be assigned to a routine type of
// kind `receiving`.
bool RoutineKindsCompatible(TRoutineKind receiving, TRoutineKind assigned) noexcept;

// Raised, as a plain exception to the registry or host unit, when a routine
// or method cannot be built from its description.
ZYM_DECLARE_EXCEPTION(EGenerationError, Exception);

inline constexpr char16_t kTypeUnknown[] = u"Type \"%s\" unknown";
inline constexpr char16_t kParamTypeNotFound[] = u"Type \"%s\" not found for parameter \"%s\" of function \"%s\"";
inline constexpr char16_t kVarParamNoDefault[] = u"var parameter can't have a default value";
inline constexpr char16_t kConstParamNoDefault[] = u"const parameter can't have a default value";
inline constexpr char16_t kForwardNotImplemented[] = u"The function \"%s\" was forward declared but not implemented!";

// How the interpreter runs a routine: the compiled routine program for
// script routines, the function-prototype object for internal and host
// routines. The call node type belongs to the execution layer.
class IExecutable : public TRefCountedObject {
  ZYM_CLASS(IExecutable, TRefCountedObject)
 public:
  // The object behind the hook.
  virtual TRefCountedObject* ImplObject() = 0;
  // Called once, when the routine symbol is verified.
  virtual void PrepareSymbol(TFuncSymbol* func) = 0;
  // Called when a call node of the routine is initialised.
  virtual void PrepareCall(void* callNode) = 0;
  // Runs the routine for the current frame.
  virtual void Invoke(TzymExecution& exec, TFuncSymbol* func) = 0;
};

// ---------------------------------------------------------------- parameters

// A parameter passed by value: the callee owns a copy.
class TParamSymbol : public TDataSymbol {
  ZYM_CLASS(TParamSymbol, TDataSymbol)
 public:
  TParamSymbol(UnicodeString name, TTypeSymbol* type);

  // "var " / "const " / "lazy " / nothing, then Name + ": " + type name.
  UnicodeString DeclarationText() const override;
  // Same class (a plain parameter also matches one with a default value),
  // identical type symbol, equal names.
  virtual bool SameParam(TParamSymbol* other);

 protected:
  virtual std::u16string_view Prefix() const;
};

class TParamSymbolWithDefaultValue : public TParamSymbol {
  ZYM_CLASS(TParamSymbolWithDefaultValue, TParamSymbol)
 public:
  // Keeps a copy of the type's Size cells of `defaults`.
  TParamSymbolWithDefaultValue(UnicodeString name, TTypeSymbol* type, const TData& defaults);

  const TData& DefaultValue() const noexcept { return default_; }

  // Adds " = 'text'" for strings, " = nil" for references, " = value".
  UnicodeString DeclarationText() const override;
  // Also requires equal default cells.
  bool SameParam(TParamSymbol* other) override;

 private:
  TData default_;
};

// Base of the by-reference kinds: one cell holding the caller's reference.
class TByRefParamSymbol : public TParamSymbol {
  ZYM_CLASS(TByRefParamSymbol, TParamSymbol)
 public:
  TByRefParamSymbol(UnicodeString name, TTypeSymbol* type);
};

class TVarParamSymbol : public TByRefParamSymbol {
  ZYM_CLASS(TVarParamSymbol, TByRefParamSymbol)
 public:
  using TByRefParamSymbol::TByRefParamSymbol;

 protected:
  std::u16string_view Prefix() const override;
};

class TConstParamSymbol : public TByRefParamSymbol {
  ZYM_CLASS(TConstParamSymbol, TByRefParamSymbol)
 public:
  using TByRefParamSymbol::TByRefParamSymbol;

 protected:
  std::u16string_view Prefix() const override;
};

// The argument expression is evaluated each time the parameter is read.
class TLazyParamSymbol : public TParamSymbol {
  ZYM_CLASS(TLazyParamSymbol, TParamSymbol)
 public:
  using TParamSymbol::TParamSymbol;

 protected:
  std::u16string_view Prefix() const override;
};

// A routine's result variable.
class TResultSymbol : public TDataSymbol {
  ZYM_CLASS(TResultSymbol, TDataSymbol)
 public:
  using TDataSymbol::TDataSymbol;
};

// The Self of a method: one cell.
class TSelfSymbol : public TDataSymbol {
  ZYM_CLASS(TSelfSymbol, TDataSymbol)
 public:
  TSelfSymbol(UnicodeString name, TTypeSymbol* type);
};

// A parameter description, as the internal registry and host units give
// them.
struct TParamRec {
  UnicodeString Name;
  UnicodeString TypeName;
  bool ByRef = false;     // with ReadOnly clear: a var parameter
  bool ReadOnly = false;  // a const parameter
  bool HasDefault = false;
  TData DefaultCells;
};
using TParamArray = std::vector<TParamRec>;

// Builds parameter symbols from descriptions, looking their types up in
// `table`, and hands each to `add` in order. `routineName` is for the error
// texts; failures raise EGenerationError.
void GenerateParams(TSymbolTable& table, const TParamArray& params, const UnicodeString& routineName,
                    FunctionRef<void(TParamSymbol*)> add);

// The type named `name` in `table`, or EGenerationError "Type \"%s\" unknown".
TTypeSymbol* LookupTypeOrRaise(TSymbolTable& table, std::u16string_view name);

// ---------------------------------------------------------------- routines

class TFuncSymbol : public TTypeSymbol {
  ZYM_CLASS(TFuncSymbol, TTypeSymbol)
 public:
  // Routine types are made at nest level -1.
  TFuncSymbol(UnicodeString name, TRoutineKind kind, int16_t nestLevel);

  // A function (with a result type name) or procedure at nest level 1, with
  // its parameters generated from the descriptions.
  static Ref<TFuncSymbol> Generate(TSymbolTable& table, std::u16string_view resultTypeName,
                                   const TParamArray& params, UnicodeString name);

  TRoutineKind Kind() const noexcept { return kind_; }
  void SetKind(TRoutineKind kind) noexcept { kind_ = kind; }
  int16_t NestLevel() const noexcept { return paramAllocator_.NestLevel; }
  // Hands out the negative frame offsets of parameters and result.
  TStackAllocator& ParamAllocator() noexcept { return paramAllocator_; }

  IExecutable* Executable() const noexcept { return executable_.get(); }
  void SetExecutable(IExecutable* e) { executable_ = Ref<IExecutable>(e); }

  // Result and, for methods, Self.
  TUnSortedSymbolTable* ImplicitParams() const noexcept { return implicitParams_.get(); }
  TParamsSymbolTable* Params() const noexcept { return params_.get(); }
  TResultSymbol* Result() const noexcept { return result_; }
  // None until the first condition is added.
  TConditionsSymbolTable* Conditions() const noexcept { return conditions_.get(); }

  // Empty when not deprecated; "!" when deprecated without a message.
  const UnicodeString& DeprecationText() const noexcept { return deprecation_; }
  void SetDeprecationText(UnicodeString text) { deprecation_ = std::move(text); }
  bool IsDeprecated() const noexcept { return !deprecation_.IsEmpty(); }

  const TScriptPos* ForwardDeclPos() const noexcept { return forwardPos_.get(); }
  bool HasForwardDecl() const noexcept { return bool(forwardPos_); }
  void SetForwardDeclPos(const TScriptPos& pos) { forwardPos_ = std::make_unique<TScriptPos>(pos); }
  void ClearForwardDeclPos() noexcept { forwardPos_.reset(); }

  const UnicodeString& ExternalAlias() const noexcept { return externalAlias_; }
  void SetExternalAlias(UnicodeString alias) { externalAlias_ = std::move(alias); }

  // Calls with constant arguments may be folded at compile time.
  bool Stateless() const noexcept { return stateless_; }
  void SetStateless(bool v) noexcept { stateless_ = v; }
  bool External() const noexcept { return external_; }
  void SetExternal(bool v) noexcept { external_ = v; }
  // The symbol is a procedural type rather than a routine.
  bool IsRoutineType() const noexcept { return isType_; }
  void SetIsRoutineType(bool v) noexcept { isType_ = v; }
  bool Overloaded() const noexcept { return overloaded_; }
  void SetOverloaded(bool v) noexcept { overloaded_ = v; }

  // Adds the parameter (which takes its negative frame offset).
  void AddParam(TParamSymbol* param);
  bool HasParam(std::u16string_view name) const;
  int32_t ParamTotal() const noexcept { return params_->SymbolTotal(); }
  TParamSymbol* Param(int32_t index) const;
  // The type of the parameter at `index`, none beyond the last.
  TTypeSymbol* ParamTypeAt(int32_t index) const;
  // Sets the result type (only once); a type adds the Result variable,
  // which takes the next offsets after the parameters added so far.
  void SetResultType(TTypeSymbol* type);
  void AddCondition(TConditionSymbol* condition);
  // Generates and adds parameters from descriptions.
  void GenerateParams(TSymbolTable& table, const TParamArray& params);

  UnicodeString DisplayText() const override;
  UnicodeString DeclarationText() const override;
  // Prepares the executable, or reports a routine declared but never
  // implemented at its forward position, with an "Add implementation" fix.
  void VerifyComplete(TzymCompileMessageList& msgs) override;
  bool DenotesType() const override;
  bool SameTypeCheck(TTypeSymbol* other) override;
  // An empty routine reference.
  void FillDefault(TDataPtr dst) override;
  bool CompatibleWith(TTypeSymbol* other) override;

  // Where the routine is implemented; none here.
  virtual TScriptPos SourcePosition() const;
  virtual void SetSourcePosition(const TScriptPos& pos);
  // Same kind, identical result type, and SameParam at every position.
  virtual bool MatchesSignature(TFuncSymbol* other);

 protected:
  // The part of the texts after the kind word.
  UnicodeString ResultText() const;

 private:
  TStackAllocator paramAllocator_;
  Ref<IExecutable> executable_;
  Ref<TUnSortedSymbolTable> implicitParams_;
  UnicodeString deprecation_;
  std::unique_ptr<TScriptPos> forwardPos_;
  Ref<TParamsSymbolTable> params_;
  TResultSymbol* result_ = nullptr;
  Ref<TConditionsSymbolTable> conditions_;
  bool resultSet_ = false;
  bool stateless_ = false;
  bool external_ = false;
  bool isType_ = false;
  bool overloaded_ = false;
  TRoutineKind kind_;
  UnicodeString externalAlias_;
};

// A routine of the script: also knows where it is implemented.
class TSourceFuncSymbol : public TFuncSymbol {
  ZYM_CLASS(TSourceFuncSymbol, TFuncSymbol)
 public:
  using TFuncSymbol::TFuncSymbol;

  TScriptPos SourcePosition() const override;
  void SetSourcePosition(const TScriptPos& pos) override;

 private:
  TScriptPos sourcePos_;
};

// As a type, accepts any routine (for built-in routines taking a routine).
class TAnyFuncSymbol : public TFuncSymbol {
  ZYM_CLASS(TAnyFuncSymbol, TFuncSymbol)
 public:
  using TFuncSymbol::TFuncSymbol;
  bool CompatibleWith(TTypeSymbol* other) override;
};

// A built-in routine whose internal object builds its own call node; never
// a type.
class TMagicFuncSymbol : public TFuncSymbol {
  ZYM_CLASS(TMagicFuncSymbol, TFuncSymbol)
 public:
  using TFuncSymbol::TFuncSymbol;

  TRefCountedObject* InternalFunction() const noexcept { return internal_.get(); }
  void SetInternalFunction(TRefCountedObject* f) { internal_ = Ref<TRefCountedObject>(f); }

  void VerifyComplete(TzymCompileMessageList& msgs) override;
  bool DenotesType() const override;

 private:
  Ref<TRefCountedObject> internal_;
};

// Whether overloads with these parameter lists can be told apart by a call.
bool ParamListsDistinguishable(TParamsSymbolTable& a, TParamsSymbolTable& b);

}  // namespace zym
