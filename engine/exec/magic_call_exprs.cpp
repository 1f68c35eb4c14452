/*
 * Runs calls of routines that receive their arguments as unevaluated nodes. The factories choose a
 * node class by the function object's result kind. In TMagicFuncExpr the Evaluate and Execute
 * methods pass the node's own arguments to a With method, which calls the Compute method of that
 * kind inside Guarded and converts the result if another type was asked for. The iterator nodes at
 * the end have no function object and compute from their arguments directly.
 */
#include "zym/exec/magic_call_exprs.h"

#include "zym/exec/program.h"
#include "zym/symbols/func_symbols.h"

namespace zym {

namespace {

[[noreturn, gnu::cold]] void WrongKind() { AssertionFailure(u"zymMagicExprs"); }

}  // namespace

// These defaults are reached when a function object announces a result kind but does not override
// the Compute method that belongs to it. The assertion exposes the mismatch instead of giving a
// made-up result.
void IMagicFunction::ComputeProcedure(const TCallArgs&) { WrongKind(); }
void IMagicFunction::ComputeVariant(const TCallArgs&, Variant&) { WrongKind(); }
int64_t IMagicFunction::ComputeInteger(const TCallArgs&) { WrongKind(); }
double IMagicFunction::ComputeFloat(const TCallArgs&) { WrongKind(); }
void IMagicFunction::ComputeString(const TCallArgs&, UnicodeString&) { WrongKind(); }
bool IMagicFunction::ComputeBoolean(const TCallArgs&) { WrongKind(); }

// The registry's function objects derive from their executable base and
// from IMagicFunction, so the symbol's object is reached by a cross cast;
// it runs once per call node, at compile time.
IMagicFunction* MagicFunctionOf(TMagicFuncSymbol* routine) {
  // A null routine, a null function object and an object that is no IMagicFunction all give null
  // here, which the assertion rejects.
  auto* fn = dynamic_cast<IMagicFunction*>(routine ? routine->InternalFunction() : nullptr);
  ZYM_ASSERT(fn, "zymMagicExprs");
  return fn;
}

// ---------------------------------------------------------------- TMagicFuncExpr

TMagicFuncExpr::TMagicFuncExpr(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine, IMagicFunction* fn)
    : TFuncExprBase(prog.NestingLevel(), pos, routine),
      fn_(fn),
      kind_(fn ? fn->MagicResultKind() : mrInteger) {}

// Nothing is left to prepare: the constructor has set fn_ and kind_, and the arguments stay nodes
// until the routine evaluates them.
void TMagicFuncExpr::Initialize(TzymProgram&) {}

// Runs one Compute call and sorts what it throws. C++ takes the first handler that fits, so the
// order counts: stops and script exceptions pass through before the broader handlers for Exception
// and std::exception could wrap them. The return type follows `f`, so the same wrapper serves
// calls with and without a result.
template <class F>
decltype(auto) TMagicFuncExpr::Guarded(TzymExecution& exec, F&& f) const {
  try {
    return f();
  } catch (const EScriptStopped&) {
    throw;
  } catch (const EScriptError& e) {
    // The routine evaluates its arguments itself: an error an argument
    // node raised already has its own position and class and passes on.
    if (e.Pos.IsSet()) throw;
    RaiseWrapped(exec, e);
  } catch (const EScriptException&) {
    throw;
  } catch (const EScriptStackException&) {
    throw;
  } catch (const Exception& e) {
    RaiseWrapped(exec, e);
  } catch (const std::exception& e) {
    RaiseForeign(exec, e);
  }
}

void TMagicFuncExpr::RaiseForeign(TzymExecution& exec, const std::exception& e) const {
  // Only the text of the C++ exception is carried over; the script error takes the fixed class
  // name "Exception".
  EScriptError wrapped(ExceptionText(e));
  wrapped.RawClassName = UnicodeString(u"Exception");
  RaiseScriptError(exec, std::move(wrapped));
}

void TMagicFuncExpr::ExecuteWith(const TCallArgs& args) const {
  Guarded(args.Exec(), [&] {
    // The routine runs for its side effects and the result is dropped. String and Variant results
    // are written through a reference, so they need a local to receive them.
    switch (kind_) {
      case mrProcedure: fn_->ComputeProcedure(args); break;
      case mrInteger: fn_->ComputeInteger(args); break;
      case mrFloat: fn_->ComputeFloat(args); break;
      case mrBoolean: fn_->ComputeBoolean(args); break;
      case mrString: {
        UnicodeString s;
        fn_->ComputeString(args, s);
        break;
      }
      case mrVariant: {
        Variant v;
        fn_->ComputeVariant(args, v);
        break;
      }
    }
  });
}

// Turns a result of any kind into a Variant. The typed methods below fall back on it when their
// own type is not the routine's kind.
void TMagicFuncExpr::EvaluateWith(const TCallArgs& args, Variant& out) const {
  Guarded(args.Exec(), [&] {
    switch (kind_) {
      case mrProcedure:
        fn_->ComputeProcedure(args);
        // A procedure yields no value, so whatever `out` held before is removed.
        out.Clear();
        break;
      case mrInteger: out.SetInt(fn_->ComputeInteger(args)); break;
      case mrFloat: out.SetDouble(fn_->ComputeFloat(args)); break;
      case mrBoolean: out.SetBool(fn_->ComputeBoolean(args)); break;
      case mrString: {
        // The string is built in a local, so `out` keeps its old value if the routine raises. The
        // Variant case has no such buffer: the routine writes into `out` itself.
        UnicodeString s;
        fn_->ComputeString(args, s);
        out.SetString(std::move(s));
        break;
      }
      case mrVariant: fn_->ComputeVariant(args, out); break;
    }
  });
}

int64_t TMagicFuncExpr::IntegerWith(const TCallArgs& args) const {
  // The matching kind avoids the detour through a Variant; other kinds are converted by the
  // Variant's own rules.
  if (kind_ == mrInteger) return Guarded(args.Exec(), [&] { return fn_->ComputeInteger(args); });
  Variant v;
  EvaluateWith(args, v);
  return v.ToInt64();
}

double TMagicFuncExpr::FloatWith(const TCallArgs& args) const {
  if (kind_ == mrFloat) return Guarded(args.Exec(), [&] { return fn_->ComputeFloat(args); });
  // An Integer result is converted directly. Above 2^53 it is rounded to the nearest double:
  // 9007199254740993 becomes 9007199254740992.
  if (kind_ == mrInteger) return double(Guarded(args.Exec(), [&] { return fn_->ComputeInteger(args); }));
  Variant v;
  EvaluateWith(args, v);
  return v.ToDouble();
}

bool TMagicFuncExpr::BooleanWith(const TCallArgs& args) const {
  if (kind_ == mrBoolean) return Guarded(args.Exec(), [&] { return fn_->ComputeBoolean(args); });
  Variant v;
  EvaluateWith(args, v);
  return v.ToBoolean();
}

void TMagicFuncExpr::StringWith(const TCallArgs& args, UnicodeString& out) const {
  if (kind_ == mrString) {
    // The caller's string is handed on without being emptied first, so a ComputeString must not
    // count on finding it empty.
    Guarded(args.Exec(), [&] { fn_->ComputeString(args, out); });
    return;
  }
  Variant v;
  EvaluateWith(args, v);
  out = v.ToString();
}

Variant TMagicFuncExpr::Evaluate(TzymExecution& exec) const {
  Variant out;
  EvaluateWith(OwnArgs(exec), out);
  return out;
}
void TMagicFuncExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  EvaluateWith(OwnArgs(exec), out);
}
int64_t TMagicFuncExpr::EvaluateInteger(TzymExecution& exec) const { return IntegerWith(OwnArgs(exec)); }
double TMagicFuncExpr::EvaluateFloat(TzymExecution& exec) const { return FloatWith(OwnArgs(exec)); }
bool TMagicFuncExpr::EvaluateBoolean(TzymExecution& exec) const { return BooleanWith(OwnArgs(exec)); }
void TMagicFuncExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  StringWith(OwnArgs(exec), out);
}
void TMagicFuncExpr::Execute(TzymExecution& exec) const { ExecuteWith(OwnArgs(exec)); }

