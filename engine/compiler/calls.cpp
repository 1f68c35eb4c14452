// Calls of routines: a routine name with its argument list, the checks of
// every argument, overload resolution, and routines taken as values.
#include <algorithm>
#include <limits>

#include "zym/compiler/compiler.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/funcptr_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

bool IsRoutineValueType(TTypeSymbol* t) {
  t = Unaliased(t);
  return t && t->IsOfClass(TFuncSymbol::StaticClass());
}

// Inheritance steps from `from` up to `to`; -1 when `to` is no ancestor.
int32_t ClassDistance(TTypeSymbol* from, TTypeSymbol* to) {
  from = Unaliased(from);
  to = Unaliased(to);
  if (!from || !to || !from->IsOfClass(TClassSymbol::StaticClass())) return -1;
  // The class itself is 0 steps away, its parent 1, its grandparent 2. An interface as `to` is
  // never met on this walk of parent classes, so it gives -1.
  int32_t steps = 0;
  for (auto* c = static_cast<TClassSymbol*>(from); c; c = c->ParentClass(), ++steps)
    if (c == to) return steps;
  return -1;
}

bool IsClassLike(TTypeSymbol* t) {
  t = Unaliased(t);
  return t && (t->IsOfClass(TClassSymbol::StaticClass()) || t->IsOfClass(TInterfaceSymbol::StaticClass()));
}

}  // namespace

// Gathers the routines that share the name and the nesting level of `routine`. Routine types are
// skipped since they cannot be called by name, and a symbol reached by two ways through the scopes
// is listed once.
void TzymCompiler::CollectCandidates(TFuncSymbol* routine, std::vector<TFuncSymbol*>& candidates) {
  candidates.clear();
  Program->CurrentTable->ForEachInScopeNamed(routine->Name().view(), [&](TSymbol* s) {
    if (s->IsOfClass(TFuncSymbol::StaticClass())) {
      auto* f = static_cast<TFuncSymbol*>(s);
      if (!f->IsRoutineType() && f->NestLevel() == routine->NestLevel() &&
          std::find(candidates.begin(), candidates.end(), f) == candidates.end())
        candidates.push_back(f);
    }
    // False keeps the walk going, so overloads from further scopes are added too.
    return false;
  });
  // The routine the name stood for must take part even if the walk did not meet it.
  if (std::find(candidates.begin(), candidates.end(), routine) == candidates.end())
    candidates.insert(candidates.begin(), routine);
}

// For a routine that is not overloaded the list stays empty. ParseCall then skips the overload
// resolution, and the arguments are read against the routine's own parameters.
Ref<TTypedExpr> TzymCompiler::ParseRoutineName(TFuncSymbol* routine, const TScriptPos& pos, TTypeSymbol* expected) {
  std::vector<TFuncSymbol*> candidates;
  if (routine->Overloaded()) CollectCandidates(routine, candidates);
  Ref<TFuncExprBase> call = CreateCallNode(*Program, pos, routine);
  return ParseCall(std::move(call), candidates, expected);
}

Ref<TTypedExpr> TzymCompiler::ParseCall(Ref<TFuncExprBase> call, const std::vector<TFuncSymbol*>& candidates,
                                        TTypeSymbol* expected) {
  const TScriptPos pos = call->Position();
  TFuncSymbol* routine = call->TargetRoutine();
  std::vector<TScriptPos> positions;
  if (Tok->NextIs(ttBLEFT)) {
    ParseArguments(*call, candidates, positions);
  } else if (IsRoutineValueType(expected) &&
             static_cast<TFuncSymbol*>(Unaliased(expected))->CompatibleWith(routine)) {
    // The routine is taken as a value.
    if (routine->NestLevel() > 1 && !Options.AllowClosures)
      Error(pos, u"Local procedure/function can't be used as delegate");
    // A reference has no arguments of its own: calls through the value
    // bring theirs, so no push plan is built for this node.
    call->TFuncExprBase::Initialize(*Program);
    WarnDeprecated(routine, pos);
    const int32_t mark = ReserveClosureMark(*Program, *routine);
    return MakeRef<TFuncRefExpr>(*Program, std::move(call), mark);
  }
  // The overload is chosen before the check, because the check converts the arguments to the
  // chosen routine's parameter types and adds its defaults. When no overload fits, the error is
  // recorded and the check goes on with the routine first found.
  if (candidates.size() > 1) ResolveOverload(call, candidates, positions);
  CheckArguments(call, positions);
  WarnDeprecated(call->TargetRoutine(), pos);
  return call;
}

