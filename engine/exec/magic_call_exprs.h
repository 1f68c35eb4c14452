// Calls of internal ("magic") routines that bypass frames: the routine
// object reads its argument nodes directly through a TCallArgs, in the
// caller's frame, and answers its result through one typed operation.
//
// The routine object behind a TMagicFuncSymbol offers IMagicFunction: the
// result kind that names the call node class, and the typed operation of
// that kind. The registry's function classes implement it next to their
// executable base.
//
// Any exception raised inside the routine becomes an EScriptError with the
// same message and the class name of the exception it replaces, at the
// call's position. A stop request passes unchanged: wrapping it would let
// a script handler swallow it.
#pragma once

#include <cstdint>

#include "zym/exec/call_exprs.h"

namespace zym {

class TMagicFuncSymbol;

// The argument accessor handed to internal routines: the call's argument
// nodes and the execution.
class TCallArgs {
 public:
  TCallArgs(TzymExecution& exec, const Ref<TTypedExpr>* args, int32_t count) noexcept
      : exec_(exec), args_(args), count_(count) {}

  TzymExecution& Exec() const noexcept { return exec_; }
  int32_t ArgCount() const noexcept { return count_; }
  TTypedExpr* ArgExpr(int32_t i) const noexcept { return args_[i].get(); }
  // Each evaluates argument i with the typed operation.
  int64_t ArgAsInteger(int32_t i) const { return args_[i]->EvaluateInteger(exec_); }
  bool ArgAsBoolean(int32_t i) const { return args_[i]->EvaluateBoolean(exec_); }
  double ArgAsFloat(int32_t i) const { return args_[i]->EvaluateFloat(exec_); }
  UnicodeString ArgAsString(int32_t i) const {
    UnicodeString s;
    args_[i]->EvaluateString(exec_, s);
    return s;
  }
  void ArgAsString(int32_t i, UnicodeString& out) const { args_[i]->EvaluateString(exec_, out); }
  void ArgAsVariant(int32_t i, Variant& out) const { args_[i]->EvaluateIntoVariant(exec_, out); }
  // Assigns through argument i (a var parameter).
  void SetArgAsString(int32_t i, const UnicodeString& v) const { args_[i]->AssignString(exec_, v); }
  void SetArgAsInteger(int32_t i, int64_t v) const { args_[i]->AssignInteger(exec_, v); }
  void SetArgAsFloat(int32_t i, double v) const { args_[i]->AssignFloat(exec_, v); }

 private:
  TzymExecution& exec_;
  const Ref<TTypedExpr>* args_;
  int32_t count_;
};

enum TMagicResultKind : uint8_t { mrProcedure, mrVariant, mrInteger, mrFloat, mrString, mrBoolean };

// What a magic call node asks of its routine object. Only the operation
// of the object's result kind is ever called; the others are internal
// assertions ("zymMagicExprs").
class IMagicFunction {
 public:
  virtual TMagicResultKind MagicResultKind() const noexcept = 0;
  virtual void ComputeProcedure(const TCallArgs& args);
  virtual void ComputeVariant(const TCallArgs& args, Variant& result);
  virtual int64_t ComputeInteger(const TCallArgs& args);
  virtual double ComputeFloat(const TCallArgs& args);
  virtual void ComputeString(const TCallArgs& args, UnicodeString& result);
  virtual bool ComputeBoolean(const TCallArgs& args);

 protected:
  ~IMagicFunction() = default;
};

// The routine object of a magic routine symbol; an internal assertion
// when the symbol's object does not offer IMagicFunction.
IMagicFunction* MagicFunctionOf(TMagicFuncSymbol* routine);

class TMagicFuncExpr : public TFuncExprBase {
  ZYM_CLASS(TMagicFuncExpr, TFuncExprBase)
 public:
  TMagicFuncExpr(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine, IMagicFunction* fn);

  IMagicFunction* Function() const noexcept { return fn_; }
  // A magic routine reads no frame, so its executable is not asked to
  // prepare the node.
  void Initialize(TzymProgram& prog) override;

  // Evaluation over any argument list (a routine-value call passes its
  // own), with the wrapping of exceptions.
  void ExecuteWith(const TCallArgs& args) const;
  void EvaluateWith(const TCallArgs& args, Variant& out) const;
  int64_t IntegerWith(const TCallArgs& args) const;
  double FloatWith(const TCallArgs& args) const;
  bool BooleanWith(const TCallArgs& args) const;
  void StringWith(const TCallArgs& args, UnicodeString& out) const;

  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  double EvaluateFloat(TzymExecution& exec) const override;
  bool EvaluateBoolean(TzymExecution& exec) const override;
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;
  void Execute(TzymExecution& exec) const override;
  // The caller's temporaries, without evaluating.
  TDataPtr DataPointer(TzymExecution& exec) const override;

