// The statement reader: statement lists and blocks, assignments and
// compound assignments, if, case, the loops, try, raise and the jumps, with
// the checks on loop context, unreachable code, endless loops and writes to
// loop variables.
#include "zym/compiler/compiler.h"
#include "zym/exec/call_exprs.h"
#include "zym/compiler/placeholder_exprs.h"
#include "zym/exec/assign_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/var_op_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// Makes a block's table the program's current scope while it is read.
class TScopeGuard {
 public:
  // Entering in the constructor and leaving in the destructor keeps the two calls paired when a
  // stop error unwinds through the reader, so the program can't be left pointing at the table of
  // an abandoned block.
  TScopeGuard(TzymProgram& prog, TSymbolTable* table) : prog_(prog) { prog_.EnterSubTable(table); }
  ~TScopeGuard() { prog_.LeaveSubTable(); }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;

 private:
  TzymProgram& prog_;
};

// Restores a flag when a reader ends, also on a stop error.
class TFlagGuard {
 public:
  // The saved value is taken in the initializer list, before the body overwrites the flag. Guards
  // on the same flag can therefore nest, each putting back what it found.
  TFlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlagGuard() { flag_ = saved_; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// The class test comes first because the static_cast is valid only for a TNoResultExpr or a
// descendant.
bool IsFlowJump(const TProgramExpr& stmt) {
  return stmt.Class().InheritsFrom(TNoResultExpr::StaticClass()) && static_cast<const TNoResultExpr&>(stmt).IsFlowJump();
}

// A null node gives false, so callers can pass the pointer of a reference that may be empty.
bool IsDataNode(const TProgramExpr* node) { return node && node->Class().InheritsFrom(TDataExpr::StaticClass()); }

// Aliases are looked through, so a type declared as another name for a class counts as a class
// here.
bool IsClassType(TTypeSymbol* t) { return t && t->WithoutAlias()->IsOfClass(TClassSymbol::StaticClass()); }

// ParseNameStatement looks for one of these after it has read the left side. BuildAssignment
// treats ttASSIGN on its own and looks up the other four as operators.
const TTokenTypes kAssignTokens{ttASSIGN, ttPLUS_ASSIGN, ttMINUS_ASSIGN, ttTIMES_ASSIGN, ttDIVIDE_ASSIGN};

}  // namespace

// ---------------------------------------------------------------- lists and blocks

Ref<TProgramExpr> TzymCompiler::ParseStatementList(const TTokenTypes& terminators, TTokenType& terminator) {
  TNesting nesting(*this);
  TzymSourceContext* region = ContextMap ? BeginRegion(RegionStart(), nullptr, ttBEGIN) : nullptr;
  const TScriptPos pos = CurPos();
  // The new table hangs under the table that is current now, so the block must be made before the
  // scope guard below switches tables.
  auto block = MakeRef<TBlockExpr>(pos, Program->CurrentTable, CurrentAllocator());
  {
    TForgetOnStop forget(Dict, block->Table());
    TScopeGuard scope(*Program, block->Table());
    // Once a direct statement of this list is a jump, everything after it up to the terminator is
    // unreachable. One warning is given per list: with "exit; a; b" it is placed at a, and b adds
    // none.
    bool jumped = false;
    bool warned = false;
    for (;;) {
      if (!Tok->HasMore()) Stop(CurPos(), u"End of block expected");
      // The terminator is consumed and handed back, which is how ParseTry learns whether EXCEPT or
      // FINALLY ended its list. It is tested before the unreachable warning, so a jump as last
      // statement gives no warning.
      if (TTokenType t = Tok->AcceptIn(terminators)) {
        terminator = t;
        break;
      }
      if (jumped && !warned) {
        Warning(CurPos(), u"Unreachable code");
        warned = true;
      }
      Ref<TProgramExpr> stmt;
      // Declarations are allowed between statements. A variable declaration may yield a statement
      // to run; the other three yield none, and stmt stays empty.
      if (Tok->Accept(ttVAR)) {
        stmt = ParseVarDecl();
      } else if (Tok->Accept(ttCONST)) {
        ParseConstDecl();
      } else if (Tok->Accept(ttRESOURCESTRING)) {
        ParseResourceStringDecl();
      } else if (Tok->Accept(ttOPERATOR)) {
        ParseOperatorDecl();
      } else {
        stmt = ParseBlockOrStatement();
      }
      if (stmt) {
        // The jump test has to precede the move, which leaves stmt empty.
        if (IsFlowJump(*stmt)) jumped = true;
        block->AddStatement(std::move(stmt));
      }
      // The last statement before a terminator needs no ";".
      if (!Tok->Accept(ttSEMI) && !Tok->NextIn(terminators)) Stop(CurPos(), u"\";\" expected.");
    }
  }
  // The region ends at the closing token.
  EndRegion(region, Tok->LastTestPos(), ttBEGIN);
  // Hints are given while block still owns its table; the fold below takes the block over.
  if (Dict) [[unlikely]]
    HintUnusedVariables(block->Table());
  // Folding may return something other than a block, so the class is tested before the region is
  // given a table, and the table is taken from the folded node because block has been moved from.
  Ref<TProgramExpr> folded = FoldStatement(std::move(block), pos);
  if (region && folded->Class().InheritsFrom(TBlockExpr::StaticClass()))
    region->SetLocalTable(static_cast<TBlockExpr&>(*folded).Table());
  return folded;
}

// BEGIN starts a nested list that runs through its END. The terminator is ignored because END is
// the only one possible. Without BEGIN exactly one statement is read, and running out of tokens is
// an error here, whereas ParseStatement would return an empty statement.
Ref<TProgramExpr> TzymCompiler::ParseBlockOrStatement() {
  TTokenType end;
  if (Tok->Accept(ttBEGIN)) return ParseStatementList({ttEND}, end);
  if (!Tok->HasMore()) Stop(CurPos(), u"End of block expected");
  return ParseStatement();
}

// ---------------------------------------------------------------- statements

Ref<TProgramExpr> TzymCompiler::ParseStatement() {
  TNesting nesting(*this);
  const TScriptPos pos = CurPos();
  if (!Tok->HasMore()) return MakeRef<TNullExpr>(pos);
  // Keywords with their own reader are dropped first, and pos keeps the place where the statement
  // began. INHERITED, NEW and "(" stay current because ParseNameStatement has to see them. A token
  // that can't start a statement is not consumed: the result is an empty statement, and the caller
  // then finds the token where it expects a ";" or a terminator.
  switch (Tok->CurrentToken()->Kind) {
    case ttTRY: Tok->DropToken(); return ParseTry(pos);
    case ttRAISE: Tok->DropToken(); return ParseRaise(pos);
    case ttBREAK:
    case ttCONTINUE: {
      // The kind must be read before DropToken moves on to the next token.
      const bool isBreak = Tok->CurrentToken()->Kind == ttBREAK;
      Tok->DropToken();
      // These are plain errors, so reading goes on with a normal node. The top of finallies_ is
      // true directly inside a finally part and false inside a loop nested in it, where a break
      // stays within that part.
      if (loops_.empty())
        Error(pos, isBreak ? u"\"Break\" outside of loop" : u"\"Continue\" outside of loop");
      else if (!finallies_.empty() && finallies_.back())
        Error(pos, u"Direct \"Break\" or \"Continue\" not allowed in \"Finally\" block");
      // Continue returns before MarkLoopExit because it doesn't leave the loop: one that holds
      // only a continue still counts as endless.
      if (!isBreak) return MakeRef<TContinueExpr>(pos);
      MarkLoopExit(leBreak);
      return MakeRef<TBreakExpr>(pos);
    }
    case ttEXIT: {
      Tok->DropToken();
      // Unlike break, exit is refused at any depth inside a finally part, even within a loop
      // there, so the test is on the stack being non-empty and not on its top.
      if (!finallies_.empty()) Error(pos, u"\"Exit\" not allowed in \"Finally\" block");
      Ref<TProgramExpr> exit = ParseExit(pos);
      MarkLoopExit(leExit);
      return exit;
    }
    case ttIF: Tok->DropToken(); return ParseIf(pos);
    case ttWHILE: Tok->DropToken(); return ParseWhile(pos);
    case ttREPEAT: Tok->DropToken(); return ParseRepeat(pos);
    case ttFOR: Tok->DropToken(); return ParseFor(pos);
    case ttCASE: Tok->DropToken(); return ParseCase(pos);
    case ttINHERITED:
    case ttNEW:
    case ttBLEFT: return ParseNameStatement(pos);
    default:
      if (Tok->NextIsName()) return ParseNameStatement(pos);
      return MakeRef<TNullExpr>(pos);
  }
}

// Reads a statement that starts with a name, "(", INHERITED or NEW. The left side is read first,
// for writing, and the token after it decides: an assignment token makes it a target, otherwise it
// must be a call or a constant without effect.
Ref<TProgramExpr> TzymCompiler::ParseNameStatement(const TScriptPos& pos) {
  // Counted before anything is read, so the "no effect" hints below are given only when this
  // statement has produced no other message.
  const int32_t messages = Msgs->Count();
  Ref<TProgramExpr> node;
  if (Tok->Accept(ttBLEFT)) {
    Ref<TTypedExpr> inner = ParseExpression(nullptr);
    Require(ttBRIGHT, u"\")\" expected.");
    node = ParseMemberChain(std::move(inner), akWrite, nullptr);
  } else {
    node = ParseName(akWrite, nullptr);
  }
  // Name readers can also return a finished statement, which has no value type and must be neither
  // assigned to nor wrapped.
  const bool typed = node && node->Class().InheritsFrom(TTypedExpr::StaticClass());
  // A shift operator after the name continues the expression, so "a << b << c" can stand as a
  // statement with the name already read as its first operand.
  if (typed && Tok->NextIn({ttLESSLESS, ttGTRGTR}))
    node = ParseAdditive(nullptr, Ref<TTypedExpr>(static_cast<TTypedExpr*>(node.get())));

  if (TTokenType token = Tok->NextIn(kAssignTokens)) {
    const TScriptPos assignPos = CurPos();
    Tok->DropToken();
    // The right side is still read and thrown away, so that reading resumes after the whole
    // assignment and not in the middle of it. The null result means there is no statement to add.
    if (!IsDataNode(node.get())) {
      Error(pos, u"Can't assign a value to the left-side argument!");
      node.reset();
      ParseExpression(nullptr);
      return nullptr;
    }
    Ref<TDataExpr> target(static_cast<TDataExpr*>(node.get()));
    // An unwritable target is reported, but the assignment is still built so that its right side
    // gets checked too.
    if (!target->CanWrite()) Error(pos, u"Can't assign a value to the left-side argument!");
    if (target->Class().InheritsFrom(TVarExpr::StaticClass())) CheckLoopVariable(target.get(), pos);
    return ParseAssignment(token, assignPos, std::move(target));
  }

  if (!node) Stop(pos, u"Invalid Instruction - function or assignment expected");
  if (!typed) return node;  // a statement already (a string element store)
  // A routine value standing alone is called without arguments.
  if (IsDataNode(node.get()) && node->ExprType() &&
      node->ExprType()->WithoutAlias()->IsOfClass(TFuncSymbol::StaticClass()))
    node = CallRoutineValue(Ref<TTypedExpr>(static_cast<TTypedExpr*>(node.get())), pos, nullptr);
  // A call standing alone is wrapped so that it serves as a statement, whatever value it returns.
  if (node->Class().InheritsFrom(TFuncExprBase::StaticClass())) {
    if (node->HasConstantValue() && Msgs->Count() == messages) Hint(pos, u"Constant Instruction - has no effect");
    return MakeRef<TNoResultWrapperExpr>(std::move(node));
  }
  if (node->HasConstantValue() && IsDataNode(node.get()) &&
      node->Class().InheritsFrom(TConstExpr::StaticClass())) {
    if (Msgs->Count() == messages) Hint(pos, u"Constant Instruction - has no effect");
    return MakeRef<TNullExpr>(pos);
  }
  // Whatever is left, such as a plain variable with nothing after it, can't be a statement. Stop
  // doesn't return, so no value is needed here.
  Stop(pos, u"Invalid Instruction - function or assignment expected");
}

// ---------------------------------------------------------------- assignments

Ref<TProgramExpr> TzymCompiler::ParseAssignment(TTokenType token, const TScriptPos& pos, Ref<TDataExpr> target) {
  // The target's type goes along as the expected type, so the right side is read with the target
  // in view.
  Ref<TTypedExpr> value = ParseExpression(target->ExprType());
  return BuildAssignment(pos, token, std::move(target), std::move(value));
}

// Builds the node from two finished sides. A plain assignment either copies a block of data or
// converts a single value; a compound one uses the node class of the matching operator, or a class
// operator. After ordinary errors it still returns a node, so callers can carry on.
Ref<TProgramExpr> TzymCompiler::BuildAssignment(const TScriptPos& pos, TTokenType token, Ref<TDataExpr> target,
                                               Ref<TTypedExpr> value) {
  TzymProgram& prog = *Program;
  if (!value || !value->ExprType()) {
    Error(pos, u"Assignment's right-side-argument has no return type!");
    return MakeRef<TNullExpr>(pos);
  }
  TTypeSymbol* targetType = target->ExprType();
  // Either side stands in for something already reported.
  if (!targetType || IsExactly<TBogusConstExpr>(*value)) return MakeRef<TNullExpr>(pos);
  Ref<TProgramExpr> node;
  if (token == ttASSIGN) {
    TTypeSymbol* base = targetType->WithoutAlias();
    TTypeSymbol* valueType = value->ExprType()->WithoutAlias();
    // Dynamic array targets are kept out of the block copy and take the converting path below,
    // even when the value is a static array.
    const bool dynamicTarget = base->IsOfClass(TDynamicArraySymbol::StaticClass());
    // A data value counts as a block when its size is above 1 or it is a static array. The second
    // test matters for an array of size 1, which the size alone would let through as a single
    // value.
    const bool blockValue =
        IsDataNode(value.get()) && (valueType->Size() > 1 || valueType->IsOfClass(TArraySymbol::StaticClass()));
    if (!dynamicTarget && blockValue) {
      // An array constant is settled against the target's element type before the compatibility
      // check, which needs its final type. The element type is null when the target is no static
      // array.
      if (IsExactly<TArrayConstantExpr>(*value)) {
        auto& array = static_cast<TArrayConstantExpr&>(*value);
        TTypeSymbol* element = base->IsOfClass(TArraySymbol::StaticClass())
                                   ? static_cast<TArraySymbol*>(base)->ElementType()
                                   : nullptr;
        array.Settle(prog, element, MainProgram->GlobalCellAllocator);
      }
      // The mismatch is reported without stopping, and the node is built anyway.
      if (!targetType->CompatibleWith(value->ExprType()))
        ErrorFmt(pos, u"Incompatible types: Cannot assign \"%s\" to \"%s\"",
                 {TypeNameText(value->ExprType()), TypeNameText(targetType)});
      if (IsExactly<TArrayConstantExpr>(*value))
        node = MakeRef<TAssignArrayConstantExpr>(prog, pos, std::move(target), std::move(value));
      else
        node = MakeRef<TAssignDataExpr>(prog, pos, std::move(target), std::move(value));
    } else {
      // Single values and dynamic array targets are brought to the target's type here, before the
      // node is created.
      value = ConvertForAssign(pos, targetType, std::move(value), true);
      node = TAssignExpr::Create(prog, pos, std::move(target), std::move(value));
    }
  } else {
    // Compound assignments on class targets go through class operators.
    TOperatorSymbol* op = ClassOfType(targetType) ? nullptr : FindOperator(token, targetType, value->ExprType());
    // Class targets return from here without reaching the fold below. Target and value are passed
    // without a move, and the call is wrapped because it stands as a statement.
    if (ClassOfType(targetType)) {
      Ref<TProgramExpr> call = BuildClassOperatorCall(token, pos, target, value);
      if (!call) Stop(pos, u"Incompatible operands");
      return MakeRef<TNoResultWrapperExpr>(std::move(call));
    }
    // An operator may exist without a compound form, so both the symbol and its node class are
    // tested. On failure a plain assignment stands in after the error.
    if (op && op->AssignNodeClass()) {
      node = op->AssignNodeClass()(prog, pos, std::move(target), std::move(value));
    } else {
      Error(pos, u"Incompatible operands");
      node = TAssignExpr::Create(prog, pos, std::move(target), std::move(value));
    }
  }
  // Folding also picks the in-place forms (x := x + n on an Integer
  // variable, s := s + t on a String variable): TAssignExpr::Simplify.
  return FoldStatement(std::move(node), pos);
}

// ---------------------------------------------------------------- loop bookkeeping

void TzymCompiler::EnterLoop(TProgramExpr* loop) {
  // loops_ and loopExits_ grow and shrink together, so one index means the same loop in both. The
  // pointer is not owning: the reader must keep the node alive until LeaveLoop. Call this before
  // reading the body, whose jumps look at these stacks.
  loops_.push_back(loop);
  loopExits_.push_back(leNotExitable);
  // A break inside this loop leaves the loop, not the finally part.
  if (!finallies_.empty()) finallies_.push_back(false);
}

void TzymCompiler::LeaveLoop() {
  // The verdict has to wait until the body has been read, since any break or exit in it may still
  // mark the loop. It is read before the stacks are popped.
  if (loopExits_.back() == leNotExitable) Warning(loops_.back()->Position(), u"Infinite loop");
  // Takes off the false that EnterLoop pushed. A true on top belongs to ParseFinallyPart, which
  // pops its own entry.
  if (!finallies_.empty() && !finallies_.back()) finallies_.pop_back();
  loops_.pop_back();
  loopExits_.pop_back();
}

// A break gives a way out of the innermost loop only, while an exit leaves every enclosing loop.
// With no loop open there is nothing to mark, as for an exit at routine level or a misplaced
// break.
void TzymCompiler::MarkLoopExit(TLoopExitable kind) {
  if (loopExits_.empty()) return;
  if (kind == leBreak) {
    if (loopExits_.back() == leNotExitable) loopExits_.back() = leBreak;
    return;
  }
  // Walks outwards and stops at the first loop already marked leExit, because the exit that marked
  // it marked all loops around it as well. Two loops at {leNotExitable, leBreak} become {leExit,
  // leExit}.
  for (size_t i = loopExits_.size(); i-- > 0;) {
    if (loopExits_[i] == leExit) break;
    loopExits_[i] = leExit;
  }
}

void TzymCompiler::CheckLoopVariable(TDataExpr* variable, const TScriptPos& pos) {
  // Searches from the innermost loop outwards, skipping loops that are no FOR loop, and warns once
  // at most. The same node or a different node naming the same variable both count as a hit.
  for (size_t i = loops_.size(); i-- > 0;) {
    if (!loops_[i]->Class().InheritsFrom(TForExpr::StaticClass())) continue;
    TDataExpr* control = static_cast<TForExpr*>(loops_[i])->VarExpr.get();
    if (control == variable || (control && static_cast<TVarExpr*>(control)->SameVariable(*variable))) {
      Warning(pos, u"Assignment to FOR-Loop variable");
      return;
    }
  }
}

// ---------------------------------------------------------------- if and case

Ref<TProgramExpr> TzymCompiler::ParseIf(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> cond = ParseExpression(nullptr);
  // A Variant is accepted because its value is known only at run time. Other types are reported
  // and reading goes on.
  if (!cond->IsOfType(prog.TypBoolean) && !cond->IsOfType(prog.TypVariant)) Error(pos, u"Boolean expected");
  Require(ttTHEN, u"Then expected");
  Ref<TProgramExpr> node;
  if (Tok->Accept(ttELSE)) {
    // if c then else s: s runs when c is false.
    Ref<TTypedExpr> negated = MakeRef<TNotBoolExpr>(prog, std::move(cond));
    node = MakeRef<TIfThenExpr>(pos, std::move(negated), ParseBlockOrStatement());
  } else {
    Ref<TProgramExpr> thenPart = ParseBlockOrStatement();
    // A nested if has already taken its own ELSE by now, so in "if a then if b then x else y" the
    // else belongs to b.
    if (Tok->Accept(ttELSE))
      node = MakeRef<TIfThenElseExpr>(pos, std::move(cond), std::move(thenPart), ParseBlockOrStatement());
    else
      node = MakeRef<TIfThenExpr>(pos, std::move(cond), std::move(thenPart));
  }
  return FoldStatement(std::move(node), pos);
}

Ref<TProgramExpr> TzymCompiler::ParseCase(const TScriptPos& pos) {
  Ref<TTypedExpr> value = ParseExpression(nullptr);
  if (!value->ExprType()) Error(pos, u"Expression expected");
  Require(ttOF, u"OF expected");
  // The node takes the value before any label is read, because ParseCaseConditions reads the
  // labels against it.
  auto node = MakeRef<TCaseExpr>(pos, std::move(value));
  for (;;) {
    if (Tok->Accept(ttEND)) break;
    // The ELSE part is a statement list that consumes the closing END itself, so the loop must not
    // look for another one.
    if (Tok->Accept(ttELSE)) {
      TTokenType end;
      node->ElseExpr = ParseStatementList({ttEND}, end);
      break;
    }
    // Remembers where this group's labels begin. If "1, 2: a; 3: b" adds one condition per label,
    // first is 0 for the first group and 2 for the second, so a goes to conditions 0 and 1 and b
    // to condition 2.
    const int32_t first = node->CaseConditions.Count();
    ParseCaseConditions(node->CaseConditions, node->ValueExpr.get());
    Require(ttCOLON, u"Colon \":\" expected");
    Ref<TProgramExpr> stmt = ParseBlockOrStatement();
    // The first label of the group owns the statement.
    for (int32_t i = first; i < node->CaseConditions.Count(); ++i)
      node->CaseConditions[i]->SetStatement(stmt, i == first);
    // The last group needs no ";" before ELSE or END.
    if (!Tok->NextIn({ttELSE, ttEND})) ExpectSemicolon();
  }
  return node;
}

// ---------------------------------------------------------------- while and repeat

Ref<TProgramExpr> TzymCompiler::ParseWhile(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  // The node is made empty because EnterLoop needs it before the condition and body exist.
  auto node = MakeRef<TWhileExpr>(pos, nullptr, nullptr);
  EnterLoop(node.get());
  node->CondExpr = ParseExpression(nullptr);
  TTypedExpr& cond = *node->CondExpr;
  if (!cond.IsOfType(prog.TypBoolean) && !cond.IsOfType(prog.TypVariant)) Error(pos, u"Boolean expected");
  Require(ttDO, u"DO expected");
  // The condition is evaluated now only if it is a constant Boolean and no error has been found so
  // far; the order of the tests guards the call. Anything not proven true counts as a way out, so
  // "while true do" with neither break nor exit draws the endless loop warning.
  const bool alwaysTrue = cond.HasConstantValue() && cond.IsOfType(prog.TypBoolean) && !Msgs->ErrorsFound() &&
                          AtCompileTime(pos, [&] { return cond.EvaluateBoolean(*CompileExecution); });
  if (!alwaysTrue) MarkLoopExit(leBreak);
  node->LoopExpr = ParseBlockOrStatement();
  // The loop must be left before the fold, which takes over the node that loops_ still points to.
  LeaveLoop();
  return FoldStatement(std::move(node), pos);
}

Ref<TProgramExpr> TzymCompiler::ParseRepeat(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  auto node = MakeRef<TRepeatExpr>(pos, nullptr, nullptr);
  EnterLoop(node.get());
  TTokenType until;
  node->LoopExpr = ParseStatementList({ttUNTIL}, until);
  // From here on the node's position is that of UNTIL, and errors in the condition are reported
  // there.
  node->Pos = Tok->LastTestPos();
  node->CondExpr = ParseExpression(nullptr);
  TTypedExpr& cond = *node->CondExpr;
  if (cond.IsOfType(prog.TypBoolean) || cond.IsOfType(prog.TypVariant)) {
    // The mirror of the while test: the loop runs until the condition holds, so a constant false
    // is the endless case.
    const bool alwaysFalse = cond.HasConstantValue() && cond.IsOfType(prog.TypBoolean) && !Msgs->ErrorsFound() &&
                             !AtCompileTime(node->Pos, [&] { return cond.EvaluateBoolean(*CompileExecution); });
    if (!alwaysFalse) MarkLoopExit(leBreak);
  } else {
    Error(node->Pos, u"Boolean expected");
  }
  LeaveLoop();
  // Copied first, because node is given away in the call that also needs the position.
  const TScriptPos at = node->Pos;
  return FoldStatement(std::move(node), at);
}

// ---------------------------------------------------------------- for

Ref<TProgramExpr> TzymCompiler::ParseFor(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  const TScriptPos varPos = CurPos();
  Ref<TProgramExpr> named = ParseName(akWrite, nullptr);
  // Without a variable there is nothing to build the loop on, so this stops instead of reporting
  // and going on.
  if (!named || !named->Class().InheritsFrom(TVarExpr::StaticClass())) Stop(varPos, u"Variable expected");
  Ref<TDataExpr> var(static_cast<TDataExpr*>(named.get()));
  // Checked before this loop is entered, so the warning is about an enclosing FOR loop that
  // already uses the same variable.
  CheckLoopVariable(var.get(), varPos);
  if (Tok->Accept(ttIN)) return ParseForIn(pos, std::move(var));
  Require(ttASSIGN, u"\":=\" expected");
  if (!var->IsOfType(prog.TypInteger)) Stop(varPos, u"Integer expected");
  // The exact class is required: a descendant of TIntVarExpr, or another kind of integer variable,
  // is refused.
  if (!IsExactly<TIntVarExpr>(*var)) Stop(varPos, u"For loop control variable must be simple local variable");

  const TScriptPos fromPos = CurPos();
  Ref<TTypedExpr> from = ParseExpression(prog.TypInteger);
  if (!from->IsOfType(prog.TypInteger)) Stop(fromPos, u"Integer expected");
  // If neither TO nor DOWNTO follows, the error is reported and the loop is read on as an upward
  // one.
  bool upward = true;
  if (Tok->Accept(ttDOWNTO))
    upward = false;
  else if (!Tok->Accept(ttTO))
    Error(CurPos(), u"TO or DOWNTO expected");
  const TScriptPos toPos = CurPos();
  Ref<TTypedExpr> to = ParseExpression(prog.TypInteger);
  if (!to->IsOfType(prog.TypInteger)) Error(toPos, u"Integer expected");

  // "step" is no reserved word: a name spelled so, in any case.
  Ref<TTypedExpr> step;
  if (Tok->NextIsName() && SameTextFast(Tok->CurrentToken()->TokenText.view(), u"step")) {
    Tok->DropToken();
    const TScriptPos stepPos = CurPos();
    step = ParseExpression(prog.TypInteger);
    if (!step->IsOfType(prog.TypInteger)) {
      Error(stepPos, u"Integer expected");
    } else if (step->HasConstantValue()) {
      // A constant step is checked here. The direction comes from TO or DOWNTO, so the step must
      // be positive in both cases: 0 and -1 are both reported. A step that isn't constant has no
      // check at this point.
      const int64_t value = AtCompileTime(stepPos, [&] { return step->EvaluateInteger(*CompileExecution); });
      if (value <= 0) ErrorFmt(stepPos, TForStepExpr::kStepNotPositive, {value});
    }
  }

  Ref<TForExpr> node;
  // Four node classes cover the two directions with and without a step. var is passed without a
  // move, unlike the bounds.
  if (step) {
    if (upward)
      node = MakeRef<TForUpwardStepExpr>(pos, var, std::move(from), std::move(to), std::move(step), nullptr);
    else
      node = MakeRef<TForDownwardStepExpr>(pos, var, std::move(from), std::move(to), std::move(step), nullptr);
  } else if (upward) {
    node = MakeRef<TForUpwardExpr>(pos, var, std::move(from), std::move(to), nullptr);
  } else {
    node = MakeRef<TForDownwardExpr>(pos, var, std::move(from), std::move(to), nullptr);
  }
  // Entered only after the header has been read, but before the body, so that assignments to the
  // control variable in the body are noticed.
  EnterLoop(node.get());
  MarkLoopExit(leBreak);  // a counting loop always ends
  Require(ttDO, u"DO expected");
  node->DoExpr = ParseBlockOrStatement();
  LeaveLoop();
  return node;
}

// ---------------------------------------------------------------- try, raise, exit

Ref<TProgramExpr> TzymCompiler::ParseTry(const TScriptPos& pos) {
  (void)pos;
  // The protected part of a try inside a handler is not itself a handler, so a bare raise there
  // must not count as a re-raise. The old value returns when this try statement ends.
  TFlagGuard handler(inHandler_, false);
  TTokenType end;
  Ref<TProgramExpr> tryPart = ParseStatementList({ttEXCEPT, ttFINALLY}, end);
  if (end == ttEXCEPT) {
    Ref<TProgramExpr> except;
    {
      // The flag is true for the except part alone. This inner guard ends before a following
      // finally part is read, which sees false again.
      TFlagGuard inExcept(inHandler_, true);
      except = ParseExceptPart(std::move(tryPart), end);
    }
    // try ... except ... finally ... end is one statement.
    if (end == ttFINALLY) return ParseFinallyPart(std::move(except));
    return except;
  }
  return ParseFinallyPart(std::move(tryPart));
}

Ref<TProgramExpr> TzymCompiler::ParseExceptPart(Ref<TProgramExpr> tryPart, TTokenType& terminator) {
  // The position is taken before tryPart is moved into the node.
  const TScriptPos at = tryPart->Position();
  auto node = MakeRef<TExceptExpr>(at, std::move(tryPart), nullptr);
  // Without ON, the whole except part is one list of statements that handles every exception.
  if (!Tok->NextIs(ttON)) {
    node->HandlerExpr = ParseStatementList({ttFINALLY, ttEND}, terminator);
    return node;
  }
  while (Tok->Accept(ttON)) {
    const TScriptPos namePos = CurPos();
    if (!Tok->NextIsName()) Stop(namePos, u"Name expected");
    // The name is copied because the token is dropped before the symbol can be made; the type has
    // to be read first.
    UnicodeString name = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
    Require(ttCOLON, u"Colon \":\" expected");
    const TScriptPos typePos = CurPos();
    TTypeSymbol* type = ParseType();
    if (!IsClassType(type)) Error(typePos, u"Class reference expected");
    Require(ttDO, u"DO expected");
    const TScriptPos doPos = CurPos();
    // The variable is seen by the handler statement only.
    auto var = MakeRef<TDataSymbol>(name, type);
    NoteSymbol(var.get(), namePos, {ukDeclaration});
    TSymbolTable* table = Program->CurrentTable;
    table->AddSymbol(var.get());
    Ref<TProgramExpr> handler;
    // The symbol sits in the enclosing table, not in one of its own, so it has to be taken out on
    // a stop error as well. Otherwise the name would stay visible after the handler.
    try {
      handler = ParseBlockOrStatement();
    } catch (...) {
      table->RemoveSymbol(var.get());
      throw;
    }
    // Removed before the next ON is read, so several handlers can use the same variable name. It
    // also has to come before var is moved into the node.
    table->RemoveSymbol(var.get());
    node->AddDoExpr(MakeRef<TExceptDoExpr>(doPos, std::move(var), std::move(handler)));
    if (!Tok->NextIn({ttEND, ttELSE})) ExpectSemicolon();
  }
  if (Tok->Accept(ttELSE)) {
    node->ElseExpr = ParseStatementList({ttFINALLY, ttEND}, terminator);
  } else {
    // With no ELSE list to consume it, the closing token is taken here. The caller needs it to
    // tell a following finally part from the end of the statement.
    terminator = Tok->AcceptIn({ttFINALLY, ttEND});
    if (terminator == ttNone) Stop(CurPos(), u"END expected");
  }
  return node;
}

Ref<TProgramExpr> TzymCompiler::ParseFinallyPart(Ref<TProgramExpr> tryPart) {
  const TScriptPos at = tryPart->Position();
  auto node = MakeRef<TFinallyExpr>(at, std::move(tryPart), nullptr);
  // True marks code that stands directly in a finally part. Loops inside it push false on top
  // through EnterLoop. The entry is popped on both ways out, so a stop error can't leave later
  // code looking as if it were inside a finally part.
  finallies_.push_back(true);
  TTokenType end;
  try {
    node->HandlerExpr = ParseStatementList({ttEND}, end);
  } catch (...) {
    finallies_.pop_back();
    throw;
  }
  finallies_.pop_back();
  return node;
}

Ref<TProgramExpr> TzymCompiler::ParseRaise(const TScriptPos& pos) {
  // A bare raise passes on the exception being handled, so it is accepted only inside an except
  // part and directly before ";" or END. Elsewhere an expression must follow.
  if (inHandler_ && Tok->NextIn({ttSEMI, ttEND})) return MakeRef<TReraiseExpr>(pos);
  const TScriptPos exprPos = CurPos();
  Ref<TTypedExpr> obj = ParseExpression(nullptr);
  TTypeSymbol* type = obj->ExprType() ? obj->ExprType()->WithoutAlias() : nullptr;
  auto* exception = Program->TypException && Program->TypException->IsOfClass(TClassSymbol::StaticClass())
                        ? static_cast<TClassSymbol*>(Program->TypException)
                        : nullptr;
  // The thrown type must be the program's exception class or descend from it; a negative distance
  // means it is unrelated. If the program has no such class, every raise with an expression is
  // reported.
  const bool isException = IsClassType(type) && exception &&
                           exception->AncestorDistance(static_cast<TClassSymbol*>(type)) >= 0;
  if (!isException) Error(exprPos, u"Exception object expected");
  return MakeRef<TRaiseExpr>(pos, std::move(obj));
}

Ref<TProgramExpr> TzymCompiler::ParseExit(const TScriptPos& pos) {
  // These tokens can follow a complete statement, so exit stands without a value before them.
  if (!Tok->HasMore() || Tok->NextIn({ttSEMI, ttEND, ttELSE, ttUNTIL})) return MakeRef<TExitExpr>(pos);
  TDataSymbol* result = nullptr;
  // Only a procedure can have a result. In any other program, or in a routine without one, result
  // stays null and a value after exit stops with an error.
  if (Program->Class().InheritsFrom(TzymProcedure::StaticClass())) {
    TFuncSymbol* routine = static_cast<TzymProcedure*>(Program)->Routine();
    if (routine) result = routine->Result();
  }
  if (!result) Stop(CurPos(), u"No result required");
  // Exit with a value sets the result without naming it.
  NoteSymbol(result, pos, {ukReference, ukWrite, ukImplicit});
  const bool parenthesised = Tok->Accept(ttBLEFT);
  // The value goes through the ordinary assignment path, with the result variable as target, so it
  // gets the same type checks and conversions as an explicit assignment.
  Ref<TProgramExpr> assign = ParseAssignment(ttASSIGN, pos, VarNode(result));
  if (parenthesised) Require(ttBRIGHT, u"\")\" expected.");
  return MakeRef<TExitValueExpr>(pos, std::move(assign));
}

}  // namespace zym
