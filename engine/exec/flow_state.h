// The per-run state of the control-flow statements that an
// execution carries: the table of the block being run, the stack of script
// exception objects being handled, and the object runtime's services for
// exception handling. Split from flow_exprs.h so that execution.h can embed
// it in the program and compiler executions without a cycle of includes.
#pragma once

#include <exception>

#include <cstdint>
#include <vector>

#include "zym/exec/script_errors.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymExecution;
class TSymbolTable;
class TClassSymbol;

// The script objects of the exceptions being handled, one per except or
// finally part entered because of an exception (a stack overflow has no
// object: its entry is nil). The top is what ExceptObject answers.
class THandledExceptions {
 public:
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  // The innermost object, nil when none is being handled.
  TRefCountedObject* Top() const noexcept { return items_.empty() ? nullptr : items_.back().get(); }
  // The innermost exception itself, as caught; null when none is handled.
  std::exception_ptr TopError() const noexcept { return errors_.empty() ? nullptr : errors_.back(); }
  void Push(Ref<TRefCountedObject> obj, std::exception_ptr error = nullptr) {
    errors_.reserve(items_.size() + 1);
    items_.push_back(std::move(obj));
    errors_.push_back(std::move(error));
  }
  void Pop() noexcept {
    items_.pop_back();
    errors_.pop_back();
  }

 private:
  std::vector<Ref<TRefCountedObject>> items_;
  std::vector<std::exception_ptr> errors_;  // parallel to items_
};

// What exception handling needs from the script-object runtime.
class TExceptionHooks {
 public:
  // The object's Message field.
  virtual UnicodeString MessageOf(TzymExecution& exec, TRefCountedObject& obj) const = 0;
  // The class of the object.
  virtual TClassSymbol* ClassOf(TRefCountedObject& obj) const = 0;
  // A new EVarn object made by its constructor Create(className, message);
  // it also records the execution's failure point and call stack.
  virtual Ref<TRefCountedObject> NewHostException(TzymExecution& exec, const UnicodeString& className,
                                                  const UnicodeString& message) const = 0;
  // Full name of the routine that a call-stack entry's expression calls.
  virtual UnicodeString CalledRoutineName(const TzymExprLocation& call) const = 0;

 protected:
  ~TExceptionHooks() = default;
};

// The per-run state of these statements; an execution embeds one.
struct TzymFlowState {
  // Table of the block being run, for debuggers and program info.
  TSymbolTable* CurrentBlockTable = nullptr;
  THandledExceptions HandledExceptions;
  const TExceptionHooks* Hooks = nullptr;
};

// An execution that keeps the flow state derives from this as well.
class TFlowStateHolder {
 public:
  TzymFlowState FlowState;

 protected:
  ~TFlowStateHolder() = default;
};

}  // namespace zym
