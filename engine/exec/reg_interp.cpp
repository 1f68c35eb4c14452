// The register interpreter: runs a body's register code with computed-goto
// dispatch. A call between two lowered bodies pushes a record on the
// interpreter's own control stack and goes on in the same loop; the data
// stack, the frame bases and the call stack change exactly as the tree's
// call nodes change them, so limits, call stacks and the program info see
// the same run.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "zym/exec/call_exprs.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/reg_code.h"
#include "zym/util/variant_arith.h"

namespace zym {

namespace {

// The tag word of a scalar cell: aux 0, the kind, unmanaged.
[[gnu::always_inline]] inline void PutTag(Variant& c, uint16_t kind) noexcept {
  const uint64_t tag = uint64_t(kind) << 32;
  std::memcpy(reinterpret_cast<char*>(&c) + 8, &tag, sizeof tag);
}

// A by-reference or record argument into its (empty) parameter cells.
[[gnu::always_inline]] inline void PassCell(TzymExecution& exec, Variant* base, const TRegArg& a, Variant& c) {
  switch (a.Kind) {
    case rakFrameRef:
    case rakGlobalRef:
      c.u.ref = (a.Kind == rakFrameRef ? base : exec.Stack.Cells) + a.Slot;
      PutTag(c, vkRefStack);
      break;
    case rakForward: c = base[a.Slot]; break;
    case rakAddrRef:
      c.u.ref = base[a.Slot].u.ref;
      PutTag(c, vkRefStack);
      break;
    case rakAddrBlock: CopyCellRunIntoEmpty(base[a.Slot].u.ref, &c, a.Size); break;
    default:
      CopyCellRunIntoEmpty((a.Kind == rakFrameBlock ? base : exec.Stack.Cells) + a.Slot, &c, a.Size);
      break;
  }
}

// One register call in progress. The stages follow the tree's frame guard:
// what a record has done is undone when an exception passes it.
// The call site is the one of the call instruction; the frame base to go
// back to is the caller's.
struct TCallRecord {
  const TRegCode* Code;      // the caller's
  const TRegInsn* At;        // the caller's call instruction
  Variant* Base;             // the caller's frame base
  int32_t Area;              // first reserved cell (absolute)
  uint8_t Stage;

  const TRegCallSite& Site() const noexcept { return *static_cast<const TRegCallSite*>(At->K.P); }
};
enum : uint8_t { kIdle, kReserved, kFramed, kCalled };

// About what one tree call of a small body takes of the native stack.
constexpr uintptr_t kNativeBytesPerCall = 384;

// Shared by the nested runs of one thread (tree code between register
// bodies), each working above the records it found. A run looks it up once
// and keeps the reference; the thread's exit frees it.
struct TCallRecords {
  TCallRecord* Items = nullptr;
  size_t Count = 0;
  size_t Capacity = 0;

  constexpr TCallRecords() noexcept = default;
  TCallRecords(const TCallRecords&) = delete;
  TCallRecords& operator=(const TCallRecords&) = delete;
  ~TCallRecords() { delete[] Items; }