void TzymCompiler::WarnDeprecated(TFuncSymbol* routine, const TScriptPos& pos) {
  if (!routine->IsDeprecated()) return;
  // The text "!" marks a deprecation without a message of its own, so it is not printed.
  if (routine->DeprecationText() == u"!")
    WarningFmt(pos, u"\"%s\" has been deprecated", {routine->Name()});
  else
    WarningFmt(pos, u"\"%s\" has been deprecated: %s", {routine->Name(), routine->DeprecationText()});
}

// With several candidates the parameter of argument i is known only when
// every candidate has one there and all of them are of the same type.
static TParamSymbol* ExpectedParam(TFuncExprBase& call, const std::vector<TFuncSymbol*>& candidates, int32_t index) {
  if (candidates.size() <= 1) return call.NextExpectedParam();
  TParamSymbol* first = nullptr;
  for (TFuncSymbol* f : candidates) {
    // With f(Integer) and f(Integer, String) as candidates, argument 0 is read expecting Integer,
    // while argument 1 is read without an expected type.
    if (f->ParamTotal() <= index) return nullptr;
    TParamSymbol* p = f->Param(index);
    // The kind of parameter must agree as well as the type: a var parameter has its argument read
    // as something to be written, a value parameter as a plain expression.
    if (!first)
      first = p;
    else if (p->SymType() != first->SymType() || &p->Class() != &first->Class())
      return nullptr;
  }
  return first;
}

// Adds each argument together with its position, so positions[i] belongs to argument i.
// CheckArguments relies on this to place its errors.
void TzymCompiler::ParseArguments(TFuncExprBase& call, const std::vector<TFuncSymbol*>& candidates,
                                  std::vector<TScriptPos>& positions) {
  if (!Tok->Accept(ttBLEFT)) return;
  if (Tok->Accept(ttBRIGHT)) return;
  do {
    const TScriptPos argPos = CurPos();
    TParamSymbol* param = ExpectedParam(call, candidates, call.ArgCount());
    TTypeSymbol* type = param ? param->SymType() : nullptr;
    const bool byVar = param && param->IsOfClass(TVarParamSymbol::StaticClass());
    Ref<TTypedExpr> arg = byVar ? ParseOperand(akWrite, type) : ParseExpression(type);
    arg = Fold(std::move(arg), argPos);
    if (byVar && arg->Class().InheritsFrom(TVarExpr::StaticClass()))
      CheckLoopVariable(static_cast<TDataExpr*>(arg.get()), argPos);
    call.AddArg(std::move(arg));
    positions.push_back(argPos);
  } while (Tok->Accept(ttCOMMA));
  Require(ttBRIGHT, u"\")\" expected.");
}

