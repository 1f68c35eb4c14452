// Operators a script declares: class operators (a compound assignment or
// `in` on a class, implemented by one of its methods) and global operator
// overloads implemented by a routine, with their checks; and the nodes
// that call them.
#include <vector>

#include "zym/compiler/compiler.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

namespace {

// Parses the two kinds of operator declaration in a script, checks each against the routine or
// method named after `uses`, and builds the calls that later stand for the operator. A class
// operator is stored on its class and found again from the class of the target and the type of the
// value. A global overload goes into the current table only after passing its checks. Both call
// builders take the implementing routine from the operator symbol, add the operands as arguments
// and pass the call to the normal argument check.
constexpr const char16_t* kOverloadableExpected = u"Overloadable operator expected";
constexpr const char16_t* kClassOperatorTwice = u"Class operator already defined for type \"%s\"";
constexpr const char16_t* kExpectedParams = u"Expected %d parameters (instead of %d)";
constexpr const char16_t* kResultShouldBe = u"Result type should be \"%s\"";
constexpr const char16_t* kParamTypeExpected = u"Parameter %d - Type \"%s\" expected (instead of \"%s\")";
constexpr const char16_t* kVarParamForbidden = u"Parameter %d - Var-parameter forbidden";
constexpr const char16_t* kGlobalScopeOnly = u"Overloads can only be declared in the global scope";
constexpr const char16_t* kOverloadExists = u"An overload already exists for this operator and types";

// Null both for a procedure and for a result without a type, so callers test it before comparing
// types.
TTypeSymbol* ResultOf(TFuncSymbol* f) { return f->Result() ? f->Result()->SymType() : nullptr; }

}  // namespace

