// The expression reader: three left-associative binary levels above the
// operand level, operator resolution through the scopes and the system
// operators, operands and literals, folding of constant sub-trees.
//
//   comparison      is as implements = <> < <= > >=
//   additive        + - or xor and implies shl shr sar << >> in, not in
//   multiplicative  * / div mod ^
//   operand         prefix not - + @, literals, parentheses, names
//
// The expected type flows only into the leftmost operand of each level.
#include "zym/compiler/compiler.h"
#include "zym/compiler/placeholder_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/operator_registry.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

// Stands in for an operator that does not apply to its operands, so that
// reading goes on after "Invalid Operands". A program with errors never
// runs, so the node is never evaluated.
class TInvalidOperandsExpr final : public TBinaryOpExpr {
  ZYM_CLASS(TInvalidOperandsExpr, TBinaryOpExpr)
 public:
  TInvalidOperandsExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right, TTypeSymbol* type,
                       const TScriptPos& pos)
      : TBinaryOpExpr(prog, std::move(left), std::move(right)) {
    SetExprType(type);
    Pos = pos;
  }
  bool HasConstantValue() const override { return false; }
  Variant Evaluate(TzymExecution&) const override { AssertionFailure(u"zymCompiler"); }
};

const TTokenTypes kComparisonOps{ttIS, ttAS, ttIMPLEMENTS, ttEQ, ttNOTEQ, ttLESS, ttLESSEQ, ttGTR, ttGTREQ};
const TTokenTypes kAdditiveOps{ttPLUS, ttMINUS, ttOR,  ttXOR, ttAND,      ttIMPLIES, ttSHL,
                               ttSHR,  ttSAR,   ttLESSLESS, ttGTRGTR, ttIN, ttNOT};
const TTokenTypes kMultiplicativeOps{ttTIMES, ttDIVIDE, ttDIV, ttMOD, ttCARET};

bool IsFunctionType(TTypeSymbol* t) {
  return t && t->WithoutAlias()->IsOfClass(TFuncSymbol::StaticClass());
}

// A String literal, or a String constant folded from literals.
bool IsStringLiteral(const TTypedExpr& e, const TzymProgram& prog) {
  return IsExactly<TConstStringExpr>(e) && e.ExprType() == prog.TypString;
}

bool IsNumeric(TTypedExpr& e, TzymProgram& prog) {
  return e.IsOfType(prog.TypInteger) || e.IsOfType(prog.TypFloat) || e.IsOfType(prog.TypVariant);
}

}  // namespace

// ---------------------------------------------------------------- folding

// A value too big to build at compile time (a String constant doubled
// over and over) is a fault of the source where it is folded.
Ref<TTypedExpr> TzymCompiler::Fold(Ref<TTypedExpr> expr, const TScriptPos& pos) {
  if (!SimplifyEnabled()) return expr;
  try {
    Ref<TTypedExpr> folded = SimplifyTyped(expr, *Program, *CompileExecution, pos, true);
    // A node replaced by another form over the same operands keeps its
    // height, so that a long chain is still measured as one.
    if (folded && folded.get() != expr.get() && folded->SubExprTotal() > 0 && expr->TreeHeight())
      folded->SetTreeHeight(expr->TreeHeight());
    return folded;
  } catch (const std::bad_alloc&) {
    throw ECompileException(UnicodeString(kOutOfMemory), pos);
  }
}

Ref<TProgramExpr> TzymCompiler::FoldStatement(Ref<TProgramExpr> stmt, const TScriptPos& pos) {
  if (!SimplifyEnabled()) return stmt;
  return AtCompileTime(pos, [&] { return stmt->Simplify(*Program, *CompileExecution); });
}