// Works on a copy of the arguments: cuts off surplus ones, appends defaults, converts and checks
// each, then puts the list back into the call and initialises it.
void TzymCompiler::CheckArguments(Ref<TFuncExprBase>& call, const std::vector<TScriptPos>& positions) {
  TzymProgram& prog = *Program;
  TFuncSymbol* routine = call->TargetRoutine();
  const TScriptPos callPos = call->Position();
  // Compared with the count after the loop, to learn whether an argument was reported there.
  const int32_t messages = Msgs->Count();
  const int32_t paramTotal = routine->ParamTotal();

  std::vector<Ref<TTypedExpr>> args(call->Args(), call->Args() + call->ArgCount());
  const bool tooMany = int32_t(args.size()) > paramTotal;
  // Cut here so that Param(i) stays in range below: three arguments for two parameters leave two
  // to check, and the surplus is reported after them.
  if (tooMany) args.resize(size_t(paramTotal));
  bool moreExpected = false;
  for (int32_t i = int32_t(args.size()); i < paramTotal; ++i) {
    TParamSymbol* p = routine->Param(i);
    // Filling stops at the first parameter without a default: f(1) for f(a, b, c = 3) adds
    // nothing, as b is missing.
    if (!p->IsOfClass(TParamSymbolWithDefaultValue::StaticClass())) {
      moreExpected = true;
      break;
    }
    auto* withDefault = static_cast<TParamSymbolWithDefaultValue*>(p);
    args.push_back(CreateConstantFromData(prog, p->SymType(), withDefault->DefaultValue(), 0));
  }

  for (int32_t i = 0; i < int32_t(args.size()); ++i) {
    TParamSymbol* p = routine->Param(i);
    TTypeSymbol* pType = p->SymType();
    // A default has no position in the source, so a problem with it is shown at the call.
    const TScriptPos at = size_t(i) < positions.size() ? positions[size_t(i)] : callPos;
    Ref<TTypedExpr>& arg = args[size_t(i)];
    const bool byVar = p->IsOfClass(TVarParamSymbol::StaticClass());
    // A var argument must stay the variable's own node, since a converted value could not be
    // written back. The conversion itself is silent because the checks below name the argument by
    // its number.
    if (!byVar) arg = ConvertForAssign(at, pType, std::move(arg), false);
    TTypeSymbol* aType = arg->ExprType();
    if (!aType) {
      ErrorFmt(at, u"Argument %d expects type \"%s\"", {i, TypeNameText(pType)});
      continue;
    }
    // A value only has to be compatible, but a var argument must have the very type of the
    // parameter, because the routine also writes to it.
    if (!pType->CompatibleWith(aType) || (byVar && !IsSameType(pType, aType))) {
      ErrorFmt(at, u"Argument %d expects type \"%s\" instead of \"%s\"", {i, TypeNameText(pType), TypeNameText(aType)});
      continue;
    }
    if (byVar) {
      // A variable passed to a var parameter is written by the call.
      if (Dict && size_t(i) < positions.size()) [[unlikely]]
        Dict->AdjustKindsAt(positions[size_t(i)], {ukWrite}, {});
      const bool dataNode = arg->Class().InheritsFrom(TDataExpr::StaticClass());
      const bool writable = dataNode && static_cast<TDataExpr&>(*arg).CanWrite();
      if (Options.VariablesAsVarOnly) {
        const bool plainVar = arg->Class().InheritsFrom(TVarExpr::StaticClass());
        const bool record = Unaliased(aType)->IsOfClass(TRecordSymbol::StaticClass());
        if (!plainVar && !record) {
          Error(at, u"Only a variable can be be passed as Var-parameter");
          continue;
        }
      }
      if (!writable) ErrorFmt(at, u"Argument %d (%s) cannot be passed as Var-parameter", {i, p->Name()});
    }
  }

  call->ClearArgs();
  for (Ref<TTypedExpr>& a : args) call->AddArg(std::move(a));
  // A wrong number of arguments is reported only if the arguments at hand gave no message of their
  // own, so one mistake is not reported twice.
  if (Msgs->Count() == messages) {
    if (tooMany)
      Error(callPos, u"Too many arguments!");
    else if (moreExpected)
      Error(callPos, u"More arguments expected!");
  }
  // This asks about the whole compilation: after an earlier error elsewhere the call is left
  // uninitialised too.
  if (!Msgs->ErrorsFound()) {
    call->SetResultIndex(prog, true);
    call->Initialize(prog);
  }
}

