// Anonymous routines in expressions: "procedure ... begin ... end",
// "function (...): T begin ... end" and "lambda", read as routines nested
// in the current one and used as values.
#include "zym/compiler/compiler.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/funcptr_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/program.h"
#include "zym/symbols/func_symbols.h"

namespace zym {

namespace {

constexpr const char16_t* kLocalAsDelegate = u"Local procedure/function can't be used as delegate";

// Makes a routine's program current while its body is read.
class TBodyScope {
 public:
  TBodyScope(TzymProgram*& current, TzymProgram* body) : current_(current), saved_(current) { current_ = body; }
  ~TBodyScope() { current_ = saved_; }
  TBodyScope(const TBodyScope&) = delete;
  TBodyScope& operator=(const TBodyScope&) = delete;

 private:
  TzymProgram*& current_;
  TzymProgram* saved_;
};

}  // namespace

Ref<TTypedExpr> TzymCompiler::AnonymousRoutineValue(TFuncSymbol* routine, const TScriptPos& pos) {
  Ref<TFuncExprBase> call = CreateCallNode(*Program, pos, routine);
  // Calls through the value bring their own arguments.
  call->TFuncExprBase::Initialize(*Program);
  const int32_t mark = ReserveClosureMark(*Program, *routine);
  return MakeRef<TAnonymousFuncRefExpr>(*Program, std::move(call), mark);
}

Ref<TTypedExpr> TzymCompiler::ParseAnonymousRoutine(TTokenType keyword, const TScriptPos& pos) {
  // A nested routine taken as a value outlives the frame it may refer to;
  // only a host that allows closures takes that on.
  if (!Options.AllowClosures) Error(pos, kLocalAsDelegate);
  TzymSourceContext* region = BeginRegion(pos, nullptr, keyword);
  TFuncSymbol* routine = ParseProcDecl(RoutineKindOf(keyword), pos, nullptr, pfAnonymous);
  if (region) region->SetSymbol(routine);
  ParseProcBody(routine);
  EndRegion(region, RegionEnd(), keyword);
  return AnonymousRoutineValue(routine, pos);
}

Ref<TTypedExpr> TzymCompiler::ParseLambda(const TScriptPos& pos, TTypeSymbol* expected) {
  if (!Options.AllowClosures) Error(pos, kLocalAsDelegate);
  // A routine type expected here gives the head its parameters and, when
  // the head names none, its result type.
  TTypeSymbol* bare = expected ? expected->WithoutAlias() : nullptr;
  auto* shape = bare && bare->IsOfClass(TFuncSymbol::StaticClass()) ? static_cast<TFuncSymbol*>(bare) : nullptr;
  TzymSourceContext* region = BeginRegion(pos, nullptr, ttLAMBDA);
  TFuncSymbol* routine = ParseProcDecl(rkLambda, pos, shape ? shape->Params() : nullptr, pfAnonymous);
  if (region) region->SetSymbol(routine);
  if (!routine->Result() && shape && shape->SymType()) routine->SetResultType(shape->SymType());
  if (!Tok->Accept(ttEQGTR)) {
    ParseProcBody(routine);
    EndRegion(region, RegionEnd(), ttLAMBDA);
    return AnonymousRoutineValue(routine, pos);
  }

  // "=> expression": the body assigns the expression to Result.
  routine->SetSourcePosition(pos);
  auto body = MakeRef<TzymProcedure>(*Program);
  body->AttachTo(routine);
  {
    TBodyScope scope(Program, body.get());
    const TScriptPos valuePos = CurPos();
    Ref<TTypedExpr> value = ParseExpression(routine->Result() ? routine->SymType() : nullptr);
    if (!routine->Result() && value->ExprType()) routine->SetResultType(value->ExprType());
    if (routine->Result())
      body->MainBlock = BuildAssignment(valuePos, ttASSIGN, VarNode(routine->Result()), std::move(value));
    else
      Error(valuePos, u"Assignment's right-side-argument has no return type!");
  }
  EndRegion(region, RegionEnd(), ttLAMBDA);
  return AnonymousRoutineValue(routine, pos);
}

}  // namespace zym
