// Calls through a frame: argument lists, the push plan, the frame guard and
// the typed result reads of TFuncExpr.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/procedure_call.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/exec/var_op_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

namespace {

bool IsCallNode(const TTypedExpr* e) { return e->Class().InheritsFrom(TFuncExprBase::StaticClass()); }
bool IsDataNode(const TTypedExpr* e) { return e->Class().InheritsFrom(TDataExpr::StaticClass()); }

TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->BaseTypeOf() : nullptr; }

// An open array type: a parameter of that type refers to a block whose
// cells from the referenced one on are the elements.
bool IsOpenArray(TTypeSymbol* t) {
  TTypeSymbol* b = Unaliased(t);
  return b && b->IsOfClass(TOpenArraySymbol::StaticClass());
}

// How a by-value cell of parameter type `param` is written from `arg`. A
// base parameter type decides (so an Integer argument of a Float parameter
// arrives as a Float, which the parameter's typed reads require); for
// Variant and reference parameters the argument's type picks the typed
// evaluation.
uint8_t ValueKind(TTypeSymbol* param, const TTypedExpr* arg) {
  TCellKind k = CellKindOf(param);
  if (k == ckOther || k == ckObject) k = CellKindOf(arg->ExprType());
  switch (k) {
    case ckInteger: return pkInteger;
    case ckFloat: return pkFloat;
    case ckBoolean: return pkBoolean;
    case ckString: return IsExactly<TConstStringExpr>(*arg) ? pkConstString : pkString;
    default: return pkVariant;
  }
}

uint8_t ResultKind(TTypeSymbol* type) {
  switch (CellKindOf(type)) {
    case ckInteger: return pkResultInteger;
    case ckFloat: return pkResultFloat;
    case ckString: return pkResultString;
    case ckBoolean: return pkResultBoolean;
    // A class result starts nil; a dynamic array starts as an empty array
    // of its own, which its type's FillDefault makes.
    case ckObject: {
      TTypeSymbol* base = Unaliased(type);
      return base && base->IsOfClass(TClassSymbol::StaticClass()) ? pkResultEmpty : pkResult;
    }
    default: return pkResult;
  }
}

// The step for argument `arg` of parameter `p`, in the order lazy, open
// array, by reference, several cells, then by the value's kind.
void ChooseKind(TPushStep& s, TParamSymbol* p, const TTypedExpr* arg) {
  TTypeSymbol* type = p->SymType();
  const bool data = IsDataNode(arg);
  if (p->IsOfClass(TLazyParamSymbol::StaticClass())) {
    s.Kind = pkLazy;
    return;
  }
  if (IsOpenArray(type)) {
    TTypeSymbol* argType = Unaliased(arg->ExprType());
    if (IsExactly<TArrayConstantExpr>(*arg)) {
      s.Kind = pkOpenConst;
    } else if (argType && argType->IsOfClass(TDynamicArraySymbol::StaticClass())) {
      s.Kind = pkOpenDynamic;
    } else if (IsOpenArray(argType) && data) {
      s.Kind = pkOpenForward;
    } else {
      // A static array (or any other run of cells) is copied into a block
      // of its own, since the callee addresses the elements through one.
      ZYM_ASSERT(data, "zymExprs");
      s.Kind = pkOpenCopy;
      s.Size = argType ? argType->Size() : 1;
    }
    return;
  }
  if (p->IsOfClass(TByRefParamSymbol::StaticClass())) {
    if (data && !IsCallNode(arg)) {
      s.Kind = (IsExactly<TVarParamExpr>(*arg) || IsExactly<TConstParamExpr>(*arg)) ? pkVarForward : pkVarRef;
      return;
    }
    // A private copy in temporary cells, of the whole value: a record
    // result passed to a const parameter keeps all its cells.
    s.Kind = pkTempRef;
    s.Size = type ? std::max(type->Size(), 1) : 1;
    if (s.Size == 1) {
      s.ValueKind = ValueKind(type, arg);
    } else {
      ZYM_ASSERT(data, "zymExprs");
      s.ValueKind = pkBlock;
    }
    return;
  }
  s.Size = std::max(p->Size(), 1);
  if (s.Size > 1) {
    ZYM_ASSERT(data, "zymExprs");
    s.Kind = CellsStayUnmanaged(type) ? pkUnmanagedBlock : pkBlock;
    return;
  }
  s.Kind = ValueKind(type, arg);
}

// The cells of a fresh parameter area are empty, so a plain reference is
// written field by field.
inline void SetStackRef(Variant& c, Variant* target) noexcept {
  c.u.ref = target;
  c.vt = vkRefStack;
}

// A reference cell over the cells at `p`: a raw pointer into the stack, or
// the owning block (counted) and the index.
inline void StoreRef(Variant& c, const TDataPtr& p) {
  if (!p.owner) {
    SetStackRef(c, p.p);
  } else {
    c = Variant::BlockRef(p.owner, int32_t(p.p - p.owner->Cells()));
  }
}

