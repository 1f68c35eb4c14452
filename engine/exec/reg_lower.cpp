// Lowering a routine body's simplified tree into register code. The node
// classes below are translated; every other expression or statement stays
// a tree node that one instruction evaluates or executes in place.
#include <algorithm>
#include <cstring>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/reg_code.h"
#include "zym/exec/var_op_exprs.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

enum TValueKind : uint8_t { vkInt, vkFloat, vkBool, vkOtherKind };

TValueKind KindOf(const TTypedExpr* e) {
  switch (CellKindOf(e->ExprType())) {
    case ckInteger: return vkInt;
    case ckFloat: return vkFloat;
    case ckBoolean: return vkBool;
    default: return vkOtherKind;
  }
}

uint16_t TagOf(TValueKind k) { return k == vkInt ? varInt64 : k == vkFloat ? varDouble : varBoolean; }

template <class T>
const T* As(const TExprBase* e) {
  return e && IsExactly<T>(*e) ? static_cast<const T*>(e) : nullptr;
}

// A variable of the current frame (not a global, not a parent's).
bool IsFrameVar(const TVarExpr& v) { return v.Frame() == &TStackMixIn::FrameBaseRef; }

// The variable node of one of the three scalar kinds, or null.
const TVarExpr* ScalarVar(const TExprBase* e, TValueKind& kind) {
  if (auto* v = As<TIntVarExpr>(e)) { kind = vkInt; return v; }
  if (auto* v = As<TFloatVarExpr>(e)) { kind = vkFloat; return v; }
  if (auto* v = As<TBoolVarExpr>(e)) { kind = vkBool; return v; }
  return nullptr;
}

class TLowering {
 public:
  explicit TLowering(TzymProcedure& body) : body_(body), code_(std::make_unique<TRegCode>()) {
    code_->FirstTemp = body.CellCount();
    nextTemp_ = code_->FirstTemp;
    maxTemp_ = code_->FirstTemp;
  }

  std::unique_ptr<TRegCode> Run() {
    if (body_.HasConditions() || !body_.MainBlock) return nullptr;
    if (body_.InitBlock && body_.InitBlock->Count()) {
      node_ = body_.InitBlock.get();
      for (int32_t i = 0; i < body_.InitBlock->Count(); ++i) LowerStatement(body_.InitBlock->Statement(i));
    }
    LowerStatement(body_.MainBlock.get());
    if (!ok_) return nullptr;
    node_ = body_.MainBlock.get();
    stmt_ = nullptr;
    const int32_t end = Emit(roRet);
    for (int32_t j : exits_) code_->Insns[size_t(j)].A = end;
    // The call sites are final now: the instructions hold them directly.
    for (const TSiteUse& u : sites_) {
      const TRegCallSite* site = &code_->Calls[size_t(u.Site)];
      code_->Insns[size_t(u.Call)].K.P = site;
      if (u.Check >= 0) code_->Insns[size_t(u.Check)].K.P = site;
    }
    for (size_t i = 0; i < code_->Inlines.size(); ++i)
      code_->Insns[size_t(code_->Inlines[i].Enter)].K.P = &code_->Calls[size_t(inlineSites_[i])];
    if (!code_->Inlines.empty()) {
      code_->InlineAt.assign(code_->Insns.size(), -1);
      for (size_t i = 0; i < code_->Inlines.size(); ++i)
        for (int32_t pc = code_->Inlines[i].Enter; pc <= code_->Inlines[i].Last; ++pc)
          code_->InlineAt[size_t(pc)] = int32_t(i);
    }
    code_->TempCount = maxTemp_ - code_->FirstTemp;

    // Temporaries only ever hold Integers, Floats and Booleans.
    if (code_->TempCount > 0) body_.CellAllocator.AllocateUnmanaged(code_->TempCount);
    code_->FrameUnmanaged = body_.FrameStaysUnmanaged();
    code_->Leaf = IsLeaf(*code_, body_);
    ThreadRegCode(*code_);
    return std::move(code_);
  }

 private:
  struct TLoop {
    std::vector<int32_t> breaks, continues;
  };

  // ---------------------------------------------------------------- copying leaf routines

  static constexpr size_t kLeafInstructions = 48;
  static constexpr int32_t kLeafCells = 32;

  // Whether each slot field of `op` (A, B, C) names a frame slot.
  static void SlotFields(uint16_t op, bool& a, bool& b, bool& c) {
    a = b = c = false;
    switch (op) {
      case roMov: a = b = true; break;
      case roLoadK:
      case roLoadG: a = true; break;
      case roStoreGI:
      case roStoreGF:
      case roStoreGB: b = true; break;
      case roAddIK: case roSubIK: case roMulIK: case roKSubI: case roNegI:
      case roAddFK: case roSubFK: case roMulFK: case roDivFK: case roKSubF: case roKDivF:
      case roNegF: case roIntToFloat: case roNotB:
      case roEqIK: case roNeIK: case roLtIK: case roLeIK: case roGtIK: case roGeIK:
      case roLoadRef: case roStoreRefI: case roStoreRefF: a = b = true; break;
      case roLoadField: case roStoreFieldI: case roStoreFieldF: a = b = true; break;
      case roJTrue: case roJFalse:
      case roJEqIK: case roJNeIK: case roJLtIK: case roJLeIK: case roJGtIK: case roJGeIK: b = true; break;
      case roJEqI: case roJNeI: case roJLtI: case roJLeI: case roJGtI: case roJGeI: b = c = true; break;
      default: a = b = c = true; break;  // the three-slot operators
    }
  }

  static bool IsJump(uint16_t op) { return (op >= roJEqI && op <= roJFalse); }

  static bool IsLeaf(const TRegCode& code, const TzymProcedure& body) {
    if (code.Insns.size() > kLeafInstructions || !body.Routine()) return false;
    if (body.Routine()->ParamAllocator().NextOffset + body.CellCount() > kLeafCells) return false;
    for (size_t i = 0; i < code.Insns.size(); ++i) {
      const TRegInsn& insn = code.Insns[i];
      const uint16_t op = insn.Op;
      const bool plain = (op >= roMov && op <= roNegF) || op == roIntToFloat || (op >= roEqI && op <= roNotB) ||
                         op == roLoadRef || op == roStoreRefI || op == roStoreRefF || op == roRet ||
                         (IsJump(op) && op != roIncJLe && op != roDecJGe);
      if (!plain) return false;
      if (IsJump(op) && insn.A <= int32_t(i)) return false;
    }
    return true;
  }

