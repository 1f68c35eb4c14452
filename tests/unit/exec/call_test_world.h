// A world for the call-node tests: script routines of level 1 with bodies
// built from nodes, parameter and result nodes, hand-made executables for
// internal and host routines, and a check that a call left the execution
// as it found it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "data_fixture.h"

namespace zym::testing {

// An executable whose body is a callback reading and writing the frame.
class TLambdaExecutable final : public IExecutable {
  ZYM_CLASS(TLambdaExecutable, IExecutable)
 public:
  explicit TLambdaExecutable(std::function<void(TzymExecution&, TFuncSymbol*)> body) : Body(std::move(body)) {}
  TRefCountedObject* ImplObject() override { return this; }
  void PrepareSymbol(TFuncSymbol*) override {}
  void PrepareCall(void*) override { ++Prepared; }
  void Invoke(TzymExecution& exec, TFuncSymbol* func) override {
    ++Invoked;
    Body(exec, func);
  }
  std::function<void(TzymExecution&, TFuncSymbol*)> Body;
  int Prepared = 0;
  int Invoked = 0;
};

// A magic routine object answering through a callback.
class TTestMagic final : public TRefCountedObject, public IMagicFunction {
  ZYM_CLASS(TTestMagic, TRefCountedObject)
 public:
  TTestMagic(TMagicResultKind kind, std::function<Variant(const TCallArgs&)> body) : kind_(kind), body_(std::move(body)) {}
  TMagicResultKind MagicResultKind() const noexcept override { return kind_; }
  void ComputeProcedure(const TCallArgs& a) override { body_(a); }
  void ComputeVariant(const TCallArgs& a, Variant& r) override { r = body_(a); }
  int64_t ComputeInteger(const TCallArgs& a) override { return body_(a).AsInt(); }
  double ComputeFloat(const TCallArgs& a) override { return body_(a).AsFloat(); }
  void ComputeString(const TCallArgs& a, UnicodeString& r) override { r = body_(a).AsString(); }
  bool ComputeBoolean(const TCallArgs& a) override { return body_(a).AsBool(); }

 private:
  TMagicResultKind kind_;
  std::function<Variant(const TCallArgs&)> body_;
};

// What a call must leave unchanged.
struct TExecSnapshot {
  int32_t Top, Base, Saved0, Saved1, Calls;
  Variant* BaseRef;
  const TzymProgram* Active;
  TFlowStatus Flow;

  static TExecSnapshot Of(TzymExecution& e) {
    return {e.Stack.TopIndex,       e.Stack.FrameBase, e.Stack.SavedBaseCount(0), e.Stack.SavedBaseCount(1),
            e.ActiveCallCount(),    e.Stack.FrameBaseRef, e.ActiveProgram,
            e.FlowStatus};
  }
  void ExpectSame(TzymExecution& e) const {
    TExecSnapshot now = Of(e);
    EXPECT_EQ(now.Top, Top);
    EXPECT_EQ(now.Base, Base);
    EXPECT_EQ(now.BaseRef, BaseRef);
    EXPECT_EQ(now.Saved0, Saved0);
    EXPECT_EQ(now.Saved1, Saved1);
    EXPECT_EQ(now.Calls, Calls);
    EXPECT_EQ(now.Active, Active);
    EXPECT_EQ(now.Flow, Flow);
  }
};

struct TCallWorld : TDataFixture {
  struct TRoutine {
    TFuncSymbol* Sym = nullptr;
    TzymProcedure* Body = nullptr;  // none for hand-made executables

    TParamSymbol* Param(int32_t i) const { return Sym->Param(i); }
    TResultSymbol* Result() const { return Sym->Result(); }
  };

  explicit TCallWorld(const TStackParameters& params = DefaultParams()) : TDataFixture(params) {
    // The main program's temporaries come after the fixture's globals.
    Prog->CellAllocator.NextOffset = kGlobals;
  }

  // Parameters.
  static Ref<TParamSymbol> P(const char16_t* name, TTypeSymbol* t) { return MakeRef<TParamSymbol>(name, t); }
  static Ref<TParamSymbol> VarP(const char16_t* name, TTypeSymbol* t) { return MakeRef<TVarParamSymbol>(name, t); }
  static Ref<TParamSymbol> ConstP(const char16_t* name, TTypeSymbol* t) {
    return MakeRef<TConstParamSymbol>(name, t);
  }
  static Ref<TParamSymbol> LazyP(const char16_t* name, TTypeSymbol* t) {
    return MakeRef<TLazyParamSymbol>(name, t);
  }

