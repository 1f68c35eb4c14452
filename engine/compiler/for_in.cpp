// The for-in loops: over the characters of a string, the elements of an
// array (static, dynamic or open) and the values of an enumeration type.
// Every form but the string one is a counting loop over a hidden index (or
// the control variable itself) and reuses the counting loop's node.
#include "zym/compiler/compiler.h"
#include "zym/exec/assign_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/intrinsic_exprs.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

bool IsVariableOrConstant(const TTypedExpr& node) {
  return node.Class().InheritsFrom(TVarExpr::StaticClass()) || node.HasConstantValue();
}

}  // namespace

Ref<TProgramExpr> TzymCompiler::ParseForIn(const TScriptPos& pos, Ref<TDataExpr> var) {
  TzymProgram& prog = *Program;
  const TScriptPos inPos = CurPos();
  // A bare type name is allowed here: "for e in TEnum".
  Ref<TTypedExpr> in = ParseExpression(AnyType());

  if (in->IsOfType(prog.TypString)) {
    Ref<TForInStrExpr> node;
    if (var->IsOfType(prog.TypInteger)) {
      node = MakeRef<TForCharCodeInStrExpr>(pos, var, std::move(in), nullptr);
    } else {
      if (!var->IsOfType(prog.TypString) && !var->IsOfType(prog.TypVariant)) Error(inPos, u"Incompatible operands");
      node = MakeRef<TForCharInStrExpr>(pos, var, std::move(in), nullptr);
    }
    EnterLoop(node.get());
    MarkLoopExit(leBreak);
    Require(ttDO, u"DO expected");
    node->DoExpr = ParseBlockOrStatement();
    LeaveLoop();
    return node;
  }

  TTypeSymbol* type = in->ExprType() ? in->ExprType()->WithoutAlias() : nullptr;

  if (IsExactly<TTypeReferenceExpr>(*in)) {
    // The values of an enumeration, every integer from its lowest to its
    // highest value included, counted in the control variable itself.
    int64_t low = 0, high = -1;
    if (type && IsExactly<TEnumerationSymbol>(*type)) {
      auto* enumeration = static_cast<TEnumerationSymbol*>(type);
      if (!var->IsOfType(enumeration)) Error(inPos, u"Incompatible operands");
      low = enumeration->LowBound();
      high = enumeration->HighBound();
    } else {
      Error(inPos, u"Enumeration expected");
    }
    auto node = MakeRef<TForUpwardExpr>(pos, var, CreateConstant(prog, prog.TypInteger, Variant::Int(low)),
                                        CreateConstant(prog, prog.TypInteger, Variant::Int(high)), nullptr);
    EnterLoop(node.get());
    MarkLoopExit(leBreak);
    Require(ttDO, u"DO expected");
    node->DoExpr = ParseBlockOrStatement();
    LeaveLoop();
    return node;
  }

  const bool isStatic = type && IsExactly<TStaticArraySymbol>(*type);
  const bool isDynamic = type && IsExactly<TDynamicArraySymbol>(*type);
  const bool isOpen = type && IsExactly<TOpenArraySymbol>(*type);
  if (!isStatic && !isDynamic && !isOpen) Stop(inPos, u"Array expected");
  if (!in->Class().InheritsFrom(TDataExpr::StaticClass()) && !isDynamic) Stop(inPos, u"Array expected");
  auto* arrayType = static_cast<TArraySymbol*>(type);

  // A value that is neither a variable nor a constant (a call, a field of a
  // call's record) is evaluated once, into a hidden variable.
  Ref<TProgramExpr> copy;
  Ref<TDataExpr> array;
  if (!IsVariableOrConstant(*in) && !isOpen) {
    // Nameless, so no name check: several loops may each have one.
    auto hidden = MakeRef<TDataSymbol>(UnicodeString(), in->ExprType());
    Program->CurrentTable->AddSymbol(hidden.get());
    Ref<TDataExpr> hiddenNode = VarNode(hidden.get());
    copy = BuildAssignment(inPos, ttASSIGN, hiddenNode, std::move(in));
    array = hiddenNode;
  } else {
    array = Ref<TDataExpr>(static_cast<TDataExpr*>(in.get()));
  }
  auto indexSym = MakeRef<TDataSymbol>(UnicodeString(), prog.TypInteger);
  Program->CurrentTable->AddSymbol(indexSym.get());
  Ref<TDataExpr> index = VarNode(indexSym.get());
  Program->InitBlock->AddStatement(MakeRef<TInitDataExpr>(inPos, index));

  Ref<TTypedExpr> low, high;
  Ref<TTypedExpr> element;
  if (isStatic) {
    auto* staticType = static_cast<TStaticArraySymbol*>(arrayType);
    low = CreateConstant(prog, prog.TypInteger, Variant::Int(staticType->LowBound()));
    high = CreateConstant(prog, prog.TypInteger, Variant::Int(staticType->HighBound()));
    element = TStaticArrayExpr::Create(inPos, staticType, array, index);
  } else {
    low = CreateConstant(prog, prog.TypInteger, Variant::Int(0));
    high = DynamicArrayLength(inPos, array, -1);
    if (isOpen)
      element = TOpenArrayExpr::Create(inPos, arrayType->ElementType(), array, index);
    else
      element = TDynamicArrayExpr::Create(inPos, arrayType->ElementType(), array, index);
  }
  auto node = MakeRef<TForUpwardExpr>(pos, index, std::move(low), std::move(high), nullptr);
  Ref<TProgramExpr> assign = BuildAssignment(inPos, ttASSIGN, var, std::move(element));

  EnterLoop(node.get());
  MarkLoopExit(leBreak);
  Require(ttDO, u"DO expected");
  auto body = MakeRef<TBlockExprNoTable2>(pos);
  body->AddStatement(std::move(assign));
  body->AddStatement(ParseBlockOrStatement());
  node->DoExpr = std::move(body);
  LeaveLoop();
  if (!copy) return node;
  auto both = MakeRef<TBlockExprNoTable2>(pos);
  both->AddStatement(std::move(copy));
  both->AddStatement(std::move(node));
  return both;
}

}  // namespace zym
