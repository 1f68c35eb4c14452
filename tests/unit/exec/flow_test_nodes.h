// Small hand-built nodes for the control-flow tests: variables over a stack
// cell or a heap block, values, conditions and statements given as
// lambdas, a routine-call stand-in, and exception objects with the hooks
// that stand in for the script-object runtime.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zym/exec/flow_exprs.h"
#include "zym/exec/script_obj.h"
#include "support/test_world.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol.h"

namespace zym::testing::flow {

// A position on line `line` of the main script.
inline TScriptPos Line(int32_t line) {
  static Ref<TSourceFile> file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), UnicodeString(u""));
  return TScriptPos(file.get(), line, 1);
}

// An Integer variable in a data-stack cell (absolute index).
class TStackIntVar final : public TDataExpr {
 public:
  TStackIntVar(TTypeSymbol* type, int32_t index) : index_(index) { SetExprType(type); }
  TDataPtr DataPointer(TzymExecution& exec) const override { return {&exec.Stack.Cell(index_), nullptr}; }
  int64_t EvaluateInteger(TzymExecution& exec) const override { return exec.Stack.Cell(index_).ToInt64(); }
  void AssignInteger(TzymExecution& exec, int64_t v) const override { exec.Stack.Cell(index_).SetInt(v); }

 private:
  int32_t index_;
};

// An Integer variable in a cell of a heap block, which may move: loops must
// go through the node.
class THeapIntVar final : public TDataExpr {
 public:
  explicit THeapIntVar(TTypeSymbol* type) : data_(1) { SetExprType(type); }
  TDataPtr DataPointer(TzymExecution&) const override { return {data_.Cells(), data_.Block()}; }
  int64_t EvaluateInteger(TzymExecution&) const override { return data_[0].ToInt64(); }
  void AssignInteger(TzymExecution&, int64_t v) const override {
    ++writes;
    data_[0].SetInt(v);
  }
  mutable int writes = 0;

 private:
  mutable TData data_;
};

// A String variable in a data-stack cell.
class TStackStrVar final : public TDataExpr {
 public:
  TStackStrVar(TTypeSymbol* type, int32_t index) : index_(index) { SetExprType(type); }
  TDataPtr DataPointer(TzymExecution& exec) const override { return {&exec.Stack.Cell(index_), nullptr}; }
  void AssignString(TzymExecution& exec, const UnicodeString& v) const override {
    exec.Stack.Cell(index_).SetString(v);
  }

 private:
  int32_t index_;
};

// A fixed value of a given type, constant or not.
class TValueExpr final : public TTypedExpr {
 public:
  TValueExpr(TTypeSymbol* type, Variant v, bool constant = true) : v_(std::move(v)), constant_(constant) {
    SetExprType(type);
  }
  Variant Evaluate(TzymExecution&) const override {
    ++evaluations;
    return v_;
  }
  bool HasConstantValue() const override { return constant_; }
  mutable int evaluations = 0;

 private:
  Variant v_;
  bool constant_;
};

// A value computed by a lambda (never constant).
class TLambdaExpr final : public TTypedExpr {
 public:
  TLambdaExpr(TTypeSymbol* type, std::function<Variant(TzymExecution&)> f) : f_(std::move(f)) {
    SetExprType(type);
  }
  Variant Evaluate(TzymExecution& exec) const override { return f_(exec); }

 private:
  std::function<Variant(TzymExecution&)> f_;
};

// A statement that runs a lambda.
class TLambdaStmt final : public TNoResultPosExpr {
 public:
  TLambdaStmt(const TScriptPos& pos, std::function<void(TzymExecution&)> f)
      : TNoResultPosExpr(pos), f_(std::move(f)) {}
  void Execute(TzymExecution& exec) const override { f_(exec); }

 private:
  std::function<void(TzymExecution&)> f_;
};

// A routine call: enters a call at this node, runs the body from fsNone and
// restores the caller's flow status afterwards, also on failure.
class TCallStmt final : public TNoResultPosExpr {
 public:
  TCallStmt(const TScriptPos& pos, UnicodeString routine, Ref<TProgramExpr> body)
      : TNoResultPosExpr(pos), Routine(std::move(routine)), body_(std::move(body)) {}
  void Execute(TzymExecution& exec) const override {
    TFlowStatus saved = exec.FlowStatus;
    exec.FlowStatus = fsNone;
    exec.EnterCall(this);
    try {
      body_->Execute(exec);
    } catch (...) {
      exec.LeaveCall();
      exec.FlowStatus = saved;
      throw;
    }
    exec.LeaveCall();
    exec.FlowStatus = saved;
  }
  UnicodeString Routine;

 private:
  Ref<TProgramExpr> body_;
};

// ---------------------------------------------------------------- test classes

class TTestObj final : public TScriptObj {
 public:
  TTestObj(TClassSymbol* cls, UnicodeString message, UnicodeString exceptionClass = {})
      : Cls(cls), Message(std::move(message)), ExceptionClass(std::move(exceptionClass)) {}
  TClassSymbol* Cls;
  UnicodeString Message;
  UnicodeString ExceptionClass;         // EVarn objects: the wrapped native class
  const TExprBase* FailedAt = nullptr;  // EVarn objects: the recorded statement
};