  // A routine symbol with its parameters (then its result), kept by the
  // fixture's table.
  TFuncSymbol* Symbol(const char16_t* name, TTypeSymbol* result, std::vector<Ref<TParamSymbol>> params,
                      int16_t level = 1) {
    auto* sym = Own(MakeRef<TSourceFuncSymbol>(name, result ? rkFunction : rkProcedure, level));
    for (auto& p : params) sym->AddParam(p.get());
    if (result) sym->SetResultType(result);
    return sym;
  }
  // A script routine whose body is a stepping block of `statements`
  // (added later with Add).
  TRoutine Script(const char16_t* name, TTypeSymbol* result, std::vector<Ref<TParamSymbol>> params) {
    TRoutine r{Symbol(name, result, std::move(params)), nullptr};
    auto body = MakeRef<TzymProcedure>(*Prog);
    body->MainBlock = MakeRef<TTestBlock>(NullPos);
    body->AttachTo(r.Sym);
    r.Body = body.get();
    return r;
  }
  // An internal or host routine run by `body`.
  TRoutine Native(const char16_t* name, TTypeSymbol* result, std::vector<Ref<TParamSymbol>> params,
                  std::function<void(TzymExecution&, TFuncSymbol*)> body, TLambdaExecutable** exe = nullptr) {
    TRoutine r{Symbol(name, result, std::move(params)), nullptr};
    auto x = MakeRef<TLambdaExecutable>(std::move(body));
    r.Sym->SetExecutable(x.get());
    if (exe) *exe = x.get();
    return r;
  }
  static void Add(const TRoutine& r, Ref<TProgramExpr> stmt) {
    static_cast<TTestBlock&>(*r.Body->MainBlock).AddStatement(std::move(stmt));
  }
  // A local of the routine's body.
  TDataSymbol* Local(const TRoutine& r, TTypeSymbol* type) {
    auto sym = MakeRef<TDataSymbol>(u"local", type);
    r.Body->BaseTable->AddSymbol(sym.get());
    return sym.get();
  }

  // Nodes over symbols: variables, parameters (by their class) and results.
  static Ref<TDataExpr> Node(TDataSymbol* sym) {
    if (sym->IsOfClass(TVarParamSymbol::StaticClass())) return TVarParamExpr::Create(sym);
    if (sym->IsOfClass(TConstParamSymbol::StaticClass())) return TConstParamExpr::Create(sym);
    return TVarExpr::Create(sym);
  }
  Ref<TDataExpr> Global(TTypeSymbol* type, int32_t offset) { return Node(Var(type, offset, 0)); }

  // s := value inside a body.
  Ref<TProgramExpr> Assign(Ref<TDataExpr> target, Ref<TTypedExpr> value) {
    return TAssignExpr::Create(*Prog, NullPos, std::move(target), std::move(value));
  }
  Ref<TProgramExpr> Stmt(std::function<void(TzymExecution&)> body) {
    return MakeRef<TTestStmt>(NullPos, std::move(body));
  }

  // A call of `r` from the main program with `args`, initialised.
  Ref<TFuncExpr> Call(const TRoutine& r, std::vector<Ref<TTypedExpr>> args, const TScriptPos& pos = NullPos) {
    auto call = MakeRef<TFuncExpr>(*Prog, pos, r.Sym);
    for (auto& a : args) call->AddArg(std::move(a));
    call->Initialize(*Prog);
    return call;
  }
  // The same from inside the body of `caller` (its nest level).
  Ref<TFuncExpr> CallFrom(const TRoutine& caller, const TRoutine& r, std::vector<Ref<TTypedExpr>> args) {
    auto call = MakeRef<TFuncExpr>(*caller.Body, NullPos, r.Sym);
    for (auto& a : args) call->AddArg(std::move(a));
    call->Initialize(*caller.Body);
    return call;
  }

  // The message of the exception `f` raises (empty when none).
  template <class F>
  static UnicodeString MessageOf(F&& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return UnicodeString();
  }
};

}  // namespace zym::testing
