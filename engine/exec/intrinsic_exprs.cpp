/*
 * Evaluates assertions, the defined and declared tests, String lengths and in-place Integer steps
 * straight from their operand nodes, with no routine object in between. The tests evaluate their
 * operand anew at each evaluation and then consult the Variant, the symbol table or the define
 * list. CreateStringLength and the constructor of TIncIntVarFuncExpr choose a cheaper form once,
 * at build time, by the exact class of an operand; evaluation relies on that choice and goes
 * directly to the variable's cell.
 */
#include "zym/exec/intrinsic_exprs.h"

#include "zym/exec/execution.h"
#include "zym/exec/constants.h"
#include "zym/exec/program.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/textcompare.h"

namespace zym {

// ---------------------------------------------------------------- assert

TAssertExpr::TAssertExpr(const TScriptPos& pos, Ref<TTypedExpr> condition, Ref<TTypedExpr> message)
    : TNoResultPosExpr(pos), Condition(std::move(condition)), Message(std::move(message)) {}

void TAssertExpr::Execute(TzymExecution& exec) const {
  if (Condition->EvaluateBoolean(exec)) [[likely]]
    return;
  // The message is evaluated only after the condition has failed, so a passing assertion never
  // triggers its side effects or errors. A message "low" gives the text " : low"; without a
  // message the text stays empty.
  UnicodeString text;
  if (Message) {
    UnicodeString message;
    Message->EvaluateString(exec, message);
    text = UnicodeString(u" : ");
    text += message;
  }
  exec.FailAssertion(text, Pos);
}

Ref<TProgramExpr> TAssertExpr::Simplify(TzymProgram&, TzymExecution& exec) {
  // A constant false condition keeps its node, so the failure comes when the statement runs and
  // not during simplification.
  if (Condition->HasConstantValue() && Condition->EvaluateBoolean(exec)) return MakeRef<TNullExpr>(Pos);
  return Ref<TProgramExpr>(this);
}

TExprBase* TAssertExpr::GetSubExpr(int32_t index) const {
  return index == 0 ? static_cast<TExprBase*>(Condition.get()) : Message.get();
}

// ---------------------------------------------------------------- defined and declared

bool TDefinedExpr::EvaluateBoolean(TzymExecution& exec) const {
  Variant v;
  Operand->EvaluateIntoVariant(exec, v);
  return !v.IsEmpty();
}

bool IsNameDeclared(TSymbolTable* table, std::u16string_view name) {
  if (!table || name.empty()) return false;
  // The whole name is tried before it is split, so a symbol found under the full dotted name wins.
  // The split is at the first dot: "A.B.C" looks for unit A, then for "B.C" in the table of its
  // main symbol.
  if (table->Lookup(name)) return true;
  const size_t dot = name.find(u'.');
  if (dot == std::u16string_view::npos) return false;
  TSymbol* unit = table->Lookup(name.substr(0, dot));
  if (!unit || !unit->IsOfClass(TUnitSymbol::StaticClass())) return false;
  TUnitMainSymbol* main = static_cast<TUnitSymbol*>(unit)->MainSymbol();
  return main && main->Table()->Lookup(name.substr(dot + 1)) != nullptr;
}

TDeclaredExpr::TDeclaredExpr(TzymProgram& prog, Ref<TTypedExpr> name, TSymbolTable* table)
    : TUnaryOpBoolExpr(prog, std::move(name)), table_(table) {}

bool TDeclaredExpr::EvaluateBoolean(TzymExecution& exec) const {
  UnicodeString name;
  Operand->EvaluateString(exec, name);
  return IsNameDeclared(table_, name.view());
}

TConditionalDefinedExpr::TConditionalDefinedExpr(TzymProgram& prog, Ref<TTypedExpr> name, TSortedStringList* defines)
    : TUnaryOpBoolExpr(prog, std::move(name)), defines_(defines) {}

bool TConditionalDefinedExpr::EvaluateBoolean(TzymExecution& exec) const {
  UnicodeString name;
  Operand->EvaluateString(exec, name);
  return defines_ && defines_->IndexOf(name.view()) >= 0;
}

// ---------------------------------------------------------------- string lengths

TStringVarLengthExpr::TStringVarLengthExpr(TzymProgram& prog, Ref<TStrVarExpr> var)
    : TUnaryOpIntExpr(prog, std::move(var)), var_(static_cast<const TStrVarExpr*>(Operand.get())) {}

int64_t TStringVarLengthExpr::EvaluateInteger(TzymExecution& exec) const {
  const Variant& cell = cells::StringCell(var_->Cell(exec));
  // A null string pointer counts as length 0.
  return cell.u.s ? cell.u.s->len : 0;
}

Ref<TTypedExpr> CreateStringLength(TzymProgram& prog, Ref<TTypedExpr> str) {
  // The test is for the exact class, because the short node reads the cell itself; a descendant of
  // TStrVarExpr takes the general node.
  if (IsExactly<TStrVarExpr>(*str))
    return MakeRef<TStringVarLengthExpr>(prog, Ref<TStrVarExpr>(static_cast<TStrVarExpr*>(str.get())));
  return MakeRef<TStringLengthExpr>(prog, std::move(str));
}

// ---------------------------------------------------------------- Inc and Dec of Integer variables

TIncIntVarFuncExpr::TIncIntVarFuncExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TIntVarExpr> var, Ref<TTypedExpr> step,
                               bool decrement)
    : TMagicIteratorFuncExpr(prog, pos, nullptr, std::move(var), std::move(step)),
      var_(static_cast<const TIntVarExpr*>(Arg(0))),
      step_(Arg(1)),
      decrement_(decrement) {
  if (IsExactly<TConstIntExpr>(*step_)) {
    stepValue_ = static_cast<const TConstIntExpr*>(step_)->Value;
    // The argument list still owns the constant node; a null step_ only tells EvaluateInteger to
    // use stepValue_.
    step_ = nullptr;
  }
}

// Wrapping arithmetic, as every Integer operation.
int64_t TIncIntVarFuncExpr::EvaluateInteger(TzymExecution& exec) const {
  // The step is evaluated before the variable is read, since it may change that variable. If x is
  // 5 and the step sets x to 10 and answers 2, Inc leaves 12, not 7.
  const int64_t amount = step_ ? step_->EvaluateInteger(exec) : stepValue_;
  Variant& cell = var_->Cell(exec);
  ZYM_ASSERT(cell.vt == varInt64, "zymMagicExprs");
  const uint64_t value = decrement_ ? uint64_t(cell.u.i) - uint64_t(amount) : uint64_t(cell.u.i) + uint64_t(amount);
  cell.u.i = int64_t(value);
  return cell.u.i;
}

// ---------------------------------------------------------------- type references

Variant TTypeReferenceExpr::Evaluate(TzymExecution&) const { AssertionFailure(u"zymExprs"); }

}  // namespace zym
