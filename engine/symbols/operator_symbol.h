// The operator symbol as the symbol tables see it: a token and the two
// operand types. The operator registry builds on it with the result type
// and what the operator calls or builds.
#pragma once

#include "zym/lexer/tokens.h"
#include "zym/symbols/symbol.h"

namespace zym {

class TFuncSymbol;
// The node types an operator builds belong to the execution layer; the
// factory types are declared again in exec/expr_base.h (the same aliases,
// so a mismatch does not compile).
class TzymProgram;
class TTypedExpr;
class TBinaryOpExpr;
class TNoResultPosExpr;
class TDataExpr;
struct TScriptPos;
using TBinaryFactory = Ref<TBinaryOpExpr> (*)(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
using TAssignFactory = Ref<TNoResultPosExpr> (*)(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                 Ref<TTypedExpr> value);

// SymType is the result type when a script declares the operator. A
// registry operator builds its node through BinaryNodeClass (or, for a
// compound assignment, AssignNodeClass); a script operator calls
// ImplRoutine.
class TOperatorSymbol : public TSymbol {
  ZYM_CLASS(TOperatorSymbol, TSymbol)
 public:
  // Named "operator " + the token's text.
  TOperatorSymbol(TTokenType token, TTypeSymbol* left, TTypeSymbol* right);

  TTokenType Token() const noexcept { return token_; }
  TTypeSymbol* LeftType() const noexcept { return left_; }
  TTypeSymbol* RightType() const noexcept { return right_; }

  TBinaryFactory BinaryNodeClass() const noexcept { return binaryNode_; }
  void SetBinaryNodeClass(TBinaryFactory f) noexcept { binaryNode_ = f; }
  TAssignFactory AssignNodeClass() const noexcept { return assignNode_; }
  void SetAssignNodeClass(TAssignFactory f) noexcept { assignNode_ = f; }
  // The routine a script-declared operator calls; owned by the script's
  // tables.
  TFuncSymbol* ImplRoutine() const noexcept { return implRoutine_; }
  void SetImplRoutine(TFuncSymbol* routine) noexcept { implRoutine_ = routine; }

  // "operator + (Integer, Integer) : Integer uses AddInts".
  UnicodeString DisplayText() const override;

 private:
  TTokenType token_;
  TTypeSymbol* left_;
  TTypeSymbol* right_;
  TBinaryFactory binaryNode_ = nullptr;
  TAssignFactory assignNode_ = nullptr;
  TFuncSymbol* implRoutine_ = nullptr;
};

}  // namespace zym
