#include "exec/special_exprs.h"

#include "exec/execution.h"
#include "exec/program.h"
#include "symbols/symbol_table.h"
#include "symbols/unit_symbols.h"
#include "util/textcompare.h"

namespace zym {

// ---------------------------------------------------------------- assert

TAssertExpr::TAssertExpr(const TScriptPos& pos, Ref<TTypedExpr> condition, Ref<TTypedExpr> message)
    : TNoResultPosExpr(pos), Condition(std::move(condition)), Message(std::move(message)) {}

void TAssertExpr::Execute(TzymExecution& exec) const {
  if (Condition->EvaluateBoolean(exec)) [[likely]]
    return;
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
  return cell.u.s ? cell.u.s->len : 0;
}

Ref<TTypedExpr> CreateStringLength(TzymProgram& prog, Ref<TTypedExpr> str) {
  if (IsExactly<TStrVarExpr>(*str))
    return MakeRef<TStringVarLengthExpr>(prog, Ref<TStrVarExpr>(static_cast<TStrVarExpr*>(str.get())));
  return MakeRef<TStringLengthExpr>(prog, std::move(str));
}

// ---------------------------------------------------------------- type references

Variant TTypeReferenceExpr::Evaluate(TzymExecution&) const { AssertionFailure(u"zymExprs"); }

}  // namespace zym
