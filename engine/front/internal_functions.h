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

#include "zym/exec/magic_call_exprs.h"
#include "zym/front/internal_registry.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"

namespace zym {

class TProgramInfo;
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

// A routine whose calls pass the argument expressions directly: no frame
// is built and the body reads its arguments through a TCallArgs in the
// caller's frame. Its symbol is a TMagicFuncSymbol that points back here,
// and the object is the IMagicFunction the call node asks: the result kind
// names the node class (TMagicProcedureExpr, TMagicVariantFuncExpr,
// TMagicIntFuncExpr, TMagicBoolFuncExpr, TMagicFloatFuncExpr,
// TMagicStringFuncExpr) and each kind base below declares the one
// operation its calls run.
//
// Host code calling the routine through a program info still builds a
// frame: a class that can be called so overrides Perform; the default
// raises an internal assertion.
class TInternalMagicFunction : public TInternalFunction, public IMagicFunction {
  ZYM_CLASS(TInternalMagicFunction, TInternalFunction)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override;
  void Perform(TProgramInfo& info) override;
};

class TInternalMagicProcedure : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicProcedure, TInternalMagicFunction)
 public:
  TMagicResultKind MagicResultKind() const noexcept final { return mrProcedure; }
  void ComputeProcedure(const TCallArgs& args) override = 0;
};

class TInternalMagicVariantFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicVariantFunction, TInternalMagicFunction)
 public:
  TMagicResultKind MagicResultKind() const noexcept final { return mrVariant; }
  void ComputeVariant(const TCallArgs& args, Variant& result) override = 0;
};

class TInternalMagicIntFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicIntFunction, TInternalMagicFunction)
 public:
  TMagicResultKind MagicResultKind() const noexcept final { return mrInteger; }
  int64_t ComputeInteger(const TCallArgs& args) override = 0;
};

class TInternalMagicBoolFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicBoolFunction, TInternalMagicFunction)
 public:
  TMagicResultKind MagicResultKind() const noexcept final { return mrBoolean; }
  bool ComputeBoolean(const TCallArgs& args) override = 0;
};

class TInternalMagicFloatFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicFloatFunction, TInternalMagicFunction)
 public:
  TMagicResultKind MagicResultKind() const noexcept final { return mrFloat; }
  double ComputeFloat(const TCallArgs& args) override = 0;
};

class TInternalMagicStringFunction : public TInternalMagicFunction {
  ZYM_CLASS(TInternalMagicStringFunction, TInternalMagicFunction)
 public:
  TMagicResultKind MagicResultKind() const noexcept final { return mrString; }
  void ComputeString(const TCallArgs& args, UnicodeString& result) override = 0;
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