  // The call's target copied in place: its frame is the temporaries from
  // `frame` on (parameters first), its arguments are moved into it.
  int32_t Inline(const TRegCallSite& site, const TFuncExpr& f, const std::vector<TRegArg>& args, int32_t mark,
                 TValueKind want) {
    const TRegCode& callee = *site.Body->RegCode;
    const int32_t params = site.ParamCells;
    const int32_t frame = nextTemp_;
    for (int32_t i = 0; i < params + site.Body->CellCount(); ++i) Temp();
    auto map = [&](int32_t slot) { return frame + params + slot; };
    for (const TRegArg& a : args) {
      switch (a.Kind) {
        case rakScalar: Emit(roMov, map(a.Offset), a.Slot, a.Tag); break;
        case rakFrameRef: Emit(roRefCell, map(a.Offset), a.Slot, 0); break;
        case rakGlobalRef: Emit(roRefCell, map(a.Offset), a.Slot, 1); break;
        case rakAddrRef: Emit(roRefCell, map(a.Offset), a.Slot, 2); break;
        default: {
          const int32_t at = Emit(roCopyCells, map(a.Offset), a.Slot, a.Size);
          code_->Insns[size_t(at)].K.I = a.Kind == rakFrameBlock ? 0 : a.Kind == rakGlobalBlock ? 1 : 2;
          break;
        }
      }
    }
    if (site.ResultTag) {
      EmitK(roLoadK, map(site.ResultOffset), 0, 0);
      code_->Insns.back().C = site.ResultTag;
    }
    const int32_t enter = Emit(roInlineEnter);
    code_->Insns[size_t(enter)].K.P = &site;  // fixed up with the other sites
    // The code's last instruction, its return, is left out: its exits jump
    // to what follows the copy.
    const int32_t start = Here();
    const int32_t leave = start + int32_t(callee.Insns.size()) - 1;
    for (size_t i = 0; i + 1 < callee.Insns.size(); ++i) {
      TRegInsn insn = callee.Insns[i];
      bool a, b, c;
      SlotFields(insn.Op, a, b, c);
      if (insn.Op == roRet) {
        insn = TRegInsn();
        insn.Op = roJmp;
        insn.A = leave;
      } else if (IsJump(insn.Op)) {
        insn.A += start;
        if (b) insn.B = map(insn.B);
        if (c) insn.C = map(insn.C);
      } else {
        if (a) insn.A = map(insn.A);
        if (b) insn.B = map(insn.B);
        if (c) insn.C = map(insn.C);
      }
      code_->Insns.push_back(insn);
      code_->FailureStatements.push_back(callee.FailureStatements[i]);
      code_->Nodes.push_back(callee.Nodes[i]);
    }
    code_->Inlines.push_back(TRegInline{enter, leave - 1, &f, site.Body});
    if (want == vkOtherKind) return 0;
    const int32_t result = map(site.ResultOffset);
    const int32_t t = ResultTemp(mark);
    Emit(roMov, t, result, site.ResultTag);
    return t;
  }

  // A record passed by value is copied cell by cell only when none of its
  // cells can hold a counted value.
  bool Inlinable(const TRegCallSite& site, const TPushPlan& plan, const std::vector<TRegArg>& args) const {
    if (site.Body == &body_ || !site.Body->RegCode || !site.Body->RegCode->Leaf) return false;
    for (const TRegArg& a : args)
      if (a.Kind == rakForward) return false;
    for (const TPushStep& s : plan.Steps)
      if (s.Kind == pkBlock && !CellsStayUnmanaged(s.Type)) return false;
    return true;
  }

  // ---------------------------------------------------------------- emitting

  int32_t Here() const { return int32_t(code_->Insns.size()); }

  int32_t Emit(TRegOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    TRegInsn insn;
    insn.Op = op;
    insn.A = a;
    insn.B = b;
    insn.C = c;
    code_->Insns.push_back(insn);
    code_->FailureStatements.push_back(stmt_);
    code_->Nodes.push_back(node_);
    return Here() - 1;
  }
  int32_t EmitK(TRegOp op, int32_t a, int32_t b, int64_t k) {
    const int32_t at = Emit(op, a, b);
    code_->Insns[size_t(at)].K.I = k;
    return at;
  }
  int32_t EmitP(TRegOp op, int32_t a, const void* p, int32_t b = -1, int32_t c = -1) {
    const int32_t at = Emit(op, a, b, c);
    code_->Insns[size_t(at)].K.P = p;
    return at;
  }
  void Patch(int32_t at, int32_t target) { code_->Insns[size_t(at)].A = target; }

  int32_t Temp() {
    const int32_t t = nextTemp_++;
    maxTemp_ = std::max(maxTemp_, nextTemp_);
    return t;
  }
  bool IsTemp(int32_t slot) const { return slot >= code_->FirstTemp; }
  // A variable's slot as a value of its own: copied when the operand
  // evaluated after it may change the variable first.
  int32_t Snapshot(int32_t slot, TValueKind k) {
    if (IsTemp(slot)) return slot;
    const int32_t t = Temp();
    Emit(roMov, t, slot, TagOf(k));
    return t;
  }

  // ---------------------------------------------------------------- expressions

  // True when evaluating `e` reads and computes only: no call, no store, no
  // tree node that might do either.
  static bool IsPure(const TExprBase* e) {
    if (!e) return true;
    TValueKind k;
    if (ScalarVar(e, k)) return true;
    if (As<TConstIntExpr>(e) || As<TConstFloatExpr>(e) || As<TConstBooleanExpr>(e)) return true;
    if (IsBinaryOp(e)) {
      auto* b = static_cast<const TBinaryOpExpr*>(e);
      return IsPure(b->Left.get()) && IsPure(b->Right.get());
    }
    if (As<TNegIntExpr>(e) || As<TNegFloatExpr>(e) || As<TNotBoolExpr>(e) || As<TSqrIntExpr>(e) ||
        As<TSqrFloatExpr>(e) || As<TConvFloatExpr>(e))
      return IsPure(static_cast<const TUnaryOpExpr*>(e)->Operand.get());
    if (SqrtArgument(e)) return true;
    TCellPath path;
    return PathOf(e, path);
  }

  // The direct path of a field or element of a scalar kind whose index (if
  // any) is pure: the bound error is then raised by the element node
  // itself, evaluating the same index again.
  static bool PathOf(const TExprBase* e, TCellPath& path) {
    if (!e->Class().InheritsFrom(TDataExpr::StaticClass())) return false;
    if (KindOf(static_cast<const TTypedExpr*>(e)) == vkOtherKind) return false;
    if (!CellPathOf(*static_cast<const TDataExpr*>(e), path)) return false;
    // A field of an object held by a variable of the frame, with no element
    // step: its node raises for an unusable object.
    if (path.root == TCellPath::cpObject)
      return !path.step && path.field && path.frame == &TStackMixIn::FrameBaseRef;
    if (path.root != TCellPath::cpFrame && path.root != TCellPath::cpRef) return false;
    if (path.frame != &TStackMixIn::FrameBaseRef && path.frame != &TStackMixIn::Cells) return false;
    if (path.root == TCellPath::cpRef && path.frame != &TStackMixIn::FrameBaseRef) return false;
    if (path.step) {
      const TTypedExpr* index = path.step->IndexNode();
      if (KindOf(index) != vkInt || !IsPure(index)) return false;
    }
    return true;
  }

  int32_t AddPath(const TCellPath& p) {
    TRegPath r;
    r.Step = p.step;
    r.Cell = p.cell;
    r.Offset = p.offset;
    if (p.step) {
      r.Low = p.step->LowBound();
      r.Count = p.step->ElementCount();
      r.ElementSize = p.step->ElementSize();
    }
    r.Global = p.frame == &TStackMixIn::Cells;
    r.Ref = p.root == TCellPath::cpRef;
    code_->Paths.push_back(r);
    return int32_t(code_->Paths.size()) - 1;
  }