// Scores each candidate by how far its parameters are from the arguments; the lowest sum wins and
// an equal best is an error. Replaces `call` when another routine than the first found is chosen.
bool TzymCompiler::ResolveOverload(Ref<TFuncExprBase>& call, const std::vector<TFuncSymbol*>& candidates,
                                   const std::vector<TScriptPos>& positions) {
  (void)positions;
  // Being the largest value it also serves as the starting best score, which any accepted
  // candidate beats.
  constexpr int64_t kRejected = std::numeric_limits<int64_t>::max();
  TzymProgram& prog = *Program;
  const int32_t argc = call->ArgCount();
  TFuncSymbol* best = nullptr;
  int64_t bestScore = kRejected;
  bool tie = false;
  for (TFuncSymbol* f : candidates) {
    if (f->ParamTotal() < argc) continue;
    int64_t score = 0;
    for (int32_t i = 0; i < argc && score != kRejected; ++i) {
      TTypeSymbol* p = f->Param(i)->SymType();
      TTypedExpr* arg = call->Arg(i);
      TTypeSymbol* a = arg->ExprType();
      if (!a) {
        score = kRejected;
      } else if (IsSameType(p, a)) {
        // the same type costs nothing
      } else if (IsSameType(a, prog.TypVariant)) {
        // A Variant converts to any parameter a Variant can hold (base
        // types, enumerations, classes); Float is preferred over Integer.
        // Asked the other way round no base type but Variant would take it.
        if (!prog.TypVariant->CompatibleWith(p))
          score = kRejected;
        else
          score += IsSameType(p, prog.TypInteger) ? 256 : 1;
      } else if (Unaliased(a)->IsOfClass(TStaticArraySymbol::StaticClass()) &&
                 Unaliased(p)->IsOfClass(TDynamicArraySymbol::StaticClass())) {
        // Array elements must be of the same type here. An empty array constant is the exception,
        // and only where the parameter's elements are classes or interfaces.
        TTypeSymbol* ae = static_cast<TArraySymbol*>(Unaliased(a))->ElementType();
        TTypeSymbol* pe = static_cast<TArraySymbol*>(Unaliased(p))->ElementType();
        if (!IsSameType(ae, pe)) {
          const bool emptyNil = IsExactly<TArrayConstantExpr>(*arg) &&
                                static_cast<TArrayConstantExpr&>(*arg).ElementCount() == 0 && IsClassLike(pe);
          if (emptyNil)
            score += 1;
          else
            score = kRejected;
        } else {
          const int32_t d = IsClassLike(ae) ? ClassDistance(ae, pe) : 1;
          score += d < 0 ? 1 : d;
        }
      } else if (!p->CompatibleWith(a) && !(IsSameType(a, prog.TypInteger) && IsSameType(p, prog.TypFloat))) {
        // Integer for Float is let through by name, because CompatibleWith alone need not accept
        // it; CheckArguments converts the value later.
        score = kRejected;
      } else if (IsClassLike(a)) {
        // The nearer ancestor wins: for an object of a class, a parameter of its parent class
        // costs 1 and one of its grandparent 2. An interface parameter has no distance and costs
        // 1.
        const int32_t d = ClassDistance(a, p);
        score += d < 0 ? 1 : d;
      } else {
        score += 1;
      }
    }
    if (score == kRejected) continue;
    // Parameters without an argument need defaults, and these cost nothing. So f(Integer) and
    // f(Integer, x = 0) both score 0 for one Integer argument, which is a tie.
    for (int32_t i = argc; i < f->ParamTotal(); ++i)
      if (!f->Param(i)->IsOfClass(TParamSymbolWithDefaultValue::StaticClass())) {
        score = kRejected;
        break;
      }
    if (score == kRejected) continue;
    // A strictly better score also clears an earlier tie: scores 5, 5, 3 end with the third
    // candidate and no tie.
    if (score < bestScore) {
      best = f;
      bestScore = score;
      tie = false;
    } else if (score == bestScore) {
      tie = true;
    }
  }
  if (!best || tie) {
    ErrorFmt(call->Position(), u"There is no overloaded version of \"%s\" that can be called with these arguments",
             {call->TargetRoutine()->Name()});
    return false;
  }
  if (best != call->TargetRoutine()) {
    // The use recorded under the routine first found belongs to the chosen
    // overload (a call through a member chain was recorded elsewhere).
    if (Dict) [[unlikely]] {
      TSymbolPositionList* first = Dict->PositionsOf(call->TargetRoutine());
      if (first && first->IndexOf(call->Position()) >= 0)
        Dict->MovePosition(call->TargetRoutine(), best, call->Position());
    }
    // This can put another node in place of the call, so the caller has to go on with `call` and
    // not with a pointer taken before.
    call = ReplaceCallRoutine(prog, std::move(call), best);
  }
  return true;
}

}  // namespace zym