  size_t size() const noexcept { return Count; }
  TCallRecord& back() noexcept { return Items[Count - 1]; }
  void pop_back() noexcept { --Count; }
  [[gnu::always_inline]] TCallRecord& push(const TCallRecord& r) {
    if (Count == Capacity) [[unlikely]] Grow();
    Items[Count] = r;
    return Items[Count++];
  }
  [[gnu::cold, gnu::noinline]] void Grow() {
    const size_t capacity = Capacity * 2 + 64;
    auto* items = new TCallRecord[capacity];
    if (Count) std::memcpy(static_cast<void*>(items), Items, Count * sizeof(TCallRecord));
    delete[] Items;
    Items = items;
    Capacity = capacity;
  }
};
constinit thread_local TCallRecords tRecords;

// Undoes the register calls above `entry` after an exception, recording the
// failure points the tree would record on its way out.
[[gnu::cold, gnu::noinline]] void Unwind(TzymExecution& exec, size_t entry, const TRegCode* code,
                                         const TRegInsn* at, bool entering) noexcept {
  for (;;) {
    // Inside a routine copied into its caller, the call's entry goes on the
    // call stack for the failure point the call would record, and the call
    // is left as its frame guard would leave it.
    const size_t pc = size_t(at - code->Insns.data());
    if (!code->InlineAt.empty() && code->InlineAt[pc] >= 0) {
      const TRegInline& in = code->Inlines[size_t(code->InlineAt[pc])];
      if (int32_t(pc) != in.Enter) {
        bool entered = false;
        try {
          exec.EnterCallAt(in.Node, UINTPTR_MAX);
          entered = true;
          exec.ActiveProgram = in.Body;
          if (const TExprBase* s = code->FailureStatements[pc]) exec.NoteFailurePoint(s);
          exec.NoteFailurePoint(in.Node);
        } catch (...) {
        }
        if (entered) {
          try {
            exec.LeaveCall();
          } catch (...) {
          }
        }
        at = code->Insns.data() + in.Enter;
      }
    }
    try {
      const TExprBase* s = code->FailureStatements[size_t(at - code->Insns.data())];
      if (s && !entering) exec.NoteFailurePoint(s);
    } catch (...) {
      // Out of memory recording the place: the error itself goes on.
    }
    entering = false;
    if (tRecords.size() <= entry) return;
    const TCallRecord r = tRecords.back();
    tRecords.pop_back();
    if (r.Stage >= kReserved) {
      try {
        exec.NoteFailurePoint(r.Site().Node);
      } catch (...) {
      }
      if (r.Stage == kCalled) {
        try {
          exec.LeaveCall();
        } catch (...) {
          // A debugger failing on the way out does not stop the unwinding.
        }
      }
      if (r.Stage >= kFramed)
        exec.Stack.LeaveFrameKeepingTop(r.Site().Level, int32_t(r.Base - exec.Stack.Cells));
      const int32_t top = exec.Stack.TopIndex;
      if (top > r.Area) exec.Stack.Drop(top - r.Area);
    }
    code = r.Code;
    at = r.At;
  }
}

// The cell at the end of a path, after the element's bound check; a miss is
// raised by the element node, whose index is pure and gives `index` again.
[[gnu::always_inline]] inline Variant& PathCell(TzymExecution& exec, Variant* base, const TRegPath& p,
                                                int64_t index) {
  int32_t at = p.Offset;
  if (p.Step) {
    const uint64_t d = uint64_t(index) - uint64_t(int64_t(p.Low));
    if (d >= uint64_t(p.Count)) [[unlikely]] p.Step->ElementOffset(exec);
    at += int32_t(d) * p.ElementSize;
  }
  Variant* root = p.Global ? exec.Stack.Cells + p.Cell : base + p.Cell;
  if (p.Ref) root = cells::RefTarget(*root).p;
  return root[at];
}

// Runs `code`; with `labels`, only answers the address of each
// instruction's handler there.
void Interpret(TzymExecution* execution, const TRegCode* code, const void* const** labels = nullptr) {
  static const void* const kLabels[roCount] = {
      &&L_roMov, &&L_roLoadK, &&L_roLoadG, &&L_roStoreGI, &&L_roStoreGF, &&L_roStoreGB,
      &&L_roAddI, &&L_roSubI, &&L_roMulI, &&L_roDivI, &&L_roModI,
      &&L_roAddIK, &&L_roSubIK, &&L_roMulIK, &&L_roKSubI, &&L_roNegI,
      &&L_roAddF, &&L_roSubF, &&L_roMulF, &&L_roDivF,
      &&L_roAddFK, &&L_roSubFK, &&L_roMulFK, &&L_roDivFK, &&L_roKSubF, &&L_roKDivF,
      &&L_roNegF, &&L_roSqrt, &&L_roIntToFloat,
      &&L_roLoadPath, &&L_roStorePathI, &&L_roStorePathF,
      &&L_roLoadRef, &&L_roStoreRefI, &&L_roStoreRefF, &&L_roAddrPath,
      &&L_roLoadElemFrame, &&L_roLoadElemGlobal,
      &&L_roStoreElemFrameI, &&L_roStoreElemFrameF, &&L_roStoreElemGlobalI, &&L_roStoreElemGlobalF,
      &&L_roLoadElemRef, &&L_roStoreElemRefI, &&L_roStoreElemRefF,
      &&L_roEqI, &&L_roNeI, &&L_roLtI, &&L_roLeI, &&L_roGtI, &&L_roGeI,
      &&L_roEqIK, &&L_roNeIK, &&L_roLtIK, &&L_roLeIK, &&L_roGtIK, &&L_roGeIK,
      &&L_roEqF, &&L_roNeF, &&L_roLtF, &&L_roLeF, &&L_roGtF, &&L_roGeF, &&L_roNotB,
      &&L_roJEqI, &&L_roJNeI, &&L_roJLtI, &&L_roJLeI, &&L_roJGtI, &&L_roJGeI,
      &&L_roJEqIK, &&L_roJNeIK, &&L_roJLtIK, &&L_roJLeIK, &&L_roJGtIK, &&L_roJGeIK,
      &&L_roJmp, &&L_roJTrue, &&L_roJFalse, &&L_roIncJLe, &&L_roDecJGe,
      &&L_roTreeI, &&L_roTreeF, &&L_roTreeB, &&L_roTreeExec,
      &&L_roInlineEnter, &&L_roRefCell, &&L_roCopyCells,
      &&L_roCallCheck, &&L_roCall, &&L_roRet,
      &&L_roLoadField, &&L_roStoreFieldI, &&L_roStoreFieldF,
  };
  if (labels) {
    *labels = kLabels;
    return;
  }
  TzymExecution& exec = *execution;
  TCallRecords& records = tRecords;
  const size_t entry = records.size();
  Variant* base = exec.Stack.FrameBaseRef;
  const TRegInsn* insns = code->Insns.data();
  const TRegInsn* ip = insns;
  // Set while a register call enters its callee: nothing of the callee's
  // code has run, so its first instruction names no failure point.
  bool entering = false;

#define ZYM_NEXT()          \
  do {                      \
    ++ip;                   \
    goto* ip->Handler;  \
  } while (0)
  // A jump backwards is a loop's back-edge, where a stop request is seen.
#define ZYM_JUMP(target)                                                                           \
  do {                                                                                             \
    const TRegInsn* to_ = insns + (target);                                                        \
    if (to_ <= ip) exec.StepHook(code->Nodes[size_t(ip - insns)]);                                 \
    ip = to_;                                                                                      \
    goto* ip->Handler;                                                                         \
  } while (0)
#define I(x) base[x].u.i
#define F(x) base[x].u.d
#define B(x) base[x].u.b
  // A slot written takes its kind's tag word as well: a variable's cell may
  // still be empty when its first store comes (declared in the body), and
  // the tree reads the cells it shares with the code.
#define SET_I(x, v)                  \
  do {                               \
    const int64_t v_ = (v);          \
    base[x].u.i = v_;                \
    PutTag(base[x], varInt64);       \
  } while (0)
#define SET_F(x, v)                  \
  do {                               \
    const double v_ = (v);           \
    base[x].u.d = v_;                \
    PutTag(base[x], varDouble);      \
  } while (0)
#define SET_B(x, v)                  \
  do {                               \
    const bool v_ = (v);             \
    base[x].u.b = v_ ? 1 : 0;        \
    PutTag(base[x], varBoolean);     \
  } while (0)

  try {
    goto* ip->Handler;

  L_roMov:
    base[ip->A].u.b = base[ip->B].u.b;
    PutTag(base[ip->A], uint16_t(ip->C));
    ZYM_NEXT();
  L_roLoadK:
    base[ip->A].u.i = ip->K.I;
    PutTag(base[ip->A], uint16_t(ip->C));
    ZYM_NEXT();
  L_roLoadG:
    base[ip->A].u.b = exec.Stack.Cells[ip->B].u.b;
    PutTag(base[ip->A], uint16_t(ip->C));
    ZYM_NEXT();
  L_roStoreGI:
    exec.Stack.Cells[ip->A].SetInt(I(ip->B));
    ZYM_NEXT();
  L_roStoreGF:
    exec.Stack.Cells[ip->A].SetDouble(F(ip->B));
    ZYM_NEXT();
  L_roStoreGB:
    exec.Stack.Cells[ip->A].SetBool(B(ip->B) != 0);
    ZYM_NEXT();

  L_roAddI:
    SET_I(ip->A, int64_t(uint64_t(I(ip->B)) + uint64_t(I(ip->C))));
    ZYM_NEXT();
  L_roSubI:
    SET_I(ip->A, int64_t(uint64_t(I(ip->B)) - uint64_t(I(ip->C))));
    ZYM_NEXT();
  L_roMulI:
    SET_I(ip->A, int64_t(uint64_t(I(ip->B)) * uint64_t(I(ip->C))));
    ZYM_NEXT();
  L_roDivI: {
    const int64_t r = I(ip->C);
    if (r == 0) [[unlikely]] RaiseIntDivByZero();
    SET_I(ip->A, r == -1 ? int64_t(0 - uint64_t(I(ip->B))) : I(ip->B) / r);
    ZYM_NEXT();
  }
  L_roModI: {
    const int64_t r = I(ip->C);
    if (r == 0) [[unlikely]] RaiseIntDivByZero();
    SET_I(ip->A, r == -1 ? 0 : I(ip->B) % r);
    ZYM_NEXT();
  }
  L_roAddIK:
    SET_I(ip->A, int64_t(uint64_t(I(ip->B)) + uint64_t(ip->K.I)));
    ZYM_NEXT();
  L_roSubIK:
    SET_I(ip->A, int64_t(uint64_t(I(ip->B)) - uint64_t(ip->K.I)));
    ZYM_NEXT();
  L_roMulIK:
    SET_I(ip->A, int64_t(uint64_t(I(ip->B)) * uint64_t(ip->K.I)));
    ZYM_NEXT();
  L_roKSubI:
    SET_I(ip->A, int64_t(uint64_t(ip->K.I) - uint64_t(I(ip->B))));
    ZYM_NEXT();
  L_roNegI:
    SET_I(ip->A, int64_t(0 - uint64_t(I(ip->B))));
    ZYM_NEXT();

  L_roAddF: {
    const double l = F(ip->B), r = F(ip->C);
    SET_F(ip->A, CheckedFloat(l + r, l, r));
    ZYM_NEXT();
  }
  L_roSubF: {
    const double l = F(ip->B), r = F(ip->C);
    SET_F(ip->A, CheckedFloat(l - r, l, r));
    ZYM_NEXT();
  }
  L_roMulF: {
    const double l = F(ip->B), r = F(ip->C);
    SET_F(ip->A, CheckedFloat(l * r, l, r));
    ZYM_NEXT();
  }
  L_roDivF:
    SET_F(ip->A, CheckedQuotient(F(ip->B), F(ip->C)));
    ZYM_NEXT();
  L_roAddFK: {
    const double l = F(ip->B), r = ip->K.F;
    SET_F(ip->A, CheckedFloat(l + r, l, r));
    ZYM_NEXT();
  }
  L_roSubFK: {
    const double l = F(ip->B), r = ip->K.F;
    SET_F(ip->A, CheckedFloat(l - r, l, r));
    ZYM_NEXT();
  }
  L_roMulFK: {
    const double l = F(ip->B), r = ip->K.F;
    SET_F(ip->A, CheckedFloat(l * r, l, r));
    ZYM_NEXT();
  }
  L_roDivFK:
    SET_F(ip->A, CheckedQuotient(F(ip->B), ip->K.F));
    ZYM_NEXT();
  L_roKSubF: {
    const double l = ip->K.F, r = F(ip->B);
    SET_F(ip->A, CheckedFloat(l - r, l, r));
    ZYM_NEXT();
  }
  L_roKDivF:
    SET_F(ip->A, CheckedQuotient(ip->K.F, F(ip->B)));
    ZYM_NEXT();
  L_roNegF:
    SET_F(ip->A, -F(ip->B));
    ZYM_NEXT();
  L_roSqrt: {
    const double v = F(ip->B);
    if (v >= 0 && v <= std::numeric_limits<double>::max()) [[likely]]
      SET_F(ip->A, std::sqrt(v));
    else
      SET_F(ip->A, static_cast<const TTypedExpr*>(ip->K.P)->EvaluateFloat(exec));
    ZYM_NEXT();
  }
  L_roIntToFloat:
    SET_F(ip->A, double(I(ip->B)));
    ZYM_NEXT();

  L_roLoadField:
    base[ip->A].u.b = ObjectFieldCells(base[ip->B], *static_cast<const TProgramExpr*>(ip->K.P), exec).p[ip->C].u.b;
    PutTag(base[ip->A], ip->Aux);
    ZYM_NEXT();
  L_roStoreFieldI:
    ObjectFieldCells(base[ip->B], *static_cast<const TProgramExpr*>(ip->K.P), exec).p[ip->C].SetInt(I(ip->A));
    ZYM_NEXT();
  L_roStoreFieldF:
    ObjectFieldCells(base[ip->B], *static_cast<const TProgramExpr*>(ip->K.P), exec).p[ip->C].SetDouble(F(ip->A));
    ZYM_NEXT();

  L_roLoadPath:
    base[ip->A].u.b = PathCell(exec, base, code->Paths[size_t(ip->B)], I(ip->C)).u.b;
    PutTag(base[ip->A], uint16_t(ip->K.I));
    ZYM_NEXT();
  L_roStorePathI:
    PathCell(exec, base, code->Paths[size_t(ip->B)], I(ip->C)).SetInt(I(ip->A));
    ZYM_NEXT();
  L_roStorePathF:
    PathCell(exec, base, code->Paths[size_t(ip->B)], I(ip->C)).SetDouble(F(ip->A));
    ZYM_NEXT();
  L_roLoadRef:
    base[ip->A].u.b = cells::RefTarget(base[ip->B]).p[ip->C].u.b;
    PutTag(base[ip->A], uint16_t(ip->K.I));
    ZYM_NEXT();
  L_roStoreRefI:
    cells::RefTarget(base[ip->B]).p[ip->C].SetInt(I(ip->A));
    ZYM_NEXT();
  L_roStoreRefF:
    cells::RefTarget(base[ip->B]).p[ip->C].SetDouble(F(ip->A));
    ZYM_NEXT();
#define ZYM_ELEMENT(root)                                                                          \
  const uint64_t d_ = uint64_t(I(ip->C)) - uint64_t(int64_t(int32_t(uint32_t(ip->K.I))));          \
  if (d_ >= (uint64_t(ip->K.I) >> 32)) [[unlikely]]                                                \
    static_cast<const TStaticArrayExpr*>(code->Nodes[size_t(ip - insns)])->ElementOffset(exec);    \
  Variant& cell_ = (root)[ip->B + int32_t(d_) * int32_t(ip->Aux)]
  L_roLoadElemFrame: {
    ZYM_ELEMENT(base);
    base[ip->A].u.b = cell_.u.b;
    std::memcpy(reinterpret_cast<char*>(&base[ip->A]) + 8, reinterpret_cast<const char*>(&cell_) + 8, 8);
    ZYM_NEXT();
  }
  L_roLoadElemGlobal: {
    ZYM_ELEMENT(exec.Stack.Cells);
    base[ip->A].u.b = cell_.u.b;
    std::memcpy(reinterpret_cast<char*>(&base[ip->A]) + 8, reinterpret_cast<const char*>(&cell_) + 8, 8);
    ZYM_NEXT();
  }
  L_roStoreElemFrameI: {
    ZYM_ELEMENT(base);
    cell_.SetInt(I(ip->A));
    ZYM_NEXT();
  }
  L_roStoreElemFrameF: {
    ZYM_ELEMENT(base);
    cell_.SetDouble(F(ip->A));
    ZYM_NEXT();
  }
  L_roStoreElemGlobalI: {
    ZYM_ELEMENT(exec.Stack.Cells);
    cell_.SetInt(I(ip->A));
    ZYM_NEXT();
  }
  L_roStoreElemGlobalF: {
    ZYM_ELEMENT(exec.Stack.Cells);
    cell_.SetDouble(F(ip->A));
    ZYM_NEXT();
  }
#define ZYM_REF_ELEMENT()                                                                          \
  const uint64_t d_ = uint64_t(I(ip->C)) - uint64_t(int64_t(int32_t(uint32_t(ip->K.I))));          \
  if (d_ >= (uint64_t(ip->K.I) >> 32)) [[unlikely]]                                                \
    static_cast<const TStaticArrayExpr*>(code->Nodes[size_t(ip - insns)])->ElementOffset(exec);    \
  Variant& cell_ = cells::RefTarget(base[ip->B]).p[(ip->Aux >> 8) + int32_t(d_) * int32_t(ip->Aux & 0xFF)]
  L_roLoadElemRef: {
    ZYM_REF_ELEMENT();
    base[ip->A].u.b = cell_.u.b;
    std::memcpy(reinterpret_cast<char*>(&base[ip->A]) + 8, reinterpret_cast<const char*>(&cell_) + 8, 8);
    ZYM_NEXT();
  }
  L_roStoreElemRefI: {
    ZYM_REF_ELEMENT();
    cell_.SetInt(I(ip->A));
    ZYM_NEXT();
  }
  L_roStoreElemRefF: {
    ZYM_REF_ELEMENT();
    cell_.SetDouble(F(ip->A));
    ZYM_NEXT();
  }
#undef ZYM_REF_ELEMENT
#undef ZYM_ELEMENT
  L_roAddrPath:
    // An address in a temporary: its tag word stays that of an empty cell.
    base[ip->A].u.ref = &PathCell(exec, base, code->Paths[size_t(ip->B)], I(ip->C));
    PutTag(base[ip->A], varEmpty);
    ZYM_NEXT();

#define ZYM_CMP(name, T, op, rhs) \
  L_##name:                       \
    SET_B(ip->A, T(ip->B) op rhs);  \
    ZYM_NEXT();
    ZYM_CMP(roEqI, I, ==, I(ip->C))
    ZYM_CMP(roNeI, I, !=, I(ip->C))
    ZYM_CMP(roLtI, I, <, I(ip->C))
    ZYM_CMP(roLeI, I, <=, I(ip->C))
    ZYM_CMP(roGtI, I, >, I(ip->C))
    ZYM_CMP(roGeI, I, >=, I(ip->C))
    ZYM_CMP(roEqIK, I, ==, ip->K.I)
    ZYM_CMP(roNeIK, I, !=, ip->K.I)
    ZYM_CMP(roLtIK, I, <, ip->K.I)
    ZYM_CMP(roLeIK, I, <=, ip->K.I)
    ZYM_CMP(roGtIK, I, >, ip->K.I)
    ZYM_CMP(roGeIK, I, >=, ip->K.I)
    ZYM_CMP(roEqF, F, ==, F(ip->C))
    ZYM_CMP(roNeF, F, !=, F(ip->C))
    ZYM_CMP(roLtF, F, <, F(ip->C))
    ZYM_CMP(roLeF, F, <=, F(ip->C))
    ZYM_CMP(roGtF, F, >, F(ip->C))
    ZYM_CMP(roGeF, F, >=, F(ip->C))
#undef ZYM_CMP
  L_roNotB:
    SET_B(ip->A, !B(ip->B));
    ZYM_NEXT();

#define ZYM_JCMP(name, op, rhs)               \
  L_##name:                                   \
    if (I(ip->B) op rhs) ZYM_JUMP(ip->A);     \
    ZYM_NEXT();
    ZYM_JCMP(roJEqI, ==, I(ip->C))
    ZYM_JCMP(roJNeI, !=, I(ip->C))
    ZYM_JCMP(roJLtI, <, I(ip->C))
    ZYM_JCMP(roJLeI, <=, I(ip->C))
    ZYM_JCMP(roJGtI, >, I(ip->C))
    ZYM_JCMP(roJGeI, >=, I(ip->C))
    ZYM_JCMP(roJEqIK, ==, ip->K.I)
    ZYM_JCMP(roJNeIK, !=, ip->K.I)
    ZYM_JCMP(roJLtIK, <, ip->K.I)
    ZYM_JCMP(roJLeIK, <=, ip->K.I)
    ZYM_JCMP(roJGtIK, >, ip->K.I)
    ZYM_JCMP(roJGeIK, >=, ip->K.I)
#undef ZYM_JCMP
  L_roJmp:
    ZYM_JUMP(ip->A);
  L_roJTrue:
    if (B(ip->B)) ZYM_JUMP(ip->A);
    ZYM_NEXT();
  L_roJFalse:
    if (!B(ip->B)) ZYM_JUMP(ip->A);
    ZYM_NEXT();
  L_roIncJLe: {
    int64_t i = I(ip->B);
    if (__builtin_add_overflow(i, int64_t(1), &i)) ZYM_NEXT();
    I(ip->B) = i;
    if (i <= I(ip->C)) ZYM_JUMP(ip->A);
    ZYM_NEXT();
  }
  L_roDecJGe: {
    int64_t i = I(ip->B);
    if (__builtin_sub_overflow(i, int64_t(1), &i)) ZYM_NEXT();
    I(ip->B) = i;
    if (i >= I(ip->C)) ZYM_JUMP(ip->A);
    ZYM_NEXT();
  }

  L_roTreeI:
    SET_I(ip->A, static_cast<const TTypedExpr*>(ip->K.P)->EvaluateInteger(exec));
    ZYM_NEXT();
  L_roTreeF:
    SET_F(ip->A, static_cast<const TTypedExpr*>(ip->K.P)->EvaluateFloat(exec));
    ZYM_NEXT();
  L_roTreeB:
    SET_B(ip->A, static_cast<const TTypedExpr*>(ip->K.P)->EvaluateBoolean(exec));
    ZYM_NEXT();
  L_roTreeExec:
    static_cast<const TProgramExpr*>(ip->K.P)->Execute(exec);
    if (exec.FlowStatus != fsNone) [[unlikely]] {
      const TFlowStatus status = exec.FlowStatus;
      exec.FlowStatus = fsNone;
      // Break and continue reach the innermost loop; exit, or either of
      // them outside every loop, ends the body.
      if (status == fsBreak && ip->B >= 0) ZYM_JUMP(ip->B);
      if (status == fsContinue && ip->C >= 0) ZYM_JUMP(ip->C);
      ip = insns + code->Insns.size() - 1;
      goto* ip->Handler;
    }
    ZYM_NEXT();

  L_roInlineEnter: {
    const TRegCallSite& s = *static_cast<const TRegCallSite*>(ip->K.P);
    exec.StepHook(s.Body->InitBlock.get());
    // At the recursion limit (or with a debugger) the call enters and
    // leaves the call stack at once: beyond the limit that raises as the
    // call would.
    if (exec.CallDepth() >= exec.Stack.Params.MaxRecursionDepth || exec.Debugging) [[unlikely]] {
      exec.EnterCallAt(s.Node, UINTPTR_MAX);
      exec.LeaveCall();
    }
    ZYM_NEXT();
  }
  L_roRefCell:
    base[ip->A].u.ref = ip->C == 0 ? base + ip->B : ip->C == 1 ? exec.Stack.Cells + ip->B : base[ip->B].u.ref;
    PutTag(base[ip->A], vkRefStack);
    ZYM_NEXT();
  L_roCopyCells: {
    // Unmanaged cells, copied as their two halves.
    const Variant* from = ip->K.I == 0 ? base + ip->B : ip->K.I == 1 ? exec.Stack.Cells + ip->B : base[ip->B].u.ref;
    Variant* to = base + ip->A;
    for (int32_t i = 0; i < ip->C; ++i) {
      to[i].u.b = from[i].u.b;
      uint64_t tag;
      std::memcpy(&tag, reinterpret_cast<const char*>(from + i) + 8, sizeof tag);
      std::memcpy(reinterpret_cast<char*>(to + i) + 8, &tag, sizeof tag);
    }
    ZYM_NEXT();
  }
  L_roCallCheck: {
    // With a debugger attached the callee runs on the tree, as does a
    // routine given another executable since the code was made.
    const TRegCallSite& s = *static_cast<const TRegCallSite*>(ip->K.P);
    if (exec.Debugging || s.Routine->Executable() != s.Exec || !s.Body->RegCode) [[unlikely]] {
      ip = insns + ip->A;
      goto* ip->Handler;
    }
    ZYM_NEXT();
  }
  L_roCall: {
    const TRegCallSite& s = *static_cast<const TRegCallSite*>(ip->K.P);
    const TzymProcedure* callee = s.Body;
    if (ip->B >= 0 && (exec.Debugging || s.Routine->Executable() != s.Exec || !callee->RegCode)) [[unlikely]] {
      ip = insns + ip->B;
      goto* ip->Handler;
    }
    TCallRecord& r = records.push(TCallRecord{code, ip, base, exec.Stack.TopIndex, kIdle});
    Variant* area = exec.Stack.Reserve(s.ParamCells + callee->CellCount());
    Variant* frame = area + s.ParamCells;
    r.Stage = kReserved;
    // The cells above the stack's top are empty: a scalar argument is
    // written as its payload and its tag word.
    const TRegArg* a = code->Args.data() + s.FirstArg;
    for (int32_t i = 0; i < s.ArgCount; ++i, ++a) {
      Variant& c = frame[a->Offset];
      if (a->Kind == rakScalar) [[likely]] {
        c.u.b = B(a->Slot);
        PutTag(c, a->Tag);
      } else {
        PassCell(exec, base, *a, c);
      }
    }
    if (s.ResultTag) {
      frame[s.ResultOffset].u.b = 0;
      PutTag(frame[s.ResultOffset], s.ResultTag);
    }
    entering = true;
    code = callee->RegCode.get();
    insns = code->Insns.data();
    ip = insns;
    base = frame;
    exec.Stack.EnterFrameAt(s.Level, int32_t(frame - exec.Stack.Cells));
    r.Stage = kFramed;
    // A register call takes no native stack; it counts against the
    // native-stack budget as much as a tree call of a plain body does, so
    // the budget bounds deep recursion on both paths alike.
    exec.EnterCallAt(s.Node, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) -
                                 uintptr_t(records.Count) * kNativeBytesPerCall);
    // A debugger told of the call may have run script code that moved the
    // records: the record is looked up again.
    records.back().Stage = kCalled;
    exec.ActiveProgram = callee;
    exec.StepHook(callee->InitBlock.get());
    entering = false;
    goto* ip->Handler;
  }
  L_roRet: {
    if (records.size() == entry) return;
    const TCallRecord& r = records.back();
    const TRegCallSite& s = r.Site();
    const uint64_t result = B(s.ResultOffset);
    exec.LeaveCall();
    exec.Stack.LeaveFrameKeepingTop(s.Level, int32_t(r.Base - exec.Stack.Cells));
    if (code->FrameUnmanaged)
      exec.Stack.DropUnmanaged(exec.Stack.TopIndex - r.Area);
    else
      exec.Stack.Drop(exec.Stack.TopIndex - r.Area);
    code = r.Code;
    insns = code->Insns.data();
    ip = r.At;
    base = r.Base;
    records.pop_back();
    if (ip->C) {
      B(ip->A) = result;
      PutTag(base[ip->A], s.ResultTag);
    }
    ZYM_NEXT();
  }
  } catch (...) {
    Unwind(exec, entry, code, ip, entering);
    throw;
  }
#undef ZYM_NEXT
#undef ZYM_JUMP
#undef I
#undef F
#undef B
#undef SET_I
#undef SET_F
#undef SET_B
}

}  // namespace

void ThreadRegCode(TRegCode& code) {
  const void* const* labels = nullptr;
  Interpret(nullptr, nullptr, &labels);
  for (TRegInsn& insn : code.Insns) insn.Handler = labels[insn.Op];
}

// A call starts with the flow status fsNone, and the code consumes every
// status a tree statement leaves, so the body ends with fsNone as well.
void RunRegisterBody(TzymExecution& exec, const TzymProcedure& body) {
  exec.ActiveProgram = &body;
  exec.StepHook(body.InitBlock.get());
  Interpret(&exec, body.RegCode.get());
}

}  // namespace zym