// Gives the address of the result slot without running the routine. The slot is counted from the
// current frame base, so the address belongs to this activation only, and a result index must have
// been set before. The null owner marks a plain stack cell.
TDataPtr TMagicFuncExpr::DataPointer(TzymExecution& exec) const {
  ZYM_ASSERT(resultIndex_ >= 0, "zymMagicExprs");
  return {exec.Stack.FrameBaseRef + resultIndex_, nullptr};
}

// ---------------------------------------------------------------- factories

Ref<TMagicFuncExpr> CreateMagicFuncExpr(TzymProgram& prog, const TScriptPos& pos, TMagicFuncSymbol* routine) {
  IMagicFunction* fn = MagicFunctionOf(routine);
  switch (fn->MagicResultKind()) {
    case mrProcedure: return MakeRef<TMagicProcedureExpr>(prog, pos, routine, fn);
    case mrVariant: return MakeRef<TMagicVariantFuncExpr>(prog, pos, routine, fn);
    case mrInteger: return MakeRef<TMagicIntFuncExpr>(prog, pos, routine, fn);
    case mrFloat: return MakeRef<TMagicFloatFuncExpr>(prog, pos, routine, fn);
    case mrString: return MakeRef<TMagicStringFuncExpr>(prog, pos, routine, fn);
    case mrBoolean: return MakeRef<TMagicBoolFuncExpr>(prog, pos, routine, fn);
  }
  // Reached only by a kind value outside the six cases above.
  AssertionFailure(u"zymMagicExprs");
}