// A reference to cell 0 of `block`; an empty block stands for no elements.
void StoreBlockRef(Variant& c, CellBlock* block) {
  if (block) {
    c = Variant::BlockRef(block, 0);
    return;
  }
  CellBlock* empty = CellBlock::Allocate(0, 0);
  c = Variant::BlockRef(empty, 0);
  empty->Release();
}

// The cells a call reserves lie above the stack's top, which are always
// empty: a scalar cell is written as its two 8-byte halves, the payload and
// the tag word (aux 0, the kind, unmanaged). Building a 16-byte temporary
// and copying it would store two halves and reload them as one, which the
// processor cannot forward from its store buffer.
constexpr uint64_t TagWord(uint16_t kind) noexcept {
  static_assert(offsetof(Variant, aux) == 8 && offsetof(Variant, vt) == 12 && offsetof(Variant, managed) == 14 &&
                offsetof(Variant, spare) == 15);
  return uint64_t(kind) << 32;
}
[[gnu::always_inline]] inline void PutTagWord(Variant& c, uint64_t tag) noexcept {
  std::memcpy(reinterpret_cast<char*>(&c) + 8, &tag, sizeof tag);
}
[[gnu::always_inline]] inline void PutTag(Variant& c, uint16_t kind) noexcept { PutTagWord(c, TagWord(kind)); }
[[gnu::always_inline]] inline void PutInt(Variant& c, int64_t v) noexcept {
  c.u.i = v;
  PutTag(c, varInt64);
}
[[gnu::always_inline]] inline void PutFloat(Variant& c, double v) noexcept {
  c.u.d = v;
  PutTag(c, varDouble);
}
[[gnu::always_inline]] inline void PutBool(Variant& c, bool v) noexcept {
  c.u.b = v ? 1 : 0;
  PutTag(c, varBoolean);
}

// By-value cells other than scalars are stored whole as well.
[[gnu::always_inline]] inline void WriteValue(TzymExecution& e, uint8_t kind, const TTypedExpr* arg, Variant& c, int32_t size) {
  switch (kind) {
    case pkInteger: PutInt(c, arg->EvaluateInteger(e)); break;
    case pkFloat: PutFloat(c, arg->EvaluateFloat(e)); break;
    case pkBoolean: PutBool(c, arg->EvaluateBoolean(e)); break;
    case pkString: {
      UnicodeString v;
      arg->EvaluateString(e, v);
      c.SetString(std::move(v));
      break;
    }
    case pkConstString: c.SetString(static_cast<const TConstStringExpr*>(arg)->Value); break;
    case pkBlock: {
      TDataPtr from = static_cast<const TDataExpr*>(arg)->DataPointer(e);
      CopyCellRunIntoEmpty(from.p, &c, size);
      break;
    }
    default: arg->EvaluateIntoVariant(e, c); break;
  }
}

// The string of a result cell, taken over without touching its count.
inline void TakeString(Variant& c, UnicodeString& out) {
  if (c.vt == varString) {
    out = UnicodeString::AdoptRep(c.u.s);
    c.u.s = nullptr;
    c.managed = 0;
    c.vt = varEmpty;
  } else {
    out = c.ToString();
  }
}

inline void TakeObject(Variant& c, Ref<TScriptObj>& out) {
  if (c.vt == varUnknown) {
    out = Ref<TScriptObj>::Adopt(static_cast<TScriptObj*>(c.u.obj));
    c.u.obj = nullptr;
    c.managed = 0;
    c.vt = varEmpty;
  } else {
    out = Ref<TScriptObj>(static_cast<TScriptObj*>(c.ToInterface()));
  }
}

}  // namespace

// ---------------------------------------------------------------- TFuncExprBase

TFuncExprBase::TFuncExprBase(int16_t callerLevel, const TScriptPos& pos, TFuncSymbol* routine)
    : TPosDataExpr(pos), routine_(routine), callerLevel_(callerLevel) {
  InstallCallRuntime();
  if (routine) SetExprType(routine->SymType());
}

TFuncExprBase::~TFuncExprBase() = default;

void TFuncExprBase::AddArg(Ref<TTypedExpr> arg) { args_.push_back(std::move(arg)); }

void TFuncExprBase::ClearArgs() { args_.clear(); }

void TFuncExprBase::TakeArgs(TFuncExprBase& other) {
  args_ = std::move(other.args_);
  other.args_.clear();
}

void TFuncExprBase::SetResultIndex(TzymProgram& prog, bool automatic, int32_t index) {
  if (!automatic) {
    resultIndex_ = index;
    return;
  }
  TResultSymbol* result = routine_ ? routine_->Result() : nullptr;
  if (result && result->Size() > 1) resultIndex_ = prog.ReserveFrameCells(result->Size());
}