Ref<TTypedExpr> TzymCompiler::NullConstant(TTypeSymbol* type) {
  TzymProgram& prog = *Program;
  if (type == prog.TypInteger) return CreateConstant(prog, type, Variant::Int(0));
  if (type == prog.TypFloat) return CreateConstant(prog, type, Variant::Float(0));
  if (type == prog.TypString) return CreateConstant(prog, type, Variant::Str(UnicodeString()));
  if (type == prog.TypBoolean) return CreateConstant(prog, type, Variant::Bool(false));
  // A reference of the expected type (empty), so that the error that asked
  // for the substitute is not followed by a type mismatch.
  if (TTypeSymbol* bare = type ? type->WithoutAlias() : nullptr;
      bare && bare->Size() == 1 &&
      ((bare->IsOfClass(TFuncSymbol::StaticClass()) && static_cast<TFuncSymbol*>(bare)->IsRoutineType()) ||
       bare->IsOfClass(TClassSymbol::StaticClass()) || bare->IsOfClass(TInterfaceSymbol::StaticClass()) ||
       bare->IsOfClass(TClassOfSymbol::StaticClass()) || bare->IsOfClass(TDynamicArraySymbol::StaticClass()))) {
    auto c = MakeRef<TConstExpr>(prog, type, Variant());
    type->FillDefault({c->Data.Cells(), c->Data.Block()});
    return c;
  }
  return MakeRef<TConstExpr>(prog, prog.TypVariant, Variant::Null());
}

// ---------------------------------------------------------------- operator resolution

TOperatorSymbol* TzymCompiler::FindOperator(TTokenType token, TTypeSymbol* left, TTypeSymbol* right) {
  if (!left || !right) return nullptr;
  // An exact match wins wherever it is found; otherwise the first operator
  // offered, the scopes' before the system ones.
  TOperatorSymbol* result = nullptr;
  auto offer = [&](TOperatorSymbol* op) {
    if (op->LeftType() == left && op->RightType() == right) {
      result = op;
      return true;
    }
    if (!result) result = op;
    return false;
  };
  bool stopped = Program->CurrentTable->ForEachOperator(token, left, right, offer);
  if (!stopped && SystemOperators) SystemOperators->ForEachRegistered(token, left, right, offer);
  return result;
}

Ref<TTypedExpr> TzymCompiler::BuildOperatorExpr(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr>& left,
                                                Ref<TTypedExpr>& right) {
  if (!left || !right) return nullptr;
  TOperatorSymbol* op = FindOperator(token, left->ExprType(), right->ExprType());
  if (op && !op->BinaryNodeClass() && op->ImplRoutine()) return BuildOperatorCall(op, pos, left, right);
  if (!op || !op->BinaryNodeClass()) return nullptr;
  Ref<TBinaryOpExpr> node = op->BinaryNodeClass()(*Program, std::move(left), std::move(right));
  node->Pos = pos;
  return node;
}

// ---------------------------------------------------------------- the binary levels

Ref<TTypedExpr> TzymCompiler::ParseExpression(TTypeSymbol* expected) {
  TNesting nesting(*this);
  Ref<TTypedExpr> left = ParseAdditive(expected);
  for (;;) {
    TTokenType token = Tok->NextIn(kComparisonOps);
    if (token == ttNone) return left;
    const TScriptPos pos = CurPos();
    Tok->DropToken();
    left = ParseComparisonRight(token, pos, std::move(left));
  }
}

// The comparison level does not fold what it builds: a condition keeps its
// comparison node, and the statement that holds it decides.
Ref<TTypedExpr> TzymCompiler::ParseComparisonRight(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr> left) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> right = ParseAdditive(nullptr);
  Ref<TTypedExpr> node;
  if (left->ExprType() && right->ExprType()) node = BuildObjectOperator(token, pos, left, right);
  if (node) return node;
  if (token == ttIS || token == ttAS || token == ttIMPLEMENTS) {
    Error(pos, token == ttIMPLEMENTS ? u"Interface expected" : u"Object expected");
    if (token == ttAS) Stop(pos, u"Class reference expected");
    return CreateConstant(prog, prog.TypBoolean, Variant::Bool(false));
  }
  node = BuildOperatorExpr(token, pos, left, right);
  if (!node) {
    Error(pos, u"Invalid Operands");
    node = MakeRef<TInvalidOperandsExpr>(prog, left, right, prog.TypBoolean, pos);
    NoteHeight(node, {left.get(), right.get()}, pos);
    return node;
  }
  NoteHeight(node, {node->SubExpr(0), node->SubExpr(1)}, pos);
  return node;
}