  // The slot of a path's element index (0 when it has no step).
  int32_t PathIndex(const TCellPath& p) { return p.step ? Lower(p.step->IndexNode(), vkInt) : 0; }

  // A field of a record in the frame is a slot of its own; a global's is an
  // absolute cell; a by-reference parameter's is read through its cell.
  int32_t LoadPath(const TCellPath& path, TValueKind k) {
    const int32_t mark = nextTemp_;
    if (path.root == TCellPath::cpObject) {
      const int32_t t = Temp();
      EmitP(roLoadField, t, path.field, path.cell, path.offset);
      code_->Insns.back().Aux = TagOf(k);
      return t;
    }
    if (!path.step) {
      if (path.frame == &TStackMixIn::FrameBaseRef && path.root == TCellPath::cpFrame) return path.cell + path.offset;
      const int32_t t = Temp();
      if (path.root == TCellPath::cpRef)
        EmitK(roLoadRef, t, path.cell, TagOf(k));
      else
        Emit(roLoadG, t, path.cell + path.offset, TagOf(k));
      if (path.root == TCellPath::cpRef) code_->Insns.back().C = path.offset;
      return t;
    }
    const int32_t index = PathIndex(path);
    const int32_t t = ResultTemp(mark);
    if (ElementForm(path)) {
      EmitElement(path.root == TCellPath::cpRef           ? roLoadElemRef
                  : path.frame == &TStackMixIn::Cells ? roLoadElemGlobal
                                                       : roLoadElemFrame,
                  t, path, index);
      return t;
    }
    Emit(roLoadPath, t, AddPath(path), index);
    code_->Insns.back().K.I = TagOf(k);
    return t;
  }

  // A step over an array in the frame or among the globals, of an element
  // size the instruction holds.
  static bool ElementForm(const TCellPath& path) {
    if (!path.step || path.step->ElementCount() < 0) return false;
    if (path.root == TCellPath::cpRef) return path.step->ElementSize() < 256 && path.offset >= 0 && path.offset < 256;
    return path.root == TCellPath::cpFrame && path.step->ElementSize() <= 0xFFFF;
  }

  void EmitElement(TRegOp op, int32_t a, const TCellPath& path, int32_t index) {
    const bool ref = path.root == TCellPath::cpRef;
    const int32_t at = Emit(op, a, ref ? path.cell : path.cell + path.offset, index);
    TRegInsn& insn = code_->Insns[size_t(at)];
    insn.Aux = ref ? uint16_t(path.step->ElementSize() | (path.offset << 8)) : uint16_t(path.step->ElementSize());
    insn.K.I = int64_t(uint64_t(uint32_t(path.step->LowBound())) | (uint64_t(uint32_t(path.step->ElementCount())) << 32));
    code_->Nodes[size_t(at)] = path.step;
  }

  // The value (lowered by the caller from `firstOfValue` on) into the path's
  // cell; an element's index is evaluated after the value, as the tree does.
  void StorePath(const TCellPath& path, TValueKind k, int32_t value, int32_t firstOfValue) {
    // The value first (the caller lowered it), then the object's check.
    if (path.root == TCellPath::cpObject) {
      EmitP(k == vkInt ? roStoreFieldI : roStoreFieldF, value, path.field, path.cell, path.offset);
      return;
    }
    if (!path.step) {
      if (path.frame == &TStackMixIn::FrameBaseRef && path.root == TCellPath::cpFrame) {
        StoreSlot(path.cell + path.offset, value, firstOfValue, k);
        return;
      }
      if (path.root == TCellPath::cpRef)
        Emit(k == vkInt ? roStoreRefI : roStoreRefF, value, path.cell, path.offset);
      else
        Emit(k == vkInt ? roStoreGI : roStoreGF, path.cell + path.offset, value);
      return;
    }
    if (!IsTemp(value)) value = Snapshot(value, k);
    const int32_t index = PathIndex(path);
    if (ElementForm(path)) {
      const bool global = path.frame == &TStackMixIn::Cells;
      const bool ref = path.root == TCellPath::cpRef;
      EmitElement(k == vkInt ? (ref ? roStoreElemRefI : global ? roStoreElemGlobalI : roStoreElemFrameI)
                             : (ref ? roStoreElemRefF : global ? roStoreElemGlobalF : roStoreElemFrameF),
                  value, path, index);
      return;
    }
    Emit(k == vkInt ? roStorePathI : roStorePathF, value, AddPath(path), index);
  }

  // The argument of a call of the library's Sqrt when it is pure (the node
  // itself evaluates it again to raise the error of a negative one).
  static const TTypedExpr* SqrtArgument(const TExprBase* e) {
    if (!e->Class().InheritsFrom(TMagicFuncExpr::StaticClass())) return nullptr;
    auto* m = static_cast<const TMagicFuncExpr*>(e);
    if (!m || m->ArgCount() != 1 || !m->TargetRoutine()) return nullptr;
    if (!SameTextFast(m->TargetRoutine()->Name(), u"Sqrt") || KindOf(m) != vkFloat) return nullptr;
    const TTypedExpr* arg = m->Arg(0);
    return KindOf(arg) == vkFloat || KindOf(arg) == vkInt ? (IsPure(arg) ? arg : nullptr) : nullptr;
  }

  // The operator of an in-place operand form of `Base` (which such forms
  // report as their class), or 0.
  template <class Base>
  static char16_t Fused(const TExprBase* e) {
    return As<Base>(e) ? static_cast<const TBinaryOpExpr*>(e)->FusedOperator() : 0;
  }

  static bool IsBinaryOp(const TExprBase* e) {
    return Fused<TIntegerBinOpExpr>(e) || Fused<TFloatBinOpExpr>(e) || As<TAddIntExpr>(e) || As<TSubIntExpr>(e) || As<TMultIntExpr>(e) || As<TDivExpr>(e) || As<TModExpr>(e) ||
           As<TAddIntVarConstExpr>(e) || As<TSubIntVarConstExpr>(e) || As<TAddIntVarVarExpr>(e) ||
           As<TSubIntVarVarExpr>(e) || As<TAddFloatExpr>(e) || As<TSubFloatExpr>(e) || As<TMultFloatExpr>(e) ||
           As<TDivideExpr>(e) || IntCompareOp(e) != roCount || FloatCompareOp(e) != roCount ||
           As<TBoolAndExpr>(e) || As<TBoolOrExpr>(e);
  }