TParamSymbol* TFuncExprBase::NextExpectedParam() const {
  const int32_t n = ArgCount();
  return routine_ && n < routine_->ParamTotal() ? routine_->Param(n) : nullptr;
}

void TFuncExprBase::Initialize(TzymProgram&) {
  if (routine_ && routine_->Executable()) routine_->Executable()->PrepareCall(this);
}

void TFuncExprBase::ReplaceRoutine(TzymProgram&, TFuncSymbol* routine) {
  if (routine_ && routine_->Kind() != rkConstructor) SetExprType(routine->SymType());
  routine_ = routine;
}

TExprBase* TFuncExprBase::GetSubExpr(int32_t index) const {
  return index >= 0 && index < ArgCount() ? Arg(index) : nullptr;
}

bool TFuncExprBase::EvaluateCells(TzymExecution&, Variant*) const { return false; }

Ref<TProgramExpr> TFuncExprBase::Simplify(TzymProgram& prog, TzymExecution& exec) {
  Ref<TProgramExpr> self(this);
  if (!routine_ || !routine_->Stateless() || !ExprType()) return self;
  for (const Ref<TTypedExpr>& a : args_)
    if (!a->HasConstantValue()) return self;
  const int32_t size = ExprType()->Size();
  try {
    if (size > 1) {
      TData cells(size);
      if (!EvaluateCells(exec, cells.Cells())) return self;
      return CreateConstantFromData(prog, ExprType(), cells, 0);
    }
    Variant v;
    EvaluateIntoVariant(exec, v);
    return CreateConstant(prog, ExprType(), v);
  } catch (const EScriptError& e) {
    // The compile-time execution goes on folding: the failed call must not
    // stay its failure point.
    exec.ForgetFailurePoint();
    // A wrapped error names the class it replaced and keeps its position.
    UnicodeString cls = e.RawClassName.IsEmpty() ? UnicodeString(e.ClassName()) : e.RawClassName;
    if (prog.CompileMsgs)
      prog.CompileMsgs->AddErrorFmt(e.Pos, kEvaluationFailed, {routine_->Name(), cls, e.Message()}, ekCompilerError);
  } catch (const Exception& e) {
    exec.ForgetFailurePoint();
    if (prog.CompileMsgs)
      prog.CompileMsgs->AddErrorFmt(Pos, kEvaluationFailed,
                                    {routine_->Name(), UnicodeString(e.ClassName()), e.Message()}, ekCompilerError);
  }
  return self;
}

// ---------------------------------------------------------------- TCallFrame

// Whatever the call had done is undone in reverse; nothing here may raise.
// A call starts with the flow status fsNone (the body does not save it), so
// that is the status the caller gets back, whatever the callee had set.
void TCallFrame::Unwind() noexcept {
  UnwindAt(exec_, node_, level_, area_, oldBase_, stage_);
  stage_ = kIdle;
  cells_ = 0;
}

void TCallFrame::UnwindAt(TzymExecution& exec, const TExprBase* node, int16_t level, Variant* area,
                          int32_t oldBase, uint8_t stage) noexcept {
  exec.FlowStatus = fsNone;
  try {
    exec.NoteFailurePoint(node);
  } catch (...) {
    // Out of memory recording the location: the error itself goes on.
  }
  if (stage == kCalled) {
    try {
      exec.LeaveCall();
    } catch (...) {
      // A debugger failing on the way out does not stop the unwinding.
    }
  }
  // Everything from the reserved area up goes, the callee's locals too.
  const int32_t top = exec.Stack.TopIndex;
  if (stage >= kFramed) exec.Stack.LeaveFrameKeepingTop(level, oldBase);
  const int32_t first = int32_t(area - exec.Stack.Cells);
  if (top > first) exec.Stack.Drop(top - first);
}

// ---------------------------------------------------------------- TFuncExpr

TFuncExpr::TFuncExpr(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine)
    : TFuncExprBase(prog.NestingLevel(), pos, routine) {}

TFuncExpr::TFuncExpr(int16_t callerLevel, const TScriptPos& pos, TFuncSymbol* routine)
    : TFuncExprBase(callerLevel, pos, routine) {}

