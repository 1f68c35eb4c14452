// Anonymous routines in expressions: "procedure ... begin ... end" and
// "function (...): T begin ... end", read as routines nested in the
// current one and used as values.
#include "compiler/compiler.h"
#include "exec/call_exprs.h"
#include "exec/funcptr_exprs.h"
#include "exec/magic_call_exprs.h"
#include "symbols/func_symbols.h"

namespace zym {

Ref<TTypedExpr> TzymCompiler::ParseAnonymousRoutine(TTokenType keyword, const TScriptPos& pos) {
  // A nested routine taken as a value outlives the frame it may refer to;
  // only a host that allows closures takes that on.
  if (!Options.AllowClosures) Error(pos, u"Local procedure/function can't be used as delegate");
  TFuncSymbol* routine = ParseProcDecl(RoutineKindOf(keyword), pos, nullptr, pfAnonymous);
  {
    // The body is a routine of its own: a break or exit in it concerns
    // none of the loops around the expression.
    std::vector<TProgramExpr*> loops;
    std::vector<TLoopExitable> exits;
    std::vector<bool> finallies;
    loops.swap(loops_);
    exits.swap(loopExits_);
    finallies.swap(finallies_);
    struct TRestore {
      TzymCompiler& c;
      std::vector<TProgramExpr*>& loops;
      std::vector<TLoopExitable>& exits;
      std::vector<bool>& finallies;
      ~TRestore() {
        c.loops_.swap(loops);
        c.loopExits_.swap(exits);
        c.finallies_.swap(finallies);
      }
    } restore{*this, loops, exits, finallies};
    ParseProcBody(routine);
  }
  Ref<TFuncExprBase> call = CreateCallNode(*Program, pos, routine);
  // Calls through the value bring their own arguments.
  call->TFuncExprBase::Initialize(*Program);
  return MakeRef<TAnonymousFuncRefExpr>(*Program, std::move(call));
}

}  // namespace zym