// An expression yielding one object (or nil).
class TObjExpr final : public TTypedExpr {
 public:
  TObjExpr(TTypeSymbol* type, Ref<TScriptObj> obj) : obj_(std::move(obj)) { SetExprType(type); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Obj(obj_.get()); }
  void EvaluateObject(TzymExecution&, Ref<TScriptObj>& out) const override { out = obj_; }

 private:
  Ref<TScriptObj> obj_;
};

class TTestHooks final : public TExceptionHooks {
 public:
  explicit TTestHooks(TClassSymbol* evarn) : evarn_(evarn) {}
  UnicodeString MessageOf(TzymExecution&, TRefCountedObject& obj) const override {
    return static_cast<TTestObj&>(obj).Message;
  }
  TClassSymbol* ClassOf(TRefCountedObject& obj) const override { return static_cast<TTestObj&>(obj).Cls; }
  Ref<TRefCountedObject> NewHostException(TzymExecution& exec, const UnicodeString& className,
                                          const UnicodeString& message) const override {
    auto obj = MakeRef<TTestObj>(evarn_, message, className);
    obj->FailedAt = exec.FailurePoint();
    ++created;
    return obj;
  }
  UnicodeString CalledRoutineName(const TzymExprLocation& call) const override {
    return static_cast<const TCallStmt*>(call.Expr)->Routine;
  }
  mutable int created = 0;

 private:
  TClassSymbol* evarn_;
};

// ---------------------------------------------------------------- world

class TFlowExecution final : public TTestExecution, public TFlowStateHolder {
 public:
  using TTestExecution::TTestExecution;
};

struct TFlowWorld {
  explicit TFlowWorld(const TStackParameters& params = {})
      : Exec(MakeRef<TFlowExecution>(params)), hooks_(EVarn.get()) {
    Exec->ActiveProgram = types.Prog.get();
    Exec->FlowState.Hooks = &hooks_;
    Exec->Stack.Reserve(16);
  }

  TTypeSymbol* Integer() const { return types.Integer.get(); }
  TTypeSymbol* Float() const { return types.Float.get(); }
  TTypeSymbol* String() const { return types.String.get(); }
  TTypeSymbol* Boolean() const { return types.Boolean.get(); }
  TzymProgram& Prog() const { return *types.Prog; }
  const TTestHooks& Hooks() const { return hooks_; }
  THandledExceptions& Handled() const { return Exec->FlowState.HandledExceptions; }

  Ref<TTypedExpr> Int(int64_t v) const { return MakeRef<TValueExpr>(Integer(), Variant::Int(v)); }
  Ref<TTypedExpr> Bool(bool v, bool constant = true) const {
    return MakeRef<TValueExpr>(Boolean(), Variant::Bool(v), constant);
  }
  Ref<TTypedExpr> Str(const char16_t* s) const {
    return MakeRef<TValueExpr>(String(), Variant::Str(UnicodeString(s)));
  }
  // A statement at `line` that runs `f`.
  static Ref<TProgramExpr> Stmt(int32_t line, std::function<void(TzymExecution&)> f) {
    return MakeRef<TLambdaStmt>(Line(line), std::move(f));
  }
  // A statement that appends `tag` to the log.
  Ref<TProgramExpr> Log(std::string tag, int32_t line = 1) {
    return Stmt(line, [this, tag](TzymExecution&) { log += tag; });
  }
  Ref<TProgramExpr> Jump(TFlowStatus s) const {
    return Stmt(1, [s](TzymExecution& e) { e.FlowStatus = s; });
  }
  // A statement that raises the script exception object `obj`.
  Ref<TProgramExpr> Raise(Ref<TScriptObj> obj, int32_t line = 1) const {
    return MakeRef<TRaiseExpr>(Line(line), MakeRef<TObjExpr>(Exception.get(), std::move(obj)));
  }
  Ref<TTestObj> NewObj(TClassSymbol* cls, const char16_t* message) const {
    return MakeRef<TTestObj>(cls, UnicodeString(message));
  }
  static Ref<TClassSymbol> NewClass(const char16_t* name, TClassSymbol* parent) {
    auto c = MakeRef<TClassSymbol>(UnicodeString(name), nullptr);
    if (parent) c->SetAncestor(parent);
    return c;
  }
  // A list of statements without table.
  static Ref<TProgramExpr> Block(std::initializer_list<Ref<TProgramExpr>> stmts) {
    auto b = MakeRef<TBlockExprNoTable>(NullPos);
    for (auto& s : stmts) b->AddStatement(s);
    return b;
  }

  TTestWorld types;
  Ref<TFlowExecution> Exec;
  Ref<TClassSymbol> Exception = NewClass(u"Exception", nullptr);
  Ref<TClassSymbol> EVarn = NewClass(u"EVarn", Exception.get());
  Ref<TClassSymbol> EMine = NewClass(u"EMine", Exception.get());
  Ref<TClassSymbol> EMineChild = NewClass(u"EMineChild", EMine.get());
  Ref<TClassSymbol> EOther = NewClass(u"EOther", Exception.get());
  std::string log;

 private:
  TTestHooks hooks_;
};

}  // namespace zym::testing::flow