TPushPlan TFuncExpr::BuildPlan(TFuncSymbol* routine, const Ref<TTypedExpr>* args, int32_t argCount) {
  TPushPlan plan;
  const int32_t n = routine->ParamTotal();
  plan.Steps.reserve(size_t(n) + 1);
  for (int32_t i = 0; i < n; ++i) {
    TParamSymbol* p = routine->Param(i);
    TPushStep s;
    s.Param = p;
    s.ParamIndex = int16_t(i);
    s.Offset = p->FrameOffset();
    s.Type = p->SymType();
    if (i >= argCount) {
      // The compiler passes every argument; a missing one can only take
      // the parameter's default.
      ZYM_ASSERT(p->IsOfClass(TParamSymbolWithDefaultValue::StaticClass()), "zymExprs");
      s.Kind = pkDefault;
      s.Size = std::max(p->Size(), 1);
    } else {
      s.Arg = args[i].get();
      ChooseKind(s, p, s.Arg);
    }
    if (s.Kind == pkTempRef) {
      s.TempOffset = plan.TempCells;
      plan.TempCells += s.Size;
    }
    plan.Steps.push_back(s);
  }
  if (TResultSymbol* result = routine->Result()) {
    TPushStep s;
    s.Offset = result->FrameOffset();
    s.Type = result->SymType();
    s.Size = std::max(result->Size(), 1);
    s.Kind = ResultKind(s.Type);
    plan.Steps.push_back(s);
  }
  return plan;
}

[[gnu::always_inline]] inline void TFuncExpr::RunPlan(TzymExecution& e, const TPushPlan& plan, Variant* area, Variant* base,
                        const TFuncSymbol* late) {
  for (const TPushStep& s : plan.Steps) {
    int32_t offset = s.Offset;
    if (late) [[unlikely]]
      offset = s.ParamIndex >= 0 ? late->Param(s.ParamIndex)->FrameOffset() : late->Result()->FrameOffset();
    Variant& c = base[offset];
    switch (s.Kind) {
      case pkInteger: PutInt(c, s.Arg->EvaluateInteger(e)); break;
      case pkFloat: PutFloat(c, s.Arg->EvaluateFloat(e)); break;
      case pkBoolean: PutBool(c, s.Arg->EvaluateBoolean(e)); break;
      case pkString:
      case pkConstString:
      case pkVariant:
      case pkBlock: WriteValue(e, s.Kind, s.Arg, c, s.Size); break;
      case pkUnmanagedBlock: {
        // Records and arrays of Integers, Floats and Booleans: the cells
        // are plain bytes on both sides.
        TDataPtr from = static_cast<const TDataExpr*>(s.Arg)->DataPointer(e);
        std::memcpy(static_cast<void*>(&c), from.p, size_t(s.Size) * sizeof(Variant));
        break;
      }
      case pkVarRef: StoreRef(c, static_cast<const TDataExpr*>(s.Arg)->DataPointer(e)); break;
      case pkVarForward: c = static_cast<const TByRefParamExpr*>(s.Arg)->RefCell(e); break;
      case pkTempRef: {
        Variant* temp = area + s.TempOffset;
        WriteValue(e, s.ValueKind, s.Arg, *temp, s.Size);
        SetStackRef(c, temp);
        break;
      }
      case pkOpenConst: {
        TData block = static_cast<const TArrayConstantExpr*>(s.Arg)->EvaluateIntoBlock(e);
        StoreBlockRef(c, block.Block());
        break;
      }
      case pkOpenForward: {
        TDataPtr from = static_cast<const TDataExpr*>(s.Arg)->DataPointer(e);
        ZYM_ASSERT(from.owner, "zymExprs");
        StoreRef(c, from);
        break;
      }
      case pkOpenCopy: {
        TDataPtr from = static_cast<const TDataExpr*>(s.Arg)->DataPointer(e);
        TData block(s.Size);
        CopyCellRun(from.p, block.Cells(), s.Size);
        StoreBlockRef(c, block.Block());
        break;
      }
      case pkOpenDynamic: {
        Ref<TScriptObj> arr;
        s.Arg->EvaluateObject(e, arr);
        StoreBlockRef(c, arr ? arr->Data.Block() : nullptr);
        break;
      }
      case pkLazy:
        c.u.lazy = s.Arg;
        c.aux = e.Stack.FrameBase;
        c.vt = vkLazy;
        break;
      case pkDefault: {
        const TData& d = static_cast<const TParamSymbolWithDefaultValue*>(s.Param)->DefaultValue();
        CopyCellRunIntoEmpty(d.Cells(), &c, std::min(s.Size, d.Length()));
        break;
      }
      case pkResultInteger: PutInt(c, 0); break;
      case pkResultFloat: PutFloat(c, 0.0); break;
      case pkResultString: c = Variant::Str(UnicodeString()); break;
      case pkResultBoolean: PutBool(c, false); break;
      case pkResultEmpty: c.SetObject(nullptr); break;
      case pkResult: s.Type->FillDefault(TDataPtr{&c, nullptr}); break;
      default: AssertionFailure(u"zymExprs");
    }
  }
}

void TFuncExpr::Initialize(TzymProgram& prog) {
  TFuncExprBase::Initialize(prog);
  Prepare();
}

void TFuncExpr::Prepare() {
  plan_ = BuildPlan(routine_, args_.data(), ArgCount());
  PrepareTarget();
}

