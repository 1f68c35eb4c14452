// The executables of host routines: what a call of a host unit's function
// or method, or a read or write of its external variable, runs.
//
// Invoke is called by the call node after the arguments were placed in the
// new frame. A host routine borrows the execution's program info for the
// handler and gives it back, also when the handler raises; the failure
// then ends the run as a run-time error. The reuse of the info keeps a host
// call free of heap allocation.
#pragma once

#include "zym/front/host_unit_items.h"
#include "zym/symbols/func_symbols.h"
#include "zym/util/variant.h"

namespace zym {

class TzymHostCallable final : public IExecutable {
  ZYM_CLASS(TzymHostCallable, IExecutable)
 public:
  const TzymEvalHandler& OnEval() const noexcept { return onEval_; }
  void SetOnEval(TzymEvalHandler h) { onEval_ = std::move(h); }
  const TzymInitExprHandler& OnInitExpr() const noexcept { return onInitExpr_; }
  void SetOnInitExpr(TzymInitExprHandler h) { onInitExpr_ = std::move(h); }
  // Set for the callables of methods, whose calls check their Self.
  void SetChecksSelf(bool v) noexcept { checksSelf_ = v; }

  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void* callNode) override;
  // Without a handler the call does nothing. A method of an object (not a
  // constructor, not a class method) raises "Object not instantiated" when
  // its Self is nil.
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;

 private:
  TzymEvalHandler onEval_;
  TzymInitExprHandler onInitExpr_;
  bool checksSelf_ = false;
};

// The state an external variable's two routines share: the host's
// handlers, and the cell that holds the value when there are none (or that
// the read handler starts from).
class TzymGlobalState final : public TRefCountedObject {
  ZYM_CLASS(TzymGlobalState, TRefCountedObject)
 public:
  TzymReadVarHandler OnRead;
  TzymWriteVarHandler OnWrite;
  TzymInstantiateHandler OnInstantiate;
  Variant Value;
  // The run the instance value was made for: each run gets its own, since
  // a run's script objects are stripped when it ends. Known by address
  // only (holding the run would close a cycle through its program), so a
  // new run made at the address of an ended one would reuse the old value.
  const void* InstantiatedFor = nullptr;
};

// The read routine: sets its Result from the state.
class TzymGlobalReader final : public IExecutable {
  ZYM_CLASS(TzymGlobalReader, IExecutable)
 public:
  explicit TzymGlobalReader(TzymGlobalState* state) : state_(state) {}
  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override {}
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;

 private:
  Ref<TzymGlobalState> state_;
};

// The write routine: hands its parameter "Value" to the state.
class TzymGlobalWriter final : public IExecutable {
  ZYM_CLASS(TzymGlobalWriter, IExecutable)
 public:
  explicit TzymGlobalWriter(TzymGlobalState* state) : state_(state) {}
  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override {}
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;

 private:
  Ref<TzymGlobalState> state_;
};

}  // namespace zym
