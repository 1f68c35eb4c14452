// The routines of the default result type: "Print" appends its argument's
// text to the run's result object, "PrintLn" appends it and then "\r\n".
//
// They take their one parameter "v" straight from the call's frame; once
// the internal routine classes exist they become internal functions that
// read it through program info (ValueAsString), with the same effect.
#pragma once

#include "zym/symbols/func_symbols.h"

namespace zym {

class TPrintFunction : public IExecutable {
  ZYM_CLASS(TPrintFunction, IExecutable)
 public:
  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override {}
  // A run without a result object (the compiler's execution) writes
  // nothing; a value without a text form raises the conversion error.
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;
};

class TPrintLnFunction final : public TPrintFunction {
  ZYM_CLASS(TPrintLnFunction, TPrintFunction)
 public:
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override;
};

}  // namespace zym