void TFuncExpr::PrepareTarget() {
  plain_ = IsExactly<TFuncExpr>(*this) || IsExactly<TRecordMethodExpr>(*this) || IsExactly<THelperMethodExpr>(*this);
  paramCells_ = routine_->ParamAllocator().NextOffset;
  TResultSymbol* result = routine_->Result();
  resultOffset_ = result ? result->FrameOffset() : 0;
  resultSize_ = result ? std::max(result->Size(), 1) : 0;
  bodyExec_ = nullptr;
  body_ = nullptr;
  IExecutable* x = routine_->Executable();
  if (x && IsExactly<TzymProcedureExecutable>(*x)) {
    bodyExec_ = x;
    body_ = static_cast<TzymProcedureExecutable*>(x)->Body();
  }
  lean_ = plain_ && body_ && plan_.TempCells == 0;
  refCells_.clear();
  // The parameters and the result are all declared before any call of the
  // routine is prepared; the body's locals may still come (a routine that
  // calls itself), so its cells are looked at per call.
  paramsUnmanaged_ = !routine_->ParamAllocator().MayHoldManaged;
  for (int32_t i = 0; i < routine_->ParamTotal(); ++i) {
    TParamSymbol* p = routine_->Param(i);
    if (IsExactly<TVarParamSymbol>(*p) || IsExactly<TConstParamSymbol>(*p)) refCells_.push_back(p->FrameOffset());
  }
  hasRefCells_ = !refCells_.empty();
  PrepareScalarPlan();
}

namespace {

enum TScalarKind : uint8_t {
  skInteger,      // EvaluateInteger of the argument
  skFloat,        // EvaluateFloat
  skBoolean,      // EvaluateBoolean
  skIntVarPlus,   // an Integer variable's cell plus Bits (wrapping)
  skFloatVar,     // a Float variable's cell
  skBits,         // Bits as the payload: a constant argument or the result's default
  // The steps of RunWideStep.
  skRefCell,      // a reference to a variable's cell
  skRefNode,      // a reference to the cells of a data node
  skBlockCell,    // a variable's Size cells of scalars, copied
  skBlockNode,    // a data node's Size cells of scalars, copied
};

// A variable of the current routine or a global: its cells are
// (stack.*Frame())[FrameOffset()].
bool IsPlainVariable(const TTypedExpr& e) {
  return IsExactly<TVarExpr>(e) || IsExactly<TIntVarExpr>(e) || IsExactly<TFloatVarExpr>(e) ||
         IsExactly<TStrVarExpr>(e) || IsExactly<TBoolVarExpr>(e) || IsExactly<TObjectVarExpr>(e);
}

}  // namespace

void TFuncExpr::PrepareScalarPlan() {
  scalarSteps_.clear();
  resultTagWord_ = 0;
  scalarPlan_ = false;
  // Method nodes bind Self and run the steps on a frame of their own.
  if (!lean_ && (plain_ || !body_ || plan_.TempCells != 0)) return;
  std::vector<TScalarStep> steps;
  uint64_t resultTag = 0;
  for (const TPushStep& p : plan_.Steps) {
    TScalarStep s{p.Arg, nullptr, 0, 0, p.Offset, 0, 0, 0};
    uint16_t tag = 0;
    switch (p.Kind) {
      case pkVarRef:
      case pkUnmanagedBlock: {
        const bool block = p.Kind == pkUnmanagedBlock;
        s.Size = p.Size;
        if (IsPlainVariable(*p.Arg)) {
          const auto& v = static_cast<const TVarExpr&>(*p.Arg);
          s.Kind = block ? skBlockCell : skRefCell;
          s.Frame = v.Frame();
          s.Cell = v.FrameOffset();
        } else {
          s.Kind = block ? skBlockNode : skRefNode;
        }
        steps.push_back(s);
        continue;
      }
      case pkInteger:
      case pkFloat:
      case pkBoolean: {
        const TTypedExpr& a = *p.Arg;
        s.TagWord = TagWord(p.Kind == pkInteger ? varInt64 : p.Kind == pkFloat ? varDouble : varBoolean);
        s.Kind = p.Kind == pkInteger ? skInteger : p.Kind == pkFloat ? skFloat : skBoolean;
        const TIntVarExpr* var = nullptr;
        int64_t plus = 0;
        if (p.Kind == pkInteger && IsExactly<TIntVarExpr>(a)) {
          var = static_cast<const TIntVarExpr*>(&a);
        } else if (p.Kind == pkInteger && IsExactly<TAddIntVarConstExpr>(a)) {
          var = static_cast<const TIntVarExpr*>(static_cast<const TBinaryOpExpr&>(a).Left.get());
          plus = static_cast<const TAddIntVarConstExpr&>(a).Constant;
        } else if (p.Kind == pkInteger && IsExactly<TSubIntVarConstExpr>(a)) {
          var = static_cast<const TIntVarExpr*>(static_cast<const TBinaryOpExpr&>(a).Left.get());
          plus = int64_t(0 - uint64_t(static_cast<const TSubIntVarConstExpr&>(a).Constant));
        }
        if (var) {
          s.Kind = skIntVarPlus;
          s.Frame = var->Frame();
          s.Cell = var->FrameOffset();
          s.Bits = plus;
        } else if (p.Kind == pkFloat && IsExactly<TFloatVarExpr>(a)) {
          const auto& v = static_cast<const TFloatVarExpr&>(a);
          s.Kind = skFloatVar;
          s.Frame = v.Frame();
          s.Cell = v.FrameOffset();
        } else if (p.Kind == pkInteger && IsExactly<TConstIntExpr>(a)) {
          s.Kind = skBits;
          s.Bits = static_cast<const TConstIntExpr&>(a).Value;
        } else if (p.Kind == pkFloat && IsExactly<TConstFloatExpr>(a)) {
          s.Kind = skBits;
          std::memcpy(&s.Bits, &static_cast<const TConstFloatExpr&>(a).Value, sizeof(double));
        }
        steps.push_back(s);
        continue;
      }
      // The defaults of scalar and reference results are a zero payload
      // under their tag: 0, 0.0, False, the empty string, nil.
      case pkResultInteger: tag = varInt64; break;
      case pkResultFloat: tag = varDouble; break;
      case pkResultString: tag = varString; break;
      case pkResultBoolean: tag = varBoolean; break;
      case pkResultEmpty: tag = varUnknown; break;
      default: return;
    }
    // The result's step comes last, after the arguments.
    ZYM_ASSERT(p.Offset == resultOffset_, "zymExprs");
    resultTag = TagWord(tag);
  }
  scalarSteps_ = std::move(steps);
  resultTagWord_ = resultTag;
  scalarPlan_ = true;
}