 protected:
  TCallArgs OwnArgs(TzymExecution& exec) const noexcept { return TCallArgs(exec, args_.data(), ArgCount()); }
  template <class F>
  decltype(auto) Guarded(TzymExecution& exec, F&& f) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseForeign(TzymExecution& exec, const std::exception& e) const;

  IMagicFunction* fn_;  // owned by the routine symbol
  TMagicResultKind kind_;
};

// One class per result kind, so the node's class tells what the routine
// answers; they differ only in the kind their routine must have.
class TMagicProcedureExpr final : public TMagicFuncExpr {
  ZYM_CLASS(TMagicProcedureExpr, TMagicFuncExpr)
 public:
  using TMagicFuncExpr::TMagicFuncExpr;
};
class TMagicVariantFuncExpr final : public TMagicFuncExpr {
  ZYM_CLASS(TMagicVariantFuncExpr, TMagicFuncExpr)
 public:
  using TMagicFuncExpr::TMagicFuncExpr;
};
class TMagicIntFuncExpr final : public TMagicFuncExpr {
  ZYM_CLASS(TMagicIntFuncExpr, TMagicFuncExpr)
 public:
  using TMagicFuncExpr::TMagicFuncExpr;
};
class TMagicFloatFuncExpr final : public TMagicFuncExpr {
  ZYM_CLASS(TMagicFloatFuncExpr, TMagicFuncExpr)
 public:
  using TMagicFuncExpr::TMagicFuncExpr;
};
class TMagicStringFuncExpr final : public TMagicFuncExpr {
  ZYM_CLASS(TMagicStringFuncExpr, TMagicFuncExpr)
 public:
  using TMagicFuncExpr::TMagicFuncExpr;
};
class TMagicBoolFuncExpr final : public TMagicFuncExpr {
  ZYM_CLASS(TMagicBoolFuncExpr, TMagicFuncExpr)
 public:
  using TMagicFuncExpr::TMagicFuncExpr;
};

// The magic call node of the class the routine's result kind names.
Ref<TMagicFuncExpr> CreateMagicFuncExpr(TzymProgram& prog, const TScriptPos& pos, TMagicFuncSymbol* routine);
// The call node for `routine`: a magic node for a magic routine, else a
// plain TFuncExpr.
Ref<TFuncExprBase> CreateCallNode(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine);
// Overload resolution settled on `routine` for `call`: the node to keep.
// Between a magic and a frame routine a new node takes over the arguments
// and ResultIndex; otherwise the node itself changes its routine.
Ref<TFuncExprBase> ReplaceCallRoutine(TzymProgram& prog, Ref<TFuncExprBase> call, TFuncSymbol* routine);

// ---------------------------------------------------------------- iterator nodes

// Inc, Dec, Succ and Pred: two arguments, the variable (or value) and the
// amount; Integer result.
class TMagicIteratorFuncExpr : public TMagicFuncExpr {
  ZYM_CLASS(TMagicIteratorFuncExpr, TMagicFuncExpr)
 public:
  TMagicIteratorFuncExpr(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine, Ref<TTypedExpr> target,
                         Ref<TTypedExpr> amount);
  Variant Evaluate(TzymExecution& exec) const override { return Variant::Int(EvaluateInteger(exec)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override { out.SetInt(EvaluateInteger(exec)); }
  double EvaluateFloat(TzymExecution& exec) const override { return double(EvaluateInteger(exec)); }
  void Execute(TzymExecution& exec) const override { EvaluateInteger(exec); }

 protected:
  // The variable's cell, which must hold an Integer.
  Variant& TargetCell(TzymExecution& exec) const;
};

// Adds the amount to the variable's cell in place; the new value.
class TIncVarFuncExpr final : public TMagicIteratorFuncExpr {
  ZYM_CLASS(TIncVarFuncExpr, TMagicIteratorFuncExpr)
 public:
  using TMagicIteratorFuncExpr::TMagicIteratorFuncExpr;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
};

class TDecVarFuncExpr final : public TMagicIteratorFuncExpr {
  ZYM_CLASS(TDecVarFuncExpr, TMagicIteratorFuncExpr)
 public:
  using TMagicIteratorFuncExpr::TMagicIteratorFuncExpr;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
};

// The value plus the amount, without writing.
class TSuccFuncExpr final : public TMagicIteratorFuncExpr {
  ZYM_CLASS(TSuccFuncExpr, TMagicIteratorFuncExpr)
 public:
  using TMagicIteratorFuncExpr::TMagicIteratorFuncExpr;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
};

class TPredFuncExpr final : public TMagicIteratorFuncExpr {
  ZYM_CLASS(TPredFuncExpr, TMagicIteratorFuncExpr)
 public:
  using TMagicIteratorFuncExpr::TMagicIteratorFuncExpr;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
};

}  // namespace zym