Ref<TTypedExpr> TzymCompiler::ParseAdditive(TTypeSymbol* expected, Ref<TTypedExpr> left) {
  TzymProgram& prog = *Program;
  if (!left) left = ParseMultiplicative(expected);
  // A run of String literals joined by "+" folds into one constant where it
  // ends: folded link by link, every prefix would become a shared, interned
  // constant, and their total length grows with the square of the run.
  // While the run goes on, `left` is its first literal.
  std::u16string run;
  bool inRun = false;
  TScriptPos runPos;
  auto endRun = [&] {
    if (!inRun) return;
    inRun = false;
    try {
      left = CreateConstant(prog, prog.TypString, Variant::Str(UnicodeString(run)));
    } catch (const std::bad_alloc&) {
      throw ECompileException(UnicodeString(kOutOfMemory), runPos);
    }
  };
  for (;;) {
    TTokenType token = Tok->NextIn(kAdditiveOps);
    if (token == ttNone) {
      endRun();
      return left;
    }
    const TScriptPos pos = CurPos();
    Tok->DropToken();
    if (token == ttIN || token == ttNOT) endRun();
    if (token == ttIN) {
      left = ParseInTest(std::move(left), pos);
      continue;
    }
    if (token == ttNOT) {
      if (!Tok->Accept(ttIN)) Stop(CurPos(), u"IN expected");
      Ref<TTypedExpr> in = ParseInTest(std::move(left), pos);
      Ref<TTypedExpr> negated = MakeRef<TNotBoolExpr>(prog, in);
      NoteHeight(negated, {in.get()}, pos);
      left = Fold(std::move(negated), pos);
      continue;
    }
    Ref<TTypedExpr> right = ParseMultiplicative(nullptr);
    if (!left->ExprType() || !right->ExprType()) Stop(pos, u"Incompatible operands");
    if (token == ttPLUS && SimplifyEnabled() && IsStringLiteral(*left, prog) && IsStringLiteral(*right, prog)) {
      bool joins = inRun;
      if (!joins) {
        // The operator for String + String is the engine's concatenation.
        Ref<TTypedExpr> l = left, r = right;
        Ref<TTypedExpr> probe = BuildOperatorExpr(token, pos, l, r);
        joins = probe && IsExactly<TAddStrExpr>(*probe);
      }
      if (joins) {
        try {
          if (!inRun) run = static_cast<TConstStringExpr&>(*left).Value.view();
          run += static_cast<TConstStringExpr&>(*right).Value.view();
        } catch (const std::bad_alloc&) {
          throw ECompileException(UnicodeString(kOutOfMemory), pos);
        }
        inRun = true;
        runPos = pos;
        continue;
      }
    }
    endRun();
    Ref<TTypedExpr> node = BuildOperatorExpr(token, pos, left, right);
    if (!node) {
      Error(pos, u"Invalid Operands");
      node = MakeRef<TInvalidOperandsExpr>(prog, left, right, prog.TypVariant, pos);
    }
    NoteHeight(node, {node->SubExpr(0), node->SubExpr(1)}, pos);
    left = Fold(std::move(node), pos);
  }
}

Ref<TTypedExpr> TzymCompiler::ParseMultiplicative(TTypeSymbol* expected) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> left = ParseOperand(akRead, expected);
  for (;;) {
    TTokenType token = Tok->NextIn(kMultiplicativeOps);
    if (token == ttNone) return left;
    const TScriptPos pos = CurPos();
    Tok->DropToken();
    Ref<TTypedExpr> right = ParseOperand(akRead, nullptr);
    if (!left->ExprType() || !right->ExprType()) Stop(pos, u"Incompatible operands");
    Ref<TTypedExpr> node = BuildOperatorExpr(token, pos, left, right);
    if (!node) {
      Error(pos, u"Invalid Operands");
      node = MakeRef<TInvalidOperandsExpr>(prog, left, right, right->ExprType(), pos);
    }
    NoteHeight(node, {node->SubExpr(0), node->SubExpr(1)}, pos);
    left = Fold(std::move(node), pos);
  }
}