void TFuncExpr::ReplaceRoutine(TzymProgram& prog, TFuncSymbol* routine) {
  TFuncExprBase::ReplaceRoutine(prog, routine);
  plan_ = TPushPlan();
  paramCells_ = -1;
  bodyExec_ = nullptr;
  body_ = nullptr;
  lean_ = false;
  paramsUnmanaged_ = false;
  refCells_.clear();
  hasRefCells_ = false;
  scalarSteps_.clear();
  resultTagWord_ = 0;
  scalarPlan_ = false;
}

TFuncSymbol* TFuncExpr::FindRoutine(TzymExecution&, Variant*) const { return routine_; }

void TFuncExpr::InvokeRoutine(TzymExecution& exec, TFuncSymbol* routine) {
  IExecutable* x = routine->Executable();
  if (!x) [[unlikely]]
    RaiseBodilessCall(exec, routine);
  x->Invoke(exec, routine);
}

void TFuncExpr::RunCallWith(TzymExecution& exec, TCallFrame& frame, Variant* base, const TPushPlan& plan,
                            const TFuncSymbol* late) const {
  TFuncSymbol* routine = FindRoutine(exec, base);
  RunPlan(exec, plan, frame.Area(), base, late);
  // A dispatched routine (a virtual method's override) is most often a
  // script routine too: its body runs in the frame like the node's own.
  const IExecutable* x = routine->Executable();
  const TzymProcedure* body = x == bodyExec_ ? body_
                              : x && IsExactly<TzymProcedureExecutable>(*x)
                                  ? static_cast<const TzymProcedureExecutable*>(x)->Body()
                                  : nullptr;
  if (body && !body->HasConditions()) [[likely]] {
    frame.EnterWithLocals(body->CellCount());
    body->RunBodyInFrame(exec);
    frame.LeaveWithLocals();
    return;
  }
  frame.Enter();
  if (body)
    body->RunBody(exec);
  else
    InvokeRoutine(exec, routine);
  frame.Leave();
}

Ref<TProgramExpr> TFuncExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  // A node without its plan is not ready to run yet.
  if (paramCells_ < 0) return Ref<TProgramExpr>(this);
  return TFuncExprBase::Simplify(prog, exec);
}

[[gnu::always_inline]] inline void TFuncExpr::RunScalarSteps(TzymExecution& e, Variant* base) const {
  for (const TScalarStep& s : scalarSteps_) {
    Variant& c = base[s.Offset];
    uint64_t bits;
    if (s.Kind == skIntVarPlus) {
      bits = uint64_t((e.Stack.*s.Frame)[s.Cell].IntRef()) + uint64_t(s.Bits);
    } else if (s.Kind == skBits) {
      bits = uint64_t(s.Bits);
    } else if (s.Kind == skInteger) {
      bits = uint64_t(s.Arg->EvaluateInteger(e));
    } else if (s.Kind == skFloat) {
      const double d = s.Arg->EvaluateFloat(e);
      std::memcpy(&bits, &d, sizeof bits);
    } else if (s.Kind == skFloatVar) {
      const double d = (e.Stack.*s.Frame)[s.Cell].FloatRef();
      std::memcpy(&bits, &d, sizeof bits);
    } else if (s.Kind == skBoolean) {
      bits = s.Arg->EvaluateBoolean(e) ? 1 : 0;
    } else {
      RunWideStep(e, s, c);
      continue;
    }
    c.u.b = bits;
    PutTagWord(c, s.TagWord);
  }
  if (resultTagWord_) {
    Variant& r = base[resultOffset_];
    r.u.b = 0;
    PutTagWord(r, resultTagWord_);
  }
}