  // The Boolean-valued comparison op of an Integer comparison node.
  static TRegOp IntCompareOp(const TExprBase* e) {
    if (As<TRelEqualIntExpr>(e) || As<TRelEqualIntVarConstExpr>(e) || As<TRelEqualIntVarVarExpr>(e)) return roEqI;
    if (As<TRelNotEqualIntExpr>(e) || As<TRelNotEqualIntVarConstExpr>(e) || As<TRelNotEqualIntVarVarExpr>(e))
      return roNeI;
    if (As<TRelLessIntExpr>(e) || As<TRelLessIntVarConstExpr>(e) || As<TRelLessIntVarVarExpr>(e)) return roLtI;
    if (As<TRelLessEqualIntExpr>(e) || As<TRelLessEqualIntVarConstExpr>(e) || As<TRelLessEqualIntVarVarExpr>(e))
      return roLeI;
    if (As<TRelGreaterIntExpr>(e) || As<TRelGreaterIntVarConstExpr>(e) || As<TRelGreaterIntVarVarExpr>(e))
      return roGtI;
    if (As<TRelGreaterEqualIntExpr>(e) || As<TRelGreaterEqualIntVarConstExpr>(e) ||
        As<TRelGreaterEqualIntVarVarExpr>(e))
      return roGeI;
    return roCount;
  }
  static TRegOp FloatCompareOp(const TExprBase* e) {
    switch (Fused<TBooleanBinOpExpr>(e)) {
      case u'=': return roEqF;
      case u'#': return roNeF;
      case u'<': return roLtF;
      case u'l': return roLeF;
      case u'>': return roGtF;
      case u'g': return roGeF;
      default: break;
    }
    if (As<TRelEqualFloatExpr>(e)) return roEqF;
    if (As<TRelNotEqualFloatExpr>(e)) return roNeF;
    if (As<TRelLessFloatExpr>(e)) return roLtF;
    if (As<TRelLessEqualFloatExpr>(e)) return roLeF;
    if (As<TRelGreaterFloatExpr>(e)) return roGtF;
    if (As<TRelGreaterEqualFloatExpr>(e)) return roGeF;
    return roCount;
  }

  // Lowers the two operands of a binary node in the order its tree node
  // evaluates them; answers their slots as (left, right).
  std::pair<int32_t, int32_t> Operands(const TBinaryOpExpr& b, TValueKind kind, bool rightFirst) {
    const TTypedExpr* first = rightFirst ? b.Right.get() : b.Left.get();
    const TTypedExpr* second = rightFirst ? b.Left.get() : b.Right.get();
    int32_t s1 = Lower(first, kind);
    if (!IsPure(second)) s1 = Snapshot(s1, kind);
    const int32_t s2 = Lower(second, kind);
    return rightFirst ? std::pair{s2, s1} : std::pair{s1, s2};
  }

  // The temporaries from `mark` on are dead once the instruction that reads
  // them is emitted; its result may reuse the first (every instruction reads
  // its operands before it writes).
  int32_t ResultTemp(int32_t mark) {
    nextTemp_ = mark;
    return Temp();
  }

  // The constant payload of `e` when it is a constant of `kind`.
  static bool ConstBits(const TTypedExpr* e, TValueKind kind, int64_t& bits) {
    if (kind == vkInt) {
      if (auto* c = As<TConstIntExpr>(e)) {
        bits = c->Value;
        return true;
      }
    } else if (kind == vkFloat) {
      if (auto* c = As<TConstFloatExpr>(e)) {
        std::memcpy(&bits, &c->Value, sizeof bits);
        return true;
      }
    }
    return false;
  }

  // The form of `op` with a constant right operand (`left` false) or left
  // operand; roCount when there is none.
  static TRegOp ConstForm(TRegOp op, bool left) {
    switch (op) {
      case roAddI: return roAddIK;
      case roSubI: return left ? roKSubI : roSubIK;
      case roMulI: return roMulIK;
      case roAddF: return roAddFK;
      case roSubF: return left ? roKSubF : roSubFK;
      case roMulF: return roMulFK;
      case roDivF: return left ? roKDivF : roDivFK;
      default: return roCount;
    }
  }

  int32_t Binary(TRegOp op, const TBinaryOpExpr& b, TValueKind kind, bool rightFirst = false) {
    const int32_t mark = nextTemp_;
    // A constant operand is part of the instruction; the order of
    // evaluation does not matter then.
    int64_t bits;
    const bool rightConst = ConstBits(b.Right.get(), kind, bits);
    if (rightConst || ConstBits(b.Left.get(), kind, bits)) {
      const TRegOp k = ConstForm(op, !rightConst);
      if (k != roCount) {
        const int32_t s = Lower(rightConst ? b.Left.get() : b.Right.get(), kind);
        const int32_t t = ResultTemp(mark);
        EmitK(k, t, s, bits);
        return t;
      }
    }
    auto [l, r] = Operands(b, kind, rightFirst);
    const int32_t t = ResultTemp(mark);
    Emit(op, t, l, r);
    return t;
  }

  // The slot that holds `e` evaluated as `want`. A body with expressions
  // nested deeper than kMaxDepth stays on the tree, whose calls then take
  // the native stack such expressions need (and its limit applies).
  int32_t Lower(const TTypedExpr* e, TValueKind want) {
    if (depth_ >= kMaxDepth) {
      ok_ = false;
      return Tree(e, want);
    }
    ++depth_;
    const TExprBase* savedNode = node_;
    const int32_t slot = LowerNode(e, want);
    node_ = savedNode;
    --depth_;
    return slot;
  }
  static constexpr int32_t kMaxDepth = 64;

  int32_t LowerNode(const TTypedExpr* e, TValueKind want) {
    const TValueKind own = KindOf(e);
    if (want == vkFloat && own == vkInt) {
      const int32_t i = LowerNode(e, vkInt);
      const int32_t t = Temp();
      Emit(roIntToFloat, t, i);
      return t;
    }
    if (own == want) {
      const int32_t s = LowerTyped(e, want);
      if (s != kNoSlot) return s;
    }
    return Tree(e, want);
  }

  static constexpr int32_t kNoSlot = INT32_MIN;

  int32_t Tree(const TTypedExpr* e, TValueKind want) {
    const int32_t t = Temp();
    ++code_->TreeNodes;

    EmitP(want == vkInt ? roTreeI : want == vkFloat ? roTreeF : roTreeB, t, e);
    return t;
  }

  int32_t Const(int64_t bits, TValueKind k) {
    const int32_t t = Temp();
    EmitK(roLoadK, t, 0, bits);
    code_->Insns.back().C = TagOf(k);
    return t;
  }

  int32_t Var(const TVarExpr& v, TValueKind k) {
    if (IsFrameVar(v)) return v.FrameOffset();
    const int32_t t = Temp();
    Emit(roLoadG, t, v.FrameOffset(), TagOf(k));
    return t;
  }

  int32_t LowerTyped(const TTypedExpr* e, TValueKind kind) {
    node_ = e;
    TValueKind vk;
    if (const TVarExpr* v = ScalarVar(e, vk)) {
      if (!v->IsGlobal() && !IsFrameVar(*v)) return kNoSlot;
      return Var(*v, vk);
    }
    if (auto* c = As<TConstIntExpr>(e)) return Const(c->Value, vkInt);
    if (auto* c = As<TConstFloatExpr>(e)) {
      int64_t bits;
      std::memcpy(&bits, &c->Value, sizeof bits);
      return Const(bits, vkFloat);
    }
    if (auto* c = As<TConstBooleanExpr>(e)) return Const(c->Value ? 1 : 0, vkBool);
    if (auto* f = As<TFuncExpr>(e)) return Call(*f, kind);
    TCellPath path;
    if (PathOf(e, path)) return LoadPath(path, kind);
    switch (kind) {
      case vkInt: return LowerInt(e);
      case vkFloat: return LowerFloat(e);
      case vkBool: return LowerBool(e);
      default: return kNoSlot;
    }
  }

