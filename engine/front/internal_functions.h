// The classes that implement built-in routines. Each object is the
// executable of the routine symbol it creates: the interpreter runs it with
// the arguments already placed in the routine's frame, and the object reads
// them by name through a program info.
//
// Class tree: TFunctionPrototype <- TInternalFunction <- TInternalMagicFunction
// <- the six magic result kinds; TFunctionPrototype <- TInternalMethod,
// TAnonymousFunction, TEmptyFunc.
#pragma once

#include <cstdint>

#include "front/internal_registry.h"
#include "symbols/class_symbols.h"
#include "symbols/func_symbols.h"

namespace zym {

class TProgramInfo;
class TCallArgs;
class TzymExecution;

// Base of everything callable from the registry and host units; also the
// executable of the routine symbol it is attached to.
class TFunctionPrototype : public IExecutable {
  ZYM_CLASS(TFunctionPrototype, IExecutable)
 public:
  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override {}

  // The routine symbol this object implements (owned by its table), or
  // none before it is attached.
  TFuncSymbol* FuncSymbol() const noexcept { return symbol_; }

 protected:
  void Attach(TFuncSymbol* func) {
    symbol_ = func;
    func->SetExecutable(this);
  }

 private:
  TFuncSymbol* symbol_ = nullptr;
};

// A routine whose body is Perform(info), run through a frame.
class TInternalFunction : public TFunctionPrototype {
  ZYM_CLASS(TInternalFunction, TFunctionPrototype)
 public:
  /* The part of the virtual constructor that makes the symbol: a routine
     of `name` with the result type (none: a procedure) and the parameters,
     whose parameter table sees `table`, which runs this object, and which is
     added to `table`. Type names are looked up in `table`; an unknown one
     raises EGenerationError and adds nothing. */
  virtual void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName,
                        const TParamArray& params, const UnicodeString& name);

  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;
  // The body. Parameters and "Result" are read and written through `info`.
  virtual void Perform(TProgramInfo& info) = 0;

 protected:
  // Fills in a routine symbol made by Generate and adds it to `table`.
  void Install(TSymbolTable& table, TFuncSymbol* func, uint8_t flags, const UnicodeString& resultTypeName,
               const TParamArray& params);
};

// The call node class a magic routine's calls compile into, one per result
// kind: TMagicProcedureExpr, TMagicVariantFuncExpr, TMagicIntFuncExpr,
// TMagicBoolFuncExpr, TMagicFloatFuncExpr, TMagicStringFuncExpr.
enum TMagicCallKind : uint8_t { mcProcedure, mcVariant, mcInteger, mcBoolean, mcFloat, mcString };

// A routine whose calls pass the argument expressions directly: no frame
// is built and the body reads its arguments through a TCallArgs in the
// caller's frame. Its symbol is a TMagicFuncSymbol that points back here.
class TInternalMagicFunction : public TInternalFunction {
  ZYM_CLASS(TInternalMagicFunction, TInternalFunction)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override;
  virtual TMagicCallKind CallKind() const noexcept = 0;
  // Magic routines are never run through a frame; getting here is an
  // internal fault.
  void Perform(TProgramInfo& info) override;
};

class TInternalMagicProcedure : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicProcedure, TInternalMagicFunction)
 public:
  TMagicCallKind CallKind() const noexcept final { return mcProcedure; }
  virtual void DoEvalProc(TCallArgs& args) = 0;
};

class TInternalMagicVariantFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicVariantFunction, TInternalMagicFunction)
 public:
  TMagicCallKind CallKind() const noexcept final { return mcVariant; }
  virtual void DoEvalAsVariant(TCallArgs& args, Variant& result) = 0;
};

class TInternalMagicIntFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicIntFunction, TInternalMagicFunction)
 public:
  TMagicCallKind CallKind() const noexcept final { return mcInteger; }
  virtual int64_t DoEvalAsInteger(TCallArgs& args) = 0;
};

class TInternalMagicBoolFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicBoolFunction, TInternalMagicFunction)
 public:
  TMagicCallKind CallKind() const noexcept final { return mcBoolean; }
  virtual bool DoEvalAsBoolean(TCallArgs& args) = 0;
};

class TInternalMagicFloatFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicFloatFunction, TInternalMagicFunction)
 public:
  TMagicCallKind CallKind() const noexcept final { return mcFloat; }
  virtual double DoEvalAsFloat(TCallArgs& args) = 0;
};

class TInternalMagicStringFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicStringFunction, TInternalMagicFunction)
 public:
  TMagicCallKind CallKind() const noexcept final { return mcString; }
  virtual void DoEvalAsString(TCallArgs& args, UnicodeString& result) = 0;
};

// The internal object of a magic routine symbol, or none.
TInternalMagicFunction* MagicFunctionOf(const TFuncSymbol* func) noexcept;

// A method of a class whose body is Perform(info, externalObject).
class TInternalMethod : public TFunctionPrototype {
  ZYM_CLASS(TInternalMethod, TFunctionPrototype)
 public:
  /* Makes the method symbol (TMethodSymbol::Generate; types are looked up
     in `table`, which its parameter table also sees after the class's
     members), makes this object its executable and adds it to `cls`.
     Failures raise EGenerationError and add nothing. */
  TMethodSymbol* Generate(TSymbolTable& table, TClassSymbol* cls, TMethodKind kind, TMethodAttributes attributes,
                          UnicodeString name, const TParamArray& params, std::u16string_view resultTypeName,
                          TzymVisibility visibility = cvPublic);

  /* When Self holds an object, it becomes the info's CallSelf and its host
     object is handed to Perform; a changed host object is stored back, also
     when Perform raises. (An unchanged one is not: a destructor may have
     released it together with the object.) A class call passes none. */
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;
  virtual void Perform(TProgramInfo& info, void*& externalObject) = 0;
};

// Implements a routine symbol made elsewhere (the anonymous routines a host
// binds to code).
class TAnonymousFunction : public TFunctionPrototype {
  ZYM_CLASS(TAnonymousFunction, TFunctionPrototype)
 public:
  explicit TAnonymousFunction(TFuncSymbol* func) { Attach(func); }
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;
  virtual void Perform(TProgramInfo& info) = 0;
};

// The executable of routines that do nothing (TObject.Create).
class TEmptyFunc final : public TFunctionPrototype {
  ZYM_CLASS(TEmptyFunc, TFunctionPrototype)
 public:
  void Invoke(TzymExecution&, TFuncSymbol*) override {}
};

// ---------------------------------------------------------------- inline

template <class T>
Ref<TInternalFunction> CreateInternalFunction(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName,
                                              const TParamArray& params, const UnicodeString& name) {
  Ref<TInternalFunction> f = MakeRef<T>();
  f->Generate(table, flags, resultTypeName, params, name);
  return f;
}

}  // namespace zym