[[gnu::always_inline]] inline void TFuncExpr::RunWideStep(TzymExecution& e, const TScalarStep& s, Variant& c) {
  if (s.Kind == skRefCell) {
    c.u.ref = &(e.Stack.*s.Frame)[s.Cell];
    PutTagWord(c, TagWord(vkRefStack));
  } else if (s.Kind == skBlockCell) {
    // Records and arrays of Integers, Floats and Booleans: plain bytes on
    // both sides.
    std::memcpy(static_cast<void*>(&c), &(e.Stack.*s.Frame)[s.Cell], size_t(s.Size) * sizeof(Variant));
  } else if (s.Kind == skBlockNode) {
    TDataPtr from = static_cast<const TDataExpr*>(s.Arg)->DataPointer(e);
    std::memcpy(static_cast<void*>(&c), from.p, size_t(s.Size) * sizeof(Variant));
  } else {
    StoreRef(c, static_cast<const TDataExpr*>(s.Arg)->DataPointer(e));
  }
}

[[gnu::always_inline]] inline bool TFuncExpr::UnmanagedLeanCall() const noexcept {
  return lean_ && routine_->Executable() == bodyExec_ && !body_->HasConditions() && paramsUnmanaged_ &&
         !body_->CellAllocator.MayHoldManaged;
}

/* The steps of TCallFrame with nothing kept in memory on the way: each
   step that can raise has a handler of its own (no cost unless one
   raises), which unwinds as far as the call had come. The base is read at
   each call: see CallInline. */
[[gnu::always_inline]] inline Variant* TFuncExpr::CallUnmanagedFrame(TzymExecution& exec) const {
  TStackMixIn& stack = exec.Stack;
  const int16_t level = callerLevel_;
  const int32_t oldBase = stack.FrameBase;
  const int32_t cells = paramCells_ + body_->CellCount();
  const int32_t baseIndex = stack.TopIndex + paramCells_;
  Variant* area = stack.Reserve(cells);
  Variant* base = area + paramCells_;
  try {
    if (scalarPlan_) [[likely]]
      RunScalarSteps(exec, base);
    else
      RunPlan(exec, plan_, area, base, nullptr);
  } catch (...) {
    TCallFrame::UnwindAt(exec, this, level, area, oldBase, TCallFrame::kReserved);
    throw;
  }
  try {
    stack.EnterFrameAt(level, baseIndex, base);
  } catch (...) {
    // Only a saved base that could not be stored raises here: the frame
    // is switched back by hand.
    stack.FrameBase = oldBase;
    stack.FrameBaseRef = stack.Cells + oldBase;
    TCallFrame::UnwindAt(exec, this, level, area, oldBase, TCallFrame::kReserved);
    throw;
  }
  try {
    exec.EnterCall(this);
  } catch (...) {
    TCallFrame::UnwindAt(exec, this, level, area, oldBase, TCallFrame::kFramed);
    throw;
  }
  try {
    body_->RunBodyInFrame(exec);
  } catch (...) {
    TCallFrame::UnwindAt(exec, this, level, area, oldBase, TCallFrame::kCalled);
    throw;
  }
  try {
    exec.LeaveCall();
  } catch (...) {
    TCallFrame::UnwindAt(exec, this, level, area, oldBase, TCallFrame::kFramed);
    throw;
  }
  stack.LeaveFrameKeepingTop(level, oldBase);
  if (hasRefCells_) [[unlikely]]
    for (int32_t at : refCells_) base[at].Clear();
  stack.DropUnmanaged(cells);
  return base;
}