Ref<TFuncExprBase> CreateCallNode(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine) {
  if (routine->IsOfClass(TMagicFuncSymbol::StaticClass()))
    return CreateMagicFuncExpr(prog, pos, static_cast<TMagicFuncSymbol*>(routine));
  return MakeRef<TFuncExpr>(prog, pos, routine);
}

// The caller must go on with the returned node, which may be a new one. Two ordinary routines
// share a node class, so the call is retargeted in place. If either is magic a new node is built,
// even from magic to magic, because the node class and fn_ depend on the routine.
Ref<TFuncExprBase> ReplaceCallRoutine(TzymProgram& prog, Ref<TFuncExprBase> call, TFuncSymbol* routine) {
  TFuncSymbol* old = call->TargetRoutine();
  const bool wasMagic = old && old->IsOfClass(TMagicFuncSymbol::StaticClass());
  const bool isMagic = routine->IsOfClass(TMagicFuncSymbol::StaticClass());
  if (!wasMagic && !isMagic) {
    call->ReplaceRoutine(prog, routine);
    return call;
  }
  Ref<TFuncExprBase> fresh = CreateCallNode(prog, call->Pos, routine);
  fresh->TakeArgs(*call);
  // The new node takes over the old result slot.
  fresh->SetResultIndex(prog, false, call->ResultIndex());
  return fresh;
}

// ---------------------------------------------------------------- iterator nodes

TMagicIteratorFuncExpr::TMagicIteratorFuncExpr(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine,
                                               Ref<TTypedExpr> target, Ref<TTypedExpr> amount)
    : TMagicFuncExpr(prog, pos, routine, nullptr) {
  // The type is set here because the routine may be null. The order of the two AddArg calls is
  // fixed: the nodes below read the target as Arg(0) and the amount as Arg(1).
  SetExprType(prog.TypInteger);
  AddArg(std::move(target));
  AddArg(std::move(amount));
}

Variant& TMagicIteratorFuncExpr::TargetCell(TzymExecution& exec) const {
  TTypedExpr* target = Arg(0);
  ZYM_ASSERT(target->Class().InheritsFrom(TDataExpr::StaticClass()), "zymMagicExprs");
  Variant& cell = *static_cast<TDataExpr*>(target)->DataPointer(exec).p;
  // Callers change the cell's integer field without conversion, so the cell must already hold an
  // Integer.
  ZYM_ASSERT(cell.vt == varInt64, "zymMagicExprs");
  return cell;
}

// Wrapping arithmetic: computed unsigned, as every Integer operation.
int64_t TIncVarFuncExpr::EvaluateInteger(TzymExecution& exec) const {
  // The amount comes first because its evaluation may change the target or move its cell; the cell
  // is fetched only afterwards. At 9223372036854775807 a step of 1 wraps to -9223372036854775808.
  const int64_t amount = Arg(1)->EvaluateInteger(exec);
  Variant& cell = TargetCell(exec);
  cell.u.i = int64_t(uint64_t(cell.u.i) + uint64_t(amount));
  return cell.u.i;
}

int64_t TDecVarFuncExpr::EvaluateInteger(TzymExecution& exec) const {
  const int64_t amount = Arg(1)->EvaluateInteger(exec);
  Variant& cell = TargetCell(exec);
  // A negative amount raises the variable: 5 less -3 stores 8.
  cell.u.i = int64_t(uint64_t(cell.u.i) - uint64_t(amount));
  return cell.u.i;
}

// Only reads its first argument, so that can be any Integer expression and no cell is needed. The
// value is taken before the amount, the reverse of the Inc and Dec nodes.
int64_t TSuccFuncExpr::EvaluateInteger(TzymExecution& exec) const {
  const int64_t value = Arg(0)->EvaluateInteger(exec);
  const int64_t amount = Arg(1)->EvaluateInteger(exec);
  return int64_t(uint64_t(value) + uint64_t(amount));
}

int64_t TPredFuncExpr::EvaluateInteger(TzymExecution& exec) const {
  const int64_t value = Arg(0)->EvaluateInteger(exec);
  const int64_t amount = Arg(1)->EvaluateInteger(exec);
  // Wraps at the lower end: the predecessor of -9223372036854775808 by 1 is 9223372036854775807.
  return int64_t(uint64_t(value) - uint64_t(amount));
}

}  // namespace zym