// ---------------------------------------------------------------- in

Ref<TTypedExpr> TzymCompiler::ParseInTest(Ref<TTypedExpr> left, const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  if (Tok->Accept(ttALEFT)) {
    auto node = MakeRef<TInOpExpr>(prog, std::move(left));
    if (!Tok->Accept(ttARIGHT)) {
      ParseCaseConditions(node->CaseConditions, node->Left.get());
      Require(ttARIGHT, u"\"]\" expected");
    }
    Ref<TTypedExpr> result = node;
    NoteHeight(result, {node->Left.get()}, pos);
    return Fold(std::move(result), pos);
  }
  Ref<TTypedExpr> right = ParseExpression(nullptr);
  // A class's `in` operator is called on the right operand.
  if (ClassOfType(right->ExprType()) && left->ExprType()) {
    if (Ref<TProgramExpr> call = BuildClassOperatorCall(ttIN, pos, right, left))
      return Ref<TTypedExpr>(static_cast<TTypedExpr*>(call.get()));
  }
  TTypeSymbol* rightType = right->ExprType() ? right->ExprType()->WithoutAlias() : nullptr;
  if (rightType && IsExactly<TDynamicArraySymbol>(*rightType) && right->Class().InheritsFrom(TDataExpr::StaticClass()))
    return ArrayMembership(std::move(left), std::move(right), pos);
  // Any other data node is refused here.
  if (right->Class().InheritsFrom(TDataExpr::StaticClass())) Stop(pos, u"\"[\" or class expected");
  Error(pos, u"Object expected");
  return CreateConstant(prog, prog.TypBoolean, Variant::Bool(false));
}

int32_t TzymCompiler::ParseCaseConditions(TCaseConditions& list, TTypedExpr* value) {
  do {
    const TScriptPos pos = CurPos();
    Ref<TTypedExpr> low = ParseExpression(nullptr);
    Ref<TCaseCondition> cond;
    if (Tok->Accept(ttDOTDOT)) {
      Ref<TTypedExpr> high = ParseExpression(nullptr);
      cond = MakeRef<TRangeCaseCondition>(pos, std::move(low), std::move(high));
    } else {
      cond = MakeRef<TCompareCaseCondition>(pos, std::move(low));
    }
    if (value && value->ExprType()) cond->TypeCheck(*Msgs, value->ExprType());
    list.Add(std::move(cond));
  } while (Tok->Accept(ttCOMMA));
  return list.Count();
}

// ---------------------------------------------------------------- operands

