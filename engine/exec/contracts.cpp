/*
 * Checks the pre- and postconditions of script routines at run time and raises an assertion
 * failure for the first one that does not hold. A routine's own conditions are walked as a list,
 * while inherited ones are read from the condition symbols of the parent methods. Both walks
 * report through ConditionFailed, which the pre- and postcondition classes override to choose the
 * message format. For overrides, preconditions come from the root method alone and postconditions
 * from the whole chain.
 */
#include "zym/exec/contracts.h"

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"

namespace zym {

namespace {

// A condition without a message gives an empty text. The message expression runs only once its
// condition has failed.
UnicodeString MessageText(TzymExecution& exec, const TTypedExpr* message) {
  UnicodeString text;
  if (message) message->EvaluateString(exec, text);
  return text;
}

[[noreturn]] void RaiseConditionFailed(TzymExecution& exec, std::u16string_view format, TFuncSymbol* routine,
                                       const TTypedExpr* message, const TScriptPos& pos) {
  UnicodeString name = routine ? routine->FullName() : UnicodeString();
  UnicodeString where = pos.LocationText();
  UnicodeString text = MessageText(exec, message);
  FormatArg args[] = {FormatArg(name), FormatArg(where), FormatArg(text)};
  exec.FailAssertionFormat(format, args, pos);
}

}  // namespace

TSourceConditions::~TSourceConditions() = default;

// Conditions run in list order, and since ConditionFailed raises, those after a failing one are
// not tested.
void TSourceConditions::Evaluate(TzymExecution& exec) {
  for (const TSourceCondition& c : items_) {
    if (!c.Test->EvaluateBoolean(exec)) ConditionFailed(exec, body_->Routine(), c.Message.get(), c.Pos);
  }
}

// Condition symbols hold their nodes as plain counted objects; the compiler
// stores typed expressions in them.
void TSourceConditions::EvaluateSymbols(TzymExecution& exec, TMethodSymbol* method, const ClassInfo& kind) {
  TConditionsSymbolTable* table = method->Conditions();
  if (!table) return;
  for (TSymbol* sym : *table) {
    // The table can hold both kinds of condition, so the other kind is skipped.
    if (!sym->IsOfClass(kind)) continue;
    auto* cond = static_cast<TConditionSymbol*>(sym);
    auto* test = static_cast<const TTypedExpr*>(cond->Condition());
    // The failure names the method that declares the condition, which for an inherited one is not
    // the override being run.
    if (!test->EvaluateBoolean(exec))
      ConditionFailed(exec, method, static_cast<const TTypedExpr*>(cond->Message()), cond->ScriptPos());
  }
}

void TSourcePreConditions::ConditionFailed(TzymExecution& exec, TFuncSymbol* routine, const TTypedExpr* message,
                                           const TScriptPos& pos) {
  RaiseConditionFailed(exec, kPreConditionFailed, routine, message, pos);
}

void TSourcePostConditions::ConditionFailed(TzymExecution& exec, TFuncSymbol* routine, const TTypedExpr* message,
                                            const TScriptPos& pos) {
  RaiseConditionFailed(exec, kPostConditionFailed, routine, message, pos);
}

void TSourceMethodPreConditions::Evaluate(TzymExecution& exec) {
  auto* method = static_cast<TMethodSymbol*>(Body().Routine());
  if (!method->IsOverride()) {
    TSourcePreConditions::Evaluate(exec);
    return;
  }
  // If C overrides B and B overrides A, only A's preconditions are tested.
  TMethodSymbol* root = method;
  while (root->IsOverride() && root->InheritedMethod()) root = root->InheritedMethod();
  // A chain that ends in an override without a parent has no root to ask.
  if (root->IsOverride()) return;
  EvaluateSymbols(exec, root, TPreConditionSymbol::StaticClass());
}

// The routine's own items come first, and a method that is not an override has nothing more to
// check.
void TSourceMethodPostConditions::Evaluate(TzymExecution& exec) {
  TSourcePostConditions::Evaluate(exec);
  auto* method = static_cast<TMethodSymbol*>(Body().Routine());
  if (!method->IsOverride()) return;
  for (TMethodSymbol* m = method; m; m = m->InheritedMethod())
    EvaluateSymbols(exec, m, TPostConditionSymbol::StaticClass());
}

}  // namespace zym