  int32_t LowerInt(const TTypedExpr* e) {
    switch (Fused<TIntegerBinOpExpr>(e)) {
      case u'+': return Binary(roAddI, *static_cast<const TBinaryOpExpr*>(e), vkInt);
      case u'-': return Binary(roSubI, *static_cast<const TBinaryOpExpr*>(e), vkInt);
      case u'*': return Binary(roMulI, *static_cast<const TBinaryOpExpr*>(e), vkInt, true);
      case u'd': return Binary(roDivI, *static_cast<const TBinaryOpExpr*>(e), vkInt, true);
      case u'm': return Binary(roModI, *static_cast<const TBinaryOpExpr*>(e), vkInt, true);
      default: break;
    }
    if (auto* b = As<TAddIntExpr>(e)) return Binary(roAddI, *b, vkInt);
    if (auto* b = As<TSubIntExpr>(e)) return Binary(roSubI, *b, vkInt);
    if (auto* b = As<TMultIntExpr>(e)) return Binary(roMulI, *b, vkInt, true);
    if (auto* b = As<TDivExpr>(e)) return Binary(roDivI, *b, vkInt, true);
    if (auto* b = As<TModExpr>(e)) return Binary(roModI, *b, vkInt, true);
    if (auto* b = As<TAddIntVarVarExpr>(e)) return Binary(roAddI, *b, vkInt);
    if (auto* b = As<TSubIntVarVarExpr>(e)) return Binary(roSubI, *b, vkInt);
    if (auto* b = As<TAddIntVarConstExpr>(e)) return VarConst(roAddIK, *b, b->Constant);
    if (auto* b = As<TSubIntVarConstExpr>(e)) return VarConst(roSubIK, *b, b->Constant);
    if (auto* u = As<TSqrIntExpr>(e)) {
      const int32_t mark = nextTemp_;
      const int32_t s = Lower(u->Operand.get(), vkInt);
      const int32_t t = ResultTemp(mark);
      Emit(roMulI, t, s, s);
      return t;
    }
    if (auto* u = As<TNegIntExpr>(e)) {
      const int32_t s = Lower(u->Operand.get(), vkInt);
      const int32_t t = Temp();
      Emit(roNegI, t, s);
      return t;
    }
    return kNoSlot;
  }

  int32_t VarConst(TRegOp op, const TBinaryOpExpr& b, int64_t k) {
    const int32_t mark = nextTemp_;
    const int32_t s = Lower(b.Left.get(), vkInt);
    const int32_t t = ResultTemp(mark);
    EmitK(op, t, s, k);
    return t;
  }

  int32_t LowerFloat(const TTypedExpr* e) {
    switch (Fused<TFloatBinOpExpr>(e)) {
      case u'+': return Binary(roAddF, *static_cast<const TBinaryOpExpr*>(e), vkFloat);
      case u'-': return Binary(roSubF, *static_cast<const TBinaryOpExpr*>(e), vkFloat);
      case u'*': return Binary(roMulF, *static_cast<const TBinaryOpExpr*>(e), vkFloat);
      case u'/': return Binary(roDivF, *static_cast<const TBinaryOpExpr*>(e), vkFloat);
      default: break;
    }
    if (auto* b = As<TAddFloatExpr>(e)) return Binary(roAddF, *b, vkFloat);
    if (auto* b = As<TSubFloatExpr>(e)) return Binary(roSubF, *b, vkFloat);
    if (auto* b = As<TMultFloatExpr>(e)) return Binary(roMulF, *b, vkFloat);
    if (auto* b = As<TDivideExpr>(e)) return Binary(roDivF, *b, vkFloat);
    if (auto* u = As<TSqrFloatExpr>(e)) {
      const int32_t mark = nextTemp_;
      const int32_t s = Lower(u->Operand.get(), vkFloat);
      const int32_t t = ResultTemp(mark);
      Emit(roMulF, t, s, s);
      return t;
    }
    if (auto* u = As<TConvFloatExpr>(e)) return Lower(u->Operand.get(), vkFloat);
    if (const TTypedExpr* arg = SqrtArgument(e)) {
      const int32_t mark = nextTemp_;
      const int32_t s = Lower(arg, vkFloat);
      const int32_t t = ResultTemp(mark);
      EmitP(roSqrt, t, e, s);
      return t;
    }
    if (auto* u = As<TNegFloatExpr>(e)) {
      const int32_t s = Lower(u->Operand.get(), vkFloat);
      const int32_t t = Temp();
      Emit(roNegF, t, s);
      return t;
    }
    return kNoSlot;
  }

  int32_t LowerBool(const TTypedExpr* e) {
    TRegOp op = IntCompareOp(e);
    if (op != roCount) return Binary(op, *static_cast<const TBinaryOpExpr*>(e), vkInt);
    op = FloatCompareOp(e);
    if (op != roCount) return Binary(op, *static_cast<const TBinaryOpExpr*>(e), vkFloat);
    if (auto* u = As<TNotBoolExpr>(e)) {
      const int32_t s = Lower(u->Operand.get(), vkBool);
      const int32_t t = Temp();
      Emit(roNotB, t, s);
      return t;
    }
    const bool isAnd = As<TBoolAndExpr>(e) != nullptr;
    if (isAnd || As<TBoolOrExpr>(e)) {
      // The left operand decides alone when it is False (and) or True (or).
      auto* b = static_cast<const TBinaryOpExpr*>(e);
      const int32_t t = Temp();
      const int32_t l = Lower(b->Left.get(), vkBool);
      Emit(roMov, t, l, TagOf(vkBool));
      const int32_t skip = Emit(isAnd ? roJFalse : roJTrue, 0, t);
      const int32_t r = Lower(b->Right.get(), vkBool);
      Emit(roMov, t, r, TagOf(vkBool));
      Patch(skip, Here());
      return t;
    }
    return kNoSlot;
  }

  // ---------------------------------------------------------------- calls