Ref<TTypedExpr> TzymCompiler::ParseOperand(TzymAccessKind access, TTypeSymbol* expected) {
  TNesting nesting(*this);
  TzymProgram& prog = *Program;
  const TScriptPos pos = CurPos();
  if (!Tok->HasMore()) Stop(pos, u"Expression expected");
  switch (Tok->CurrentToken()->Kind) {
    case ttBLEFT: {
      Tok->DropToken();
      Ref<TTypedExpr> inner = ParseExpression(expected);
      Require(ttBRIGHT, u"\")\" expected.");
      if (Tok->NextIs(ttDOT)) {
        Ref<TProgramExpr> chained = ParseMemberChain(std::move(inner), access, expected);
        if (!chained || !chained->Class().InheritsFrom(TTypedExpr::StaticClass()))
          Stop(pos, u"Expression expected");
        return Ref<TTypedExpr>(static_cast<TTypedExpr*>(chained.get()));
      }
      return inner;
    }
    case ttALEFT:
      Tok->DropToken();
      return ParseArrayLiteral(ttARIGHT, expected);
    case ttNOT:
      Tok->DropToken();
      return ParseNot(pos);
    case ttMINUS:
      Tok->DropToken();
      return ParseNegation();
    case ttPLUS: {
      Tok->DropToken();
      Ref<TTypedExpr> operand = ParseOperand(akRead, nullptr);
      if (!IsNumeric(*operand, prog)) Error(pos, u"Numerical operand expected");
      return operand;
    }
    case ttAT:
      Tok->DropToken();
      return ParseAt(expected, pos);
    case ttNIL:
      Tok->DropToken();
      return MakeRef<TConstExpr>(prog, prog.TypNil, Variant::Obj(nullptr));
    case ttTRUE:
    case ttFALSE: {
      const bool value = Tok->CurrentToken()->Kind == ttTRUE;
      Tok->DropToken();
      return CreateConstant(prog, prog.TypBoolean, Variant::Bool(value));
    }
    case ttStrVal:
    case ttIntVal:
    case ttFloatVal:
      return ParseLiteral();
    case ttPROCEDURE:
    case ttFUNCTION: {
      const TTokenType keyword = Tok->CurrentToken()->Kind;
      Tok->DropToken();
      return ParseAnonymousRoutine(keyword, pos);
    }
    case ttLAMBDA:
      Tok->DropToken();
      return ParseLambda(pos, expected);
    case ttRECORD: {
      Tok->DropToken();
      Ref<TTypedExpr> record = ParseAnonymousRecord(pos);
      if (!Tok->NextIs(ttDOT)) return record;
      Ref<TProgramExpr> chained = ParseMemberChain(std::move(record), access, expected);
      if (!chained || !chained->Class().InheritsFrom(TTypedExpr::StaticClass())) Stop(pos, u"Expression expected");
      return Ref<TTypedExpr>(static_cast<TTypedExpr*>(chained.get()));
    }
    case ttINHERITED:
    case ttNEW:
    case ttNAME:
      break;
    default:
      // A name spelled like a keyword the rules do not reserve goes on as
      // a name; any other token cannot start an operand.
      if (!Tok->NextIsName()) Stop(pos, u"Expression expected");
      break;
  }
  Ref<TProgramExpr> named = ParseName(access, expected);
  if (!named || !named->Class().InheritsFrom(TTypedExpr::StaticClass()) || !named->ExprType()) {
    Error(pos, u"Expression expected");
    return NullConstant(expected);
  }
  return Ref<TTypedExpr>(static_cast<TTypedExpr*>(named.get()));
}

Ref<TTypedExpr> TzymCompiler::ParseLiteral() {
  TzymProgram& prog = *Program;
  if (!Tok->HasMore()) return nullptr;
  TTokenRecord* t = Tok->CurrentToken();
  Ref<TTypedExpr> node;
  // The shared nodes ('', -1, 0, 1, 2, 0.0) come back from the program's
  // constant list, which is seeded with them; the test is on the whole
  // value, so 4294967296 is never taken for 0.
  switch (t->Kind) {
    case ttStrVal: node = CreateConstant(prog, prog.TypString, Variant::Str(t->TokenText)); break;
    case ttIntVal: node = CreateConstant(prog, prog.TypInteger, Variant::Int(t->IntegerValue)); break;
    case ttFloatVal: node = CreateConstant(prog, prog.TypFloat, Variant::Float(t->FloatValue)); break;
    default: return nullptr;
  }
  Tok->DropToken();
  return node;
}

Ref<TTypedExpr> TzymCompiler::ParseNot(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> operand = ParseOperand(akRead, nullptr);
  Ref<TTypedExpr> node;
  if (operand->IsOfType(prog.TypBoolean)) {
    node = MakeRef<TNotBoolExpr>(prog, operand);
  } else if (operand->IsOfType(prog.TypInteger)) {
    node = MakeRef<TNotIntExpr>(prog, operand);
  } else if (operand->IsOfType(prog.TypVariant)) {
    node = MakeRef<TNotVariantExpr>(prog, operand);
  } else {
    Error(pos, u"Boolean or integer operand expected");
    node = MakeRef<TNotVariantExpr>(prog, operand);
  }
  NoteHeight(node, {operand.get()}, pos);
  return Fold(std::move(node), pos);
}