// Reads token, type, `uses`, method name and semicolon: `+= Integer uses AddInt;` needs a method
// AddInt of this class with one Integer parameter. Stop is used where the following code could not
// go on, such as a null symbol, so it must not return; Error lets the parse continue, and the
// operator is then still added to the class.
void TzymCompiler::ParseClassOperator(TClassSymbol* cls) {
  const TScriptPos pos = CurPos();
  const TTokenType token =
      Tok->AcceptIn({ttIN, ttPLUS_ASSIGN, ttMINUS_ASSIGN, ttTIMES_ASSIGN, ttDIVIDE_ASSIGN, ttCARET_ASSIGN});
  if (!token) Stop(pos, kOverloadableExpected);
  const TScriptPos typePos = CurPos();
  TTypeSymbol* type = ParseType(UnicodeString(), tcOperator);
  if (cls->ClassOperatorExact(token, type, false)) ErrorFmt(typePos, kClassOperatorTwice, {TypeNameText(type)});
  Require(ttUSES, u"\"USES\" expected");
  const TScriptPos namePos = CurPos();
  if (!Tok->NextIsName()) Stop(namePos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  TSymbol* sym = cls->Members()->Lookup(name.view(), cvPrivate);
  if (!sym || !sym->IsOfClass(TMethodSymbol::StaticClass())) Stop(namePos, u"Procedure expected");
  auto* method = static_cast<TMethodSymbol*>(sym);
  NoteSymbol(method, namePos, {ukReference});
  // Must come before the type check, which reads Param(0).
  if (method->ParamTotal() != 1) Stop(namePos, u"Single parameter expected");
  if (!IsSameType(method->Param(0)->SymType(), type))
    ErrorFmt(namePos, u"Method \"%s\" has an incompatible parameter type", {name});
  // Only `in` has to yield a Boolean; for the compound assignments the method's result is not
  // examined.
  if (token == ttIN && (!ResultOf(method) || !IsSameType(ResultOf(method), Program->TypBoolean)))
    ErrorFmt(namePos, u"Invalid type \"%s\" for function result",
             {ResultOf(method) ? TypeNameText(ResultOf(method)) : UnicodeString(u"void")});
  auto op = MakeRef<TClassOperatorSymbol>(token, type, method);
  cls->AddClassOperator(op.get());
  ExpectSemicolon();
}

// Reads token, two operand types, result type and routine, as in `+ (A, B) : C uses F`. Errors
// mostly clear `valid` rather than end the parse, so one declaration can report several problems,
// and the symbol is built either way.
void TzymCompiler::ParseOperatorDecl() {
  static const TTokenTypes kOverloadable{ttAND,  ttOR,   ttXOR,    ttIMPLIES, ttDIV,  ttMOD,   ttSHL,  ttSHR,
                                         ttSAR,  ttPLUS, ttMINUS,  ttTIMES,   ttDIVIDE, ttCARET, ttEQ, ttNOTEQ,
                                         ttGTR,  ttGTREQ, ttLESS,  ttLESSEQ,  ttLESSLESS, ttGTRGTR};
  const TScriptPos pos = CurPos();
  TTokenType token = Tok->AcceptIn(kOverloadable);
  if (!token) {
    Error(pos, kOverloadableExpected);
    // Skips the unusable token so that the parse can resume at the bracket; `token` stays ttNone,
    // which makes the declaration invalid below.
    Tok->DropToken();
  }
  Require(ttBLEFT, u"\"(\" expected.");
  std::vector<TTypeSymbol*> operands;
  do operands.push_back(ParseType(UnicodeString(), tcOperator));
  while (Tok->Accept(ttCOMMA));
  Require(ttBRIGHT, u"\")\" expected.");
  bool valid = token != ttNone;
  if (operands.size() != 2) {
    ErrorFmt(pos, kExpectedParams, {2, int32_t(operands.size())});
    valid = false;
  }
  Require(ttCOLON, u"Colon \":\" expected");
  TTypeSymbol* result = ParseType(UnicodeString(), tcOperator);
  Require(ttUSES, u"\"USES\" expected");

  // The implementing routine, possibly a helper's member.
  const TScriptPos namePos = CurPos();
  TSymbol* sym = nullptr;
  if (!Tok->NextIsName()) {
    Error(namePos, u"Name expected");
  } else {
    UnicodeString name = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
    // Searched from the current table, unlike a class operator's method, which must be a member of
    // the class.
    sym = Program->CurrentTable->Lookup(name.view());
    if (!sym) ErrorFmt(namePos, u"Unknown name \"%s\"", {name});
    if (sym && sym->IsOfClass(THelperSymbol::StaticClass())) {
      Require(ttDOT, u"Dot \".\" expected");
      const TScriptPos memberPos = CurPos();
      if (!Tok->NextIsName()) Stop(memberPos, u"Name expected");
      UnicodeString member = Tok->CurrentToken()->TokenText;
      Tok->DropToken();
      TSymbol* helper = sym;
      sym = static_cast<THelperSymbol*>(helper)->Members()->Lookup(member.view());
      // As for a name missing from a unit.
      if (!sym) ErrorFmt(memberPos, u"Unknown name \"%s.%s\"", {helper->Name(), member});
    }
  }
  TFuncSymbol* routine = nullptr;
  if (sym && sym->IsOfClass(TFuncSymbol::StaticClass()) && !sym->DenotesType()) {
    routine = static_cast<TFuncSymbol*>(sym);
  } else if (sym) {
    Error(namePos, u"Function expected");
    valid = false;
  } else {
    // No message here: a missing name, unknown name or unknown helper member has already been
    // reported.
    valid = false;
  }
  // The name lookup gives just one routine of an overloaded set. If no overload fits exactly, that
  // one stays selected and the checks below report how it differs. Var parameters are not
  // considered here but rejected afterwards.
  if (routine && routine->Overloaded() && operands.size() == 2) {
    // The overload whose result and parameters are the operator's.
    Program->CurrentTable->ForEachInScopeNamed(routine->Name().view(), [&](TSymbol* s) {
      if (!s->IsOfClass(TFuncSymbol::StaticClass())) return false;
      auto* f = static_cast<TFuncSymbol*>(s);
      if (f->ParamTotal() == 2 && ResultOf(f) && IsSameType(ResultOf(f), result) &&
          IsSameType(f->Param(0)->SymType(), operands[0]) && IsSameType(f->Param(1)->SymType(), operands[1])) {
        routine = f;
        return true;
      }
      return false;
    });
  }
  NoteSymbol(routine, namePos, {ukReference});
  if (routine && valid) {
    // The message count serves as the result of the checks: if it is 3 here and a wrong result
    // type makes it 4, the declaration becomes invalid.
    const int32_t messages = Msgs->Count();
    if (!ResultOf(routine) || !IsSameType(ResultOf(routine), result))
      ErrorFmt(namePos, kResultShouldBe, {TypeNameText(result)});
    if (routine->ParamTotal() != 2) {
      ErrorFmt(namePos, kExpectedParams, {2, routine->ParamTotal()});
    } else {
      for (int32_t i = 0; i < 2; ++i) {
        TParamSymbol* p = routine->Param(i);
        if (!IsSameType(p->SymType(), operands[size_t(i)]))
          ErrorFmt(namePos, kParamTypeExpected, {i, TypeNameText(operands[size_t(i)]), TypeNameText(p->SymType())});
        else if (p->IsOfClass(TVarParamSymbol::StaticClass()))
          ErrorFmt(namePos, kVarParamForbidden, {i});
      }
    }
    valid = Msgs->Count() == messages;
  }

  // The loop above always reads at least one operand. With one, the right type is null; with
  // three, the third is dropped; both cases are already invalid.
  auto op = MakeRef<TOperatorSymbol>(token, operands.empty() ? nullptr : operands[0],
                                     operands.size() > 1 ? operands[1] : nullptr);
  op->SetSymType(result);
  if (valid) op->SetImplRoutine(routine);
  // Done before the early returns, so that rejected operators are kept as well, though they never
  // enter the current table.
  MainProgram->BaseTable->KeepSymbol(op.get());
  if (!valid) return;
  if (Program != MainProgram) {
    Error(pos, kGlobalScopeOnly);
    return;
  }
  bool exists = false;
  Program->CurrentTable->ForEachOperatorHere(token, operands[0], operands[1], [&](TOperatorSymbol* other) {
    // Operand order counts: an operator on (A, B) does not clash with one on (B, A). The types are
    // compared as symbols, by pointer.
    exists = other->LeftType() == operands[0] && other->RightType() == operands[1];
    return exists;
  });
  if (exists) {
    Error(pos, kOverloadExists);
    return;
  }
  Program->CurrentTable->AddSymbol(op.get());
}

// Moves out of both operands, so the caller must not use them afterwards. The operator needs an
// implementing routine, which only a valid declaration receives. Both arguments get the operator's
// own position for messages.
Ref<TTypedExpr> TzymCompiler::BuildOperatorCall(TOperatorSymbol* op, const TScriptPos& pos, Ref<TTypedExpr>& left,
                                                Ref<TTypedExpr>& right) {
  Ref<TFuncExprBase> call = CreateCallNode(*Program, pos, op->ImplRoutine());
  call->AddArg(std::move(left));
  call->AddArg(std::move(right));
  std::vector<TScriptPos> positions{pos, pos};
  CheckArguments(call, positions);
  return call;
}

// Returns null if the target is not of a class or its class has no operator for this token and
// value type. Target and value are passed by value, so a caller that wants to try something else
// after null must have kept its own references.
Ref<TProgramExpr> TzymCompiler::BuildClassOperatorCall(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr> target,
                                                       Ref<TTypedExpr> value) {
  TClassSymbol* cls = ClassOfType(target->ExprType());
  // Both operand types are read before the moves below empty the references.
  TClassOperatorSymbol* op = cls ? cls->ClassOperatorFor(token, value->ExprType()) : nullptr;
  if (!op) return nullptr;
  Ref<TFuncExprBase> call = CreateMethodCall(*Program, op->ImplRoutine(), std::move(target), false, pos, false);
  call->AddArg(std::move(value));
  // One position per explicit argument: the target is the method's instance, not an argument,
  // hence one here and two for a global operator.
  std::vector<TScriptPos> positions{pos};
  CheckArguments(call, positions);
  return call;
}

}  // namespace zym