  // A call of a script routine whose parameters are all scalars by value.
  // The register call runs when the target's body has register code at run
  // time; otherwise the call node itself runs.
  int32_t Call(const TFuncExpr& f, TValueKind want) {
    const int32_t siteIndex = PrepareSite(f, want);
    if (siteIndex < 0) return kNoSlot;
    const TPushPlan& plan = f.Plan();
    // Pure arguments may be evaluated before the test and again by the
    // fallback; otherwise the test comes first.
    bool pure = true;
    for (const TPushStep& s : plan.Steps)
      if (s.Arg && (s.Kind == pkInteger || s.Kind == pkFloat || s.Kind == pkBoolean) && !IsPure(s.Arg)) pure = false;
    const int32_t check = pure ? -1 : Emit(roCallCheck);
    // Nested calls in the arguments add their own arguments first; this
    // call's go to the table together at the end.
    std::vector<TRegArg> args;
    const int32_t mark = nextTemp_;
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
      const TPushStep& s = plan.Steps[i];
      if (!s.Arg) continue;
      if (s.Kind != pkInteger && s.Kind != pkFloat && s.Kind != pkBoolean) {
        args.push_back(CellArg(s));
        continue;
      }
      const TValueKind k = s.Kind == pkInteger ? vkInt : s.Kind == pkFloat ? vkFloat : vkBool;
      int32_t slot = Lower(s.Arg, k);
      // A later argument may change this one's variable before the call.
      bool laterPure = true;
      for (size_t j = i + 1; j < plan.Steps.size(); ++j) {
        const TPushStep& later = plan.Steps[j];
        if (later.Arg && (later.Kind == pkInteger || later.Kind == pkFloat || later.Kind == pkBoolean) &&
            !IsPure(later.Arg))
          laterPure = false;
      }
      if (!laterPure) slot = Snapshot(slot, k);
      args.push_back(TRegArg{slot, s.Offset, TagOf(k)});
    }
    if (check < 0 && Inlinable(code_->Calls[size_t(siteIndex)], plan, args)) {
      inlineSites_.push_back(siteIndex);
      return Inline(code_->Calls[size_t(siteIndex)], f, args, mark, want);
    }
    TRegCallSite& s = code_->Calls[size_t(siteIndex)];
    s.FirstArg = int32_t(code_->Args.size());
    s.ArgCount = int32_t(args.size());
    code_->Args.insert(code_->Args.end(), args.begin(), args.end());
    const int32_t t = want == vkOtherKind ? 0 : ResultTemp(mark);
    const int32_t call = Emit(roCall, t, 0, want == vkOtherKind ? 0 : 1);
    sites_.push_back(TSiteUse{check, call, siteIndex});
    const int32_t skip = Emit(roJmp);
    if (check >= 0) {
      Patch(check, Here());
      code_->Insns[size_t(call)].B = -1;
    } else {
      code_->Insns[size_t(call)].B = Here();
    }
    ++code_->TreeNodes;
    if (want == vkOtherKind)
      EmitP(roTreeExec, 0, &f);
    else
      EmitP(want == vkInt ? roTreeI : want == vkFloat ? roTreeF : roTreeB, t, &f);
    Patch(skip, Here());
    return t;
  }

  // The root cell of a data argument passed by reference or copied: a
  // variable of the frame or a global, a field of one; false for others.
  static bool ArgCell(const TTypedExpr* arg, int32_t& cell, bool& global) {
    TValueKind k;
    if (const TVarExpr* v = ScalarVar(arg, k)) {
      if (!IsFrameVar(*v) && !v->IsGlobal()) return false;
      cell = v->FrameOffset();
      global = v->IsGlobal();
      return true;
    }
    if (!arg->Class().InheritsFrom(TDataExpr::StaticClass())) return false;
    TCellPath p;
    if (!CellPathOf(*static_cast<const TDataExpr*>(arg), p) || p.root != TCellPath::cpFrame || p.step) return false;
    if (p.frame != &TStackMixIn::FrameBaseRef && p.frame != &TStackMixIn::Cells) return false;
    cell = p.cell + p.offset;
    global = p.frame == &TStackMixIn::Cells;
    return true;
  }

  // An element (or a field of one) of an array on the data stack, whose
  // address the call takes after the bound check.
  static bool StackElement(const TTypedExpr* arg, TCellPath& p) {
    if (!arg->Class().InheritsFrom(TDataExpr::StaticClass())) return false;
    if (!CellPathOf(*static_cast<const TDataExpr*>(arg), p) || p.root != TCellPath::cpFrame || !p.step) return false;
    if (p.frame != &TStackMixIn::FrameBaseRef && p.frame != &TStackMixIn::Cells) return false;
    const TTypedExpr* index = p.step->IndexNode();
    return KindOf(index) == vkInt && IsPure(index);
  }

  // Whether a non-scalar step can be passed by the register call.
  static bool CellArgFits(const TPushStep& s) {
    int32_t cell;
    bool global;
    TCellPath p;
    switch (s.Kind) {
      case pkVarRef:
      case pkBlock:
      case pkUnmanagedBlock: return ArgCell(s.Arg, cell, global) || StackElement(s.Arg, p);
      case pkVarForward: {
        auto* v = static_cast<const TVarExpr*>(s.Arg);
        return IsFrameVar(*v);
      }
      default: return false;
    }
  }

  TRegArg CellArg(const TPushStep& s) {
    TRegArg a{0, s.Offset, 0, rakScalar, s.Size};
    bool global = false;
    if (s.Kind == pkVarForward) {
      a.Slot = static_cast<const TVarExpr*>(s.Arg)->FrameOffset();
      a.Kind = rakForward;
      return a;
    }
    TCellPath p;
    if (!ArgCell(s.Arg, a.Slot, global) && StackElement(s.Arg, p)) {
      // The element's address, taken in the order of the arguments.
      const int32_t index = PathIndex(p);
      a.Slot = Temp();
      Emit(roAddrPath, a.Slot, AddPath(p), index);
      a.Kind = s.Kind == pkVarRef ? rakAddrRef : rakAddrBlock;
      return a;
    }
    if (s.Kind == pkVarRef)
      a.Kind = global ? rakGlobalRef : rakFrameRef;
    else
      a.Kind = global ? rakGlobalBlock : rakFrameBlock;
    return a;
  }

  int32_t PrepareSite(const TFuncExpr& f, TValueKind want) {
    if (f.ParamCells() < 0 || f.Plan().TempCells != 0 || f.ResultSize() > 1) return -1;
    TFuncSymbol* routine = f.TargetRoutine();
    if (!routine) return -1;
    IExecutable* x = routine->Executable();
    if (!x || !IsExactly<TzymProcedureExecutable>(*x)) return -1;
    TRegCallSite site;
    site.Node = &f;
    site.Routine = routine;
    site.Exec = x;
    site.Body = static_cast<TzymProcedureExecutable*>(x)->Body();
    site.ParamCells = f.ParamCells();
    site.ResultOffset = f.ResultOffset();
    site.Level = f.CallerLevel();
    bool hasResult = false;
    for (const TPushStep& s : f.Plan().Steps) {
      switch (s.Kind) {
        case pkInteger:
        case pkFloat:
        case pkBoolean: break;
        case pkVarRef:
        case pkVarForward:
        case pkBlock:
        case pkUnmanagedBlock:
          if (!CellArgFits(s)) return -1;
          break;
        case pkResultInteger: hasResult = true; site.ResultTag = varInt64; break;
        case pkResultFloat: hasResult = true; site.ResultTag = varDouble; break;
        case pkResultBoolean: hasResult = true; site.ResultTag = varBoolean; break;
        default: return -1;
      }
    }
    if (want == vkOtherKind ? false : !hasResult) return -1;
    if (hasResult && want != vkOtherKind && TagOf(want) != site.ResultTag) return -1;
    code_->Calls.push_back(site);
    return int32_t(code_->Calls.size()) - 1;
  }

  // ---------------------------------------------------------------- conditions

  // Jumps to a place patched later when `cond` is `when`; answers the jumps.
  void CondJump(const TTypedExpr* cond, bool when, std::vector<int32_t>& jumps) {
    const TExprBase* savedNode = node_;
    node_ = cond;
    TRegOp op = IntCompareOp(cond);
    if (op != roCount) {
      // Integer comparisons negate exactly, so a jump on False is the
      // jump of the opposite comparison.
      static constexpr TRegOp kJump[] = {roJEqI, roJNeI, roJLtI, roJLeI, roJGtI, roJGeI};
      static constexpr TRegOp kOpposite[] = {roJNeI, roJEqI, roJGeI, roJGtI, roJLeI, roJLtI};
      const int index = op - roEqI;
      TRegOp jump = when ? kJump[index] : kOpposite[index];
      auto* b = static_cast<const TBinaryOpExpr*>(cond);
      if (auto* k = As<TConstIntExpr>(b->Right.get())) {
        const int32_t l = Lower(b->Left.get(), vkInt);
        jumps.push_back(EmitK(TRegOp(jump + (roJEqIK - roJEqI)), 0, l, k->Value));
      } else {
        auto [l, r] = Operands(*b, vkInt, false);
        jumps.push_back(Emit(jump, 0, l, r));
      }
      node_ = savedNode;
      return;
    }
    const int32_t s = Lower(cond, vkBool);
    jumps.push_back(Emit(when ? roJTrue : roJFalse, 0, s));
    node_ = savedNode;
  }

  void PatchAll(const std::vector<int32_t>& jumps, int32_t target) {
    for (int32_t j : jumps) Patch(j, target);
  }

  // ---------------------------------------------------------------- statements

  struct TTempScope {
    explicit TTempScope(TLowering& l) : l(l), saved(l.nextTemp_) {}
    ~TTempScope() { l.nextTemp_ = saved; }
    TLowering& l;
    int32_t saved;
  };

  void TreeStatement(const TProgramExpr* s) {
    ++code_->TreeNodes;

    const int32_t at = EmitP(roTreeExec, 0, s);
    if (!loops_.empty()) {
      loops_.back()->breaks.push_back(-at - 1);
      loops_.back()->continues.push_back(-at - 1);
    } else {
      code_->Insns[size_t(at)].B = -1;
      code_->Insns[size_t(at)].C = -1;
    }
  }

  void LowerStatement(const TProgramExpr* s) {
    if (depth_ >= kMaxDepth) {
      ok_ = false;
      return;
    }
    ++depth_;
    TTempScope scope(*this);
    const TExprBase* savedNode = node_;
    node_ = s;
    LowerStatementNode(s);
    node_ = savedNode;
    --depth_;
  }

  void Block(const TBlockExprBase& b) {
    const TExprBase* saved = stmt_;
    for (int32_t i = 0; i < b.Count(); ++i) {
      stmt_ = b.Statement(i);
      LowerStatement(b.Statement(i));
    }
    stmt_ = saved;
  }

  void LowerStatementNode(const TProgramExpr* s) {
    if (As<TNullExpr>(s)) return;
    if (auto* w = As<TNoResultWrapperExpr>(s)) {
      LowerStatementNode(w->Expr.get());
      return;
    }
    if (As<TBlockExprNoTable>(s) || As<TBlockExprNoTable2>(s) || As<TBlockExprNoTable3>(s) ||
        As<TBlockExprNoTable4>(s)) {
      Block(*static_cast<const TBlockExprBase*>(s));
      return;
    }
    if (auto* i = As<TIfThenExpr>(s)) {
      std::vector<int32_t> skip;
      CondJump(i->CondExpr.get(), false, skip);
      LowerStatement(i->ThenExpr.get());
      PatchAll(skip, Here());
      return;
    }
    if (auto* i = As<TIfThenElseExpr>(s)) {
      std::vector<int32_t> toElse;
      CondJump(i->CondExpr.get(), false, toElse);
      LowerStatement(i->ThenExpr.get());
      const int32_t toEnd = Emit(roJmp);
      PatchAll(toElse, Here());
      LowerStatement(i->ElseExpr.get());
      Patch(toEnd, Here());
      return;
    }
    if (auto* w = As<TWhileExpr>(s)) {
      TLoop loop;
      const int32_t top = Here();
      std::vector<int32_t> exit;
      CondJump(w->CondExpr.get(), false, exit);
      Loop(loop, w->LoopExpr.get());
      node_ = w->LoopExpr.get();
      Emit(roJmp, top);
      node_ = s;
      CloseLoop(loop, Here(), top);
      PatchAll(exit, Here());
      return;
    }
    if (auto* l = As<TLoopExpr>(s)) {
      // The endless loop: only break, exit, an exception or a stop ends it.
      TLoop loop;
      const int32_t top = Here();
      Loop(loop, l->LoopExpr.get());
      node_ = l->LoopExpr.get();
      Emit(roJmp, top);
      node_ = s;
      CloseLoop(loop, Here(), top);
      return;
    }
    if (auto* r = As<TRepeatExpr>(s)) {
      TLoop loop;
      const int32_t top = Here();
      Loop(loop, r->LoopExpr.get());
      const int32_t cond = Here();
      std::vector<int32_t> back;
      node_ = r;
      CondJump(r->CondExpr.get(), false, back);
      PatchAll(back, top);
      CloseLoop(loop, Here(), cond);
      return;
    }
    if (As<TForUpwardExpr>(s) || As<TForDownwardExpr>(s)) {
      if (For(*static_cast<const TForExpr*>(s), As<TForUpwardExpr>(s) != nullptr)) return;
      TreeStatement(s);
      return;
    }
    if (As<TExitExpr>(s)) {
      exits_.push_back(Emit(roJmp));
      return;
    }
    if (auto* x = As<TExitValueExpr>(s)) {
      LowerStatement(x->AssignExpr.get());
      exits_.push_back(Emit(roJmp));
      return;
    }
    if (As<TBreakExpr>(s) || As<TContinueExpr>(s)) {
      if (loops_.empty()) {
        // Outside a loop the status ends the body.
        exits_.push_back(Emit(roJmp));
        return;
      }
      (As<TBreakExpr>(s) ? loops_.back()->breaks : loops_.back()->continues).push_back(Emit(roJmp));
      return;
    }
    if (Assignment(s)) return;
    if (auto* f = As<TFuncExpr>(s)) {
      if (Call(*f, vkOtherKind) != kNoSlot) return;
    }
    TreeStatement(s);
  }

  void Loop(TLoop& loop, const TProgramExpr* body) {
    loops_.push_back(&loop);
    LowerStatement(body);
    loops_.pop_back();
  }

  // Break jumps go to `exit`, continue jumps to `next`; tree statements in
  // the loop jump there on the flow status they leave.
  void CloseLoop(TLoop& loop, int32_t exit, int32_t next) {
    for (int32_t j : loop.breaks) {
      if (j < 0)
        code_->Insns[size_t(-j - 1)].B = exit;
      else
        Patch(j, exit);
    }
    for (int32_t j : loop.continues) {
      if (j < 0)
        code_->Insns[size_t(-j - 1)].C = next;
      else
        Patch(j, next);
    }
  }

  // for v := a to b: the variable takes the start, the end is evaluated
  // once, and the step is tested against the Integer range.
  bool For(const TForExpr& f, bool up) {
    auto* v = As<TIntVarExpr>(f.VarExpr.get());
    if (!v || !IsFrameVar(*v)) return false;
    const int32_t var = v->FrameOffset();
    const int32_t start = Lower(f.FromExpr.get(), vkInt);
    Emit(roMov, var, start, TagOf(vkInt));
    int32_t last = Lower(f.ToExpr.get(), vkInt);
    last = Snapshot(last, vkInt);
    // The temporaries of the bounds live for the whole loop.
    const int32_t skip = Emit(up ? roJGtI : roJLtI, 0, var, last);
    TLoop loop;
    const int32_t top = Here();
    Loop(loop, f.DoExpr.get());
    const int32_t next = Here();
    node_ = f.DoExpr.get();
    Emit(up ? roIncJLe : roDecJGe, top, var, last);
    node_ = &f;
    CloseLoop(loop, Here(), next);
    Patch(skip, Here());
    return true;
  }

  // Stores into Integer, Float and Boolean variables of the frame or the
  // globals.
  bool Assignment(const TProgramExpr* s) {
    if (auto* d = As<TInitDataExpr>(s)) {
      // A scalar variable of the frame starts as its type's zero.
      TValueKind k;
      const TVarExpr* v = ScalarVar(d->Expr.get(), k);
      TTypeSymbol* type = d->Expr ? d->Expr->ExprType() : nullptr;
      if (!v || !IsFrameVar(*v) || !type ||
          (type != body_.TypInteger && type != body_.TypFloat && type != body_.TypBoolean))
        return false;
      EmitK(roLoadK, v->FrameOffset(), 0, 0);
      code_->Insns.back().C = TagOf(k);
      return true;
    }
    if (auto* a = As<TAssignConstToIntegerVarExpr>(s)) return StoreConst(*a, a->Constant, vkInt);
    if (auto* a = As<TAssignConstToFloatVarExpr>(s)) {
      int64_t bits;
      std::memcpy(&bits, &a->Constant, sizeof bits);
      return StoreConst(*a, bits, vkFloat);
    }
    if (auto* a = As<TAssignConstToBoolVarExpr>(s)) return StoreConst(*a, a->Constant ? 1 : 0, vkBool);
    if (auto* a = As<TIncIntVarExpr>(s)) return Update(*a, roAddI);
    if (auto* a = As<TDecIntVarExpr>(s)) return Update(*a, roSubI);
    if (auto* a = As<TAssignExpr>(s)) {
      TValueKind k;
      TCellPath path;
      if (a->Value && PathOf(a->Target.get(), path)) {
        k = KindOf(a->Target.get());
        if (k == vkBool) return false;
        const int32_t before = Here();
        StorePath(path, k, Lower(a->Value.get(), k), before);
        return true;
      }
      const TVarExpr* v = ScalarVar(a->Target.get(), k);
      if (!v || !a->Value) return false;
      if (!IsFrameVar(*v) && !v->IsGlobal()) return false;
      const int32_t before = Here();
      const int32_t value = Lower(a->Value.get(), k);
      Store(*v, k, value, before);
      return true;
    }
    return false;
  }

  // The value computed into a fresh temporary by the last instruction goes
  // straight to a frame variable instead.
  void StoreSlot(int32_t var, int32_t value, int32_t firstOfValue, TValueKind k) {
    if (value == var) return;
    if (IsTemp(value) && Here() > firstOfValue && code_->Insns.back().A == value &&
        Retargetable(code_->Insns.back().Op)) {
      code_->Insns.back().A = var;
      return;
    }
    Emit(roMov, var, value, TagOf(k));
  }

  void Store(const TVarExpr& v, TValueKind k, int32_t value, int32_t firstOfValue) {
    if (IsFrameVar(v)) {
      StoreSlot(v.FrameOffset(), value, firstOfValue, k);
      return;
    }
    Emit(k == vkInt ? roStoreGI : k == vkFloat ? roStoreGF : roStoreGB, v.FrameOffset(), value);
  }

  static bool Retargetable(uint16_t op) {
    // Not roMov: the Boolean operators write their temporary twice, around
    // a jump.
    return (op >= roAddI && op <= roIntToFloat) || (op >= roEqI && op <= roNotB) || op == roLoadG ||
           op == roLoadPath || op == roLoadField || op == roLoadRef || op == roLoadK || op == roLoadElemFrame ||
           op == roLoadElemGlobal || op == roLoadElemRef;
  }

  bool StoreConst(const TAssignExpr& a, int64_t bits, TValueKind k) {
    TCellPath path;
    if (k != vkBool && KindOf(a.Target.get()) == k && PathOf(a.Target.get(), path)) {
      const int32_t before = Here();
      StorePath(path, k, Const(bits, k), before);
      return true;
    }
    TValueKind vk;
    const TVarExpr* v = ScalarVar(a.Target.get(), vk);
    if (!v || vk != k || (!IsFrameVar(*v) && !v->IsGlobal())) return false;
    if (IsFrameVar(*v)) {
      EmitK(roLoadK, v->FrameOffset(), 0, bits);
      code_->Insns.back().C = TagOf(k);
      return true;
    }
    Store(*v, k, Const(bits, k), Here());
    return true;
  }

  // The amount first, then the variable is read and written.
  bool Update(const TAssignExpr& a, TRegOp op) {
    auto* v = As<TIntVarExpr>(a.Target.get());
    if (!v || (!IsFrameVar(*v) && !v->IsGlobal())) return false;
    const int32_t n = Lower(a.Value.get(), vkInt);
    if (IsFrameVar(*v)) {
      Emit(op, v->FrameOffset(), v->FrameOffset(), n);
      return true;
    }
    const int32_t t = Temp();
    Emit(roLoadG, t, v->FrameOffset(), TagOf(vkInt));
    Emit(op, t, t, n);
    Emit(roStoreGI, v->FrameOffset(), t);
    return true;
  }

  TzymProcedure& body_;
  std::unique_ptr<TRegCode> code_;
  const TExprBase* stmt_ = nullptr;  // the failure statement of what is emitted
  const TExprBase* node_ = nullptr;  // the node it comes from
  int32_t nextTemp_ = 0;
  int32_t maxTemp_ = 0;
  std::vector<TLoop*> loops_;
  std::vector<int32_t> exits_;
  bool ok_ = true;
  int32_t depth_ = 0;
  // Where each call site is used: its test (or -1) and its call.
  struct TSiteUse {
    int32_t Check, Call, Site;
  };
  std::vector<TSiteUse> sites_;
  std::vector<int32_t> inlineSites_;  // the call site of each copied routine
};

}  // namespace

std::unique_ptr<TRegCode> LowerRoutineBody(TzymProcedure& body) { return TLowering(body).Run(); }

}  // namespace zym