Ref<TTypedExpr> TzymCompiler::ParseNegation() {
  TzymProgram& prog = *Program;
  const TScriptPos pos = Tok->LastTestPos();
  Ref<TTypedExpr> operand = ParseOperand(akRead, nullptr);
  const TExprBase* child = operand.get();
  Ref<TTypedExpr> node;
  if (IsNumeric(*operand, prog)) {
    // A constant operand is folded whatever the folding switch says, so a
    // negative literal is a constant.
    node = AtCompileTime(pos, [&] { return NewNegation(prog, *CompileExecution, std::move(operand)); });
  } else {
    Error(pos, u"Numerical operand expected");
    node = MakeRef<TNegVariantExpr>(prog, std::move(operand));
  }
  if (!node->HasConstantValue()) NoteHeight(node, {child}, pos);
  return Fold(std::move(node), pos);
}

TTypeSymbol* TzymCompiler::AnyFuncType() {
  if (!anyFunc_) anyFunc_ = MakeRef<TAnyFuncSymbol>(UnicodeString(), rkFunction, int16_t(0));
  return anyFunc_.get();
}

Ref<TTypedExpr> TzymCompiler::ParseAt(TTypeSymbol* expected, const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  // Without an expectation any routine is wanted, so a routine name gives
  // its reference instead of a call. The any-routine type asked for
  // explicitly is "@@".
  if (expected && expected == anyFunc_.get()) Stop(pos, u"unexpected \"@\"");
  const bool anyFunction = expected == nullptr;
  if (anyFunction) expected = AnyFuncType();
  if (!anyFunction && !IsFunctionType(expected)) Error(pos, u"unexpected \"@\"");
  Ref<TTypedExpr> operand = ParseOperand(akRead, expected);
  if (IsFunctionType(operand->ExprType())) return operand;
  if (anyFunction || operand->HasConstantValue()) {
    Error(pos, u"unexpected \"@\"");
  } else {
    UnicodeString got = operand->ExprType() ? TypeNameText(operand->ExprType()) : UnicodeString(u"void");
    ErrorFmt(pos, u"Incompatible types: \"%s\" and \"%s\"", {TypeNameText(expected), got});
  }
  return MakeRef<TBogusConstExpr>(prog, prog.TypNil, Variant::Obj(nullptr));
}

Ref<TTypedExpr> TzymCompiler::ParseArrayLiteral(TTokenType closing, TTypeSymbol* expected) {
  TzymProgram& prog = *Program;
  const TScriptPos pos = Tok->LastTestPos();
  // Each literal has a type of its own, which grows with its elements; the
  // root table owns it.
  auto type = MakeRef<TStaticArraySymbol>(UnicodeString(), prog.TypNil, prog.TypInteger, 0, -1);
  MainProgram->BaseTable->KeepSymbol(type.get());
  auto node = MakeRef<TArrayConstantExpr>(pos, type.get());
  if (Tok->Accept(closing)) {
    type->SetSymType(prog.TypVariant);
  } else {
    do {
      node->AddElement(prog, ParseExpression(nullptr));
    } while (Tok->Accept(ttCOMMA));
    if (!Tok->Accept(closing)) Stop(CurPos(), closing == ttARIGHT ? u"\"]\" expected" : u"\")\" expected.");
  }
  if (expected && expected->WithoutAlias()->IsOfClass(TOpenArraySymbol::StaticClass()))
    type->SetSymType(prog.TypVariant);
  node->Settle(prog, nullptr, MainProgram->GlobalCellAllocator);
  Ref<TTypedExpr> result = node;
  if (SimplifyEnabled()) {
    Ref<TTypedExpr> folded = Fold(result, pos);
    if (IsExactly<TArrayConstantExpr>(*folded)) result = folded;
  }
  return result;
}

}  // namespace zym