// A plain call binds nothing and dispatches nothing, so it runs the steps
// in line; every other node goes through its RunCallWith.
[[gnu::always_inline]] inline Variant* TFuncExpr::CallInline(TzymExecution& exec, TCallFrame& frame) const {
  // The common shape: a script body without conditions and a plan without
  // temporaries. Parameters and locals are reserved together and the body
  // runs on the frame between them. The body is read at each call: a
  // routine calling itself was still being compiled when its call node was
  // prepared, so its cell count was not final then.
  if (lean_ && routine_->Executable() == bodyExec_ && !body_->HasConditions()) [[likely]] {
    Variant* base = frame.ReserveFrame(paramCells_, body_->CellCount());
    if (scalarPlan_) [[likely]]
      RunScalarSteps(exec, base);
    else
      RunPlan(exec, plan_, frame.Area(), base, nullptr);
    frame.EnterAt(base);
    body_->RunBodyInFrame(exec);
    frame.LeaveWithLocals();
    if (body_->FrameUnmanagedButReferences()) {
      for (int32_t at : refCells_) base[at].Clear();
      frame.DropUnmanaged();
    }
    return base;
  }
  // A lean node is prepared; any other must be too.
  ZYM_ASSERT(paramCells_ >= 0, "zymExprs");
  Variant* base = frame.Reserve(plan_.TempCells, paramCells_);
  if (!plain_) [[unlikely]] {
    RunCallWith(exec, frame, base, plan_, nullptr);
    return base;
  }
  RunPlan(exec, plan_, frame.Area(), base, nullptr);
  if (body_ && routine_->Executable() == bodyExec_ && !body_->HasConditions()) [[likely]] {
    frame.EnterWithLocals(body_->CellCount());
    body_->RunBodyInFrame(exec);
    frame.LeaveWithLocals();
    return base;
  }
  frame.Enter();
  if (routine_->Executable() == bodyExec_ && body_)
    body_->RunBody(exec);
  else
    InvokeRoutine(exec, routine_);
  frame.Leave();
  return base;
}

Variant* TFuncExpr::Call(TzymExecution& exec, TCallFrame& frame) const { return CallInline(exec, frame); }

void TFuncExpr::PushArguments(TzymExecution& exec, Variant* base) const {
  if (scalarPlan_) [[likely]]
    RunScalarSteps(exec, base);
  else
    RunPlan(exec, plan_, base - paramCells_, base, nullptr);
}

void TFuncExpr::StoreResultCells(TzymExecution& exec, const Variant* result) const {
  CopyCellRun(result, exec.Stack.FrameBaseRef + resultIndex_, resultSize_);
}

void TFuncExpr::FetchResult(TzymExecution& exec, Variant* base, Variant& out) const {
  if (resultSize_ == 0) return;
  Variant* result = base + resultOffset_;
  if (resultIndex_ >= 0 && resultSize_ > 1) StoreResultCells(exec, result);
  out = std::move(*result);
}

Variant TFuncExpr::Evaluate(TzymExecution& exec) const {
  Variant out;
  EvaluateIntoVariant(exec, out);
  return out;
}

void TFuncExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = Call(exec, frame);
  FetchResult(exec, base, out);
}

int64_t TFuncExpr::EvaluateInteger(TzymExecution& exec) const {
  if (UnmanagedLeanCall()) [[likely]] {
    Variant* base = CallUnmanagedFrame(exec);
    return base[resultOffset_].ToInt64();
  }
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = CallInline(exec, frame);
  return base[resultOffset_].ToInt64();
}

double TFuncExpr::EvaluateFloat(TzymExecution& exec) const {
  if (UnmanagedLeanCall()) [[likely]] {
    Variant* base = CallUnmanagedFrame(exec);
    return base[resultOffset_].ToDouble();
  }
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = CallInline(exec, frame);
  return base[resultOffset_].ToDouble();
}

bool TFuncExpr::EvaluateBoolean(TzymExecution& exec) const {
  if (UnmanagedLeanCall()) [[likely]] {
    Variant* base = CallUnmanagedFrame(exec);
    return base[resultOffset_].ToBoolean();
  }
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = CallInline(exec, frame);
  return base[resultOffset_].ToBoolean();
}

void TFuncExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = CallInline(exec, frame);
  TakeString(base[resultOffset_], out);
}

void TFuncExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = Call(exec, frame);
  TakeObject(base[resultOffset_], out);
}

// A result of several cells still reaches the caller's temporaries.
void TFuncExpr::Execute(TzymExecution& exec) const {
  if (UnmanagedLeanCall()) [[likely]] {
    Variant* base = CallUnmanagedFrame(exec);
    if (resultIndex_ >= 0 && resultSize_ > 1) StoreResultCells(exec, base + resultOffset_);
    return;
  }
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = CallInline(exec, frame);
  if (resultIndex_ >= 0 && resultSize_ > 1) StoreResultCells(exec, base + resultOffset_);
}

bool TFuncExpr::EvaluateCells(TzymExecution& exec, Variant* out) const {
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = Call(exec, frame);
  CopyCellRun(base + resultOffset_, out, resultSize_);
  return true;
}

TDataPtr TFuncExpr::DataPointer(TzymExecution& exec) const {
  // Only a call with temporaries of the caller has cells that outlive it.
  ZYM_ASSERT(resultIndex_ >= 0, "zymExprs");
  {
    TCallFrame frame(exec, this, callerLevel_);
    Variant* base = Call(exec, frame);
    StoreResultCells(exec, base + resultOffset_);
  }
  return {exec.Stack.FrameBaseRef + resultIndex_, nullptr};
}

}  // namespace zym
