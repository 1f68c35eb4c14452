// Method calls: Self binding, virtual and interface dispatch, constructors
// and destructors, and the choice of the node for a method call.
#include <algorithm>

#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/exec/procedure_call.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

namespace {

// Puts a counted reference the caller owns into an empty cell.
inline void StoreOwned(Variant& c, TRefCountedObject* o) noexcept {
  c.Clear();
  c.vt = varUnknown;
  c.u.obj = o;
  c.managed = o ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------- TMethodExpr

TMethodExpr::TMethodExpr(TzymProgram& prog, const TScriptPos& pos, TMethodSymbol* method, Ref<TTypedExpr> base)
    : TMethodExpr(prog.NestingLevel(), pos, method, std::move(base)) {}

TMethodExpr::TMethodExpr(int16_t callerLevel, const TScriptPos& pos, TMethodSymbol* method, Ref<TTypedExpr> base)
    : TFuncExpr(callerLevel, pos, method),
      base_(std::move(base)),
      selfOffset_(method->SelfSymbol() ? method->SelfSymbol()->FrameOffset() : 0) {
  // A constructor's value is the new object: the node is typed with the
  // class (the compiler may narrow it to the base's class).
  if (method->Kind() == rkConstructor && !method->SymType()) SetExprType(method->OwnerType());
  NoteDirectBase();
}

TMethodExpr::TMethodExpr(const TMethodExpr& proto, Ref<TTypedExpr> base)
    : TFuncExpr(proto.callerLevel_, proto.Pos, proto.routine_),
      base_(std::move(base)),
      selfOffset_(proto.selfOffset_) {
  SetExprType(proto.ExprType());
  NoteDirectBase();
}

void TMethodExpr::NoteDirectBase() noexcept {
  // An interface variable is a plain TVarExpr.
  if (base_ && (IsExactly<TObjectVarExpr>(*base_) || IsExactly<TSelfVarExpr>(*base_) ||
                IsExactly<TVarExpr>(*base_))) {
    auto& var = static_cast<const TVarExpr&>(*base_);
    baseFrame_ = var.Frame();
    baseOffset_ = var.FrameOffset();
    selfBorrowed_ = IsExactly<TSelfVarExpr>(*base_);
  } else if (base_ && (IsExactly<TFieldExpr>(*base_) || IsExactly<TReadOnlyFieldExpr>(*base_))) {
    const TCellPath& path = static_cast<const TFieldExpr&>(*base_).Path();
    if (path.root == TCellPath::cpObject && !path.step) {
      baseInObject_ = true;
      baseHolder_ = path.frame;
      baseOffset_ = path.cell;
      baseField_ = path.offset;
    }
  }
}

[[gnu::always_inline]] inline const Variant* TMethodExpr::BaseCell(TzymExecution& exec) const noexcept {
  if (!baseInObject_) [[likely]]
    return &(exec.Stack.*baseFrame_)[baseOffset_];
  const TScriptObj* holder = ObjectInCell((exec.Stack.*baseHolder_)[baseOffset_]);
  if (!holder || holder->Destroyed()) [[unlikely]]
    return nullptr;
  return holder->Data.Block()->Cells() + baseField_;
}

Ref<TMethodExpr> TMethodExpr::Rebind(Ref<TTypedExpr> base) const {
  auto node = MakeRef<TMethodExpr>(*this, std::move(base));
  node->PrepareTarget();
  return node;
}

TMethodSymbol* TMethodExpr::Method() const noexcept { return static_cast<TMethodSymbol*>(routine_); }

TExprBase* TMethodExpr::GetSubExpr(int32_t index) const {
  if (index == 0) return base_.get();
  return TFuncExpr::GetSubExpr(index - 1);
}

// A nil object is passed on; a destroyed one is refused.
TScriptObj* TMethodExpr::StoreObjectSelf(TzymExecution& exec, Variant* frameBase) const {
  if (baseFrame_) [[likely]] {
    const Variant& cell = (exec.Stack.*baseFrame_)[baseOffset_];
    auto* obj = cell.vt == varUnknown ? static_cast<TScriptObj*>(cell.u.obj) : nullptr;
    if (obj && obj->Destroyed()) [[unlikely]]
      RaiseObjectAlreadyDestroyed(exec);
    if (obj) obj->Retain();
    StoreOwned(frameBase[selfOffset_], obj);
    return obj;
  }
  Ref<TScriptObj> obj;
  base_->EvaluateObject(exec, obj);
  if (obj && obj->Destroyed()) [[unlikely]]
    RaiseObjectAlreadyDestroyed(exec);
  TScriptObj* raw = obj.get();
  StoreOwned(frameBase[selfOffset_], obj.Detach());
  return raw;
}

// ---------------------------------------------------------------- the short path

void TMethodExpr::Initialize(TzymProgram& prog) {
  TFuncExpr::Initialize(prog);
  shortPath_ = spNone;
  if (!base_ || plan_.TempCells != 0 || !selfOffset_) return;
  scalarParams_ = std::all_of(plan_.Steps.begin(), plan_.Steps.end(), [](const TPushStep& s) {
    switch (s.Kind) {
      case pkInteger: case pkFloat: case pkBoolean:
      case pkResultInteger: case pkResultFloat: case pkResultBoolean: return true;
      default: return false;
    }
  });
  if (IsExactly<TMethodStaticExpr>(*this))
    shortPath_ = spStatic;
  else if (IsExactly<TMethodVirtualExpr>(*this))
    shortPath_ = spVirtual;
  else if (IsExactly<TMethodInterfaceExpr>(*this))
    shortPath_ = spInterface;
  if (shortPath_ && !baseFrame_ && !baseInObject_) shortPath_ = spIndirect;
}

void TMethodExpr::ReplaceRoutine(TzymProgram& prog, TFuncSymbol* routine) {
  TFuncExpr::ReplaceRoutine(prog, routine);
  shortPath_ = spNone;
}

namespace {

// The body a routine runs in line, or null.
const TzymProcedure* ScriptBodyOf(const IExecutable* x) noexcept {
  if (!x || !IsExactly<TzymProcedureExecutable>(*x)) return nullptr;
  const TzymProcedure* body = static_cast<const TzymProcedureExecutable*>(x)->Body();
  return body->HasConditions() ? nullptr : body;
}

}  // namespace

const TzymProcedure* TMethodExpr::DispatchMiss(const TClassSymbol* cls, const TFuncSymbol* routine) const {
  const IExecutable* x = routine->Executable();
  const TzymProcedure* body = ScriptBodyOf(x);
  if (body && !cache_.Claimed.exchange(true, std::memory_order_relaxed)) {
    cache_.Routine = routine;
    cache_.Executable = x;
    cache_.Body = body;
    cache_.Class.store(cls, std::memory_order_release);
  }
  return body;
}

// Like the plain call's cached body, a hit checks that the routine still
// has the executable it had when the entry was filled. `cls` is not null.
[[gnu::always_inline]] inline const TzymProcedure* TMethodExpr::DispatchedBody(const TClassSymbol* cls,
                                                                             const TFuncSymbol* routine) const {
  if (cache_.Class.load(std::memory_order_acquire) == cls && cache_.Routine == routine &&
      routine->Executable() == cache_.Executable) [[likely]]
    return cache_.Body;
  return DispatchMiss(cls, routine);
}

Variant* TMethodExpr::CallGeneral(TzymExecution& exec, TCallFrame& frame) const {
  Variant* base = frame.Reserve(plan_.TempCells, paramCells_);
  RunCallWith(exec, frame, base, plan_, nullptr);
  return base;
}

// FindRoutine evaluates the base into Self, raising as the node's kind
// does; what follows is RunCallWith's with the steps in line and the body
// found through the cache.
Variant* TMethodExpr::CallIndirect(TzymExecution& exec, TCallFrame& frame) const {
  Variant* base = frame.Reserve(0, paramCells_);
  TFuncSymbol* routine = FindRoutine(exec, base);
  Variant& selfCell = base[selfOffset_];
  const TScriptObj* self = ObjectInCell(selfCell);
  const TClassSymbol* cls = self ? self->ClassSymbol() : nullptr;
  const TzymProcedure* body = cls ? DispatchedBody(cls, routine) : ScriptBodyOf(routine->Executable());
  PushArguments(exec, base);
  if (body) [[likely]] {
    frame.EnterWithLocals(body->CellCount());
    body->RunBodyInFrame(exec);
    frame.LeaveWithLocals();
    if (scalarParams_ && !body->CellAllocator.MayHoldManaged) {
      selfCell.Clear();
      frame.DropUnmanaged();
    }
    return base;
  }
  // A body with conditions, or a routine that is no script body.
  frame.Enter();
  const IExecutable* x = routine->Executable();
  if (x && IsExactly<TzymProcedureExecutable>(*x))
    static_cast<const TzymProcedureExecutable*>(x)->Body()->RunBody(exec);
  else
    InvokeRoutine(exec, routine);
  frame.Leave();
  return base;
}

// The object is read before anything is reserved; it stays in its cell
// until Self holds its own reference, since nothing runs in between.
[[gnu::always_inline]] inline Variant* TMethodExpr::CallMethod(TzymExecution& exec, TCallFrame& frame) const {
  if (shortPath_ == spIndirect) return CallIndirect(exec, frame);
  const Variant* cell = BaseCell(exec);
  TScriptObj* self = cell ? ObjectInCell(*cell) : nullptr;
  if (!self) [[unlikely]]
    return CallGeneral(exec, frame);
  const TFuncSymbol* routine;
  const TzymProcedure* body;
  if (shortPath_ == spInterface) {
    if (!IsExactly<TScriptInterface>(*self)) [[unlikely]]
      return CallGeneral(exec, frame);
    auto* intf = static_cast<TScriptInterface*>(self);
    self = intf->Instance.get();
    const int32_t slot = Method()->VirtualSlot();
    if (!self || slot < 0 || size_t(slot) >= intf->Implementations.size()) [[unlikely]]
      return CallGeneral(exec, frame);
    routine = intf->Implementations[size_t(slot)];
    const TClassSymbol* cls = self->ClassSymbol();
    body = cls ? DispatchedBody(cls, routine) : ScriptBodyOf(routine->Executable());
  } else {
    if (self->Destroyed()) [[unlikely]]
      return CallGeneral(exec, frame);
    if (shortPath_ == spVirtual) {
      TClassSymbol* cls = self->ClassSymbol();
      if (!cls) [[unlikely]]
        return CallGeneral(exec, frame);
      if (cache_.Class.load(std::memory_order_acquire) == cls &&
          cache_.Routine->Executable() == cache_.Executable) [[likely]] {
        routine = cache_.Routine;
        body = cache_.Body;
      } else {
        routine = VirtualEntry(cls);
        body = DispatchMiss(cls, routine);
      }
    } else {
      routine = routine_;
      body = routine_->Executable() == bodyExec_ ? body_ : nullptr;
      if (body && body->HasConditions()) body = nullptr;
    }
  }
  if (!body) [[unlikely]]
    return CallGeneral(exec, frame);
  Variant* base = frame.ReserveFrame(paramCells_, body->CellCount());
  Variant& selfCell = base[selfOffset_];
  selfCell.u.obj = self;
  selfCell.aux = 0;
  selfCell.vt = varUnknown;
  selfCell.managed = 1;
  selfCell.spare = 0;
  if (selfBorrowed_) {
    // The cell reads as a counted reference for the length of the call, so
    // what copies Self counts its copy; it is emptied without a release
    // however the call ends.
    try {
      PushArguments(exec, base);
      frame.EnterAt(base);
      body->RunBodyInFrame(exec);
      frame.LeaveWithLocals();
    } catch (...) {
      selfCell.managed = 0;
      selfCell.vt = varEmpty;
      throw;
    }
    selfCell.managed = 0;
    selfCell.vt = varEmpty;
    if (scalarParams_ && !body->CellAllocator.MayHoldManaged) frame.DropUnmanaged();
    return base;
  }
  self->Retain();
  PushArguments(exec, base);
  frame.EnterAt(base);
  body->RunBodyInFrame(exec);
  frame.LeaveWithLocals();
  // With Self released, a frame of scalars is popped without clears; the
  // result is read from it right after. Self cannot be assigned, so its
  // cell still holds the reference taken above.
  if (scalarParams_ && !body->CellAllocator.MayHoldManaged) {
    selfCell.managed = 0;
    selfCell.vt = varEmpty;
    self->Release();
    frame.DropUnmanaged();
  }
  return base;
}

int64_t TMethodExpr::EvaluateInteger(TzymExecution& exec) const {
  if (!shortPath_) return TFuncExpr::EvaluateInteger(exec);
  TCallFrame frame(exec, this, callerLevel_);
  return CallMethod(exec, frame)[resultOffset_].ToInt64();
}

double TMethodExpr::EvaluateFloat(TzymExecution& exec) const {
  if (!shortPath_) return TFuncExpr::EvaluateFloat(exec);
  TCallFrame frame(exec, this, callerLevel_);
  return CallMethod(exec, frame)[resultOffset_].ToDouble();
}

bool TMethodExpr::EvaluateBoolean(TzymExecution& exec) const {
  if (!shortPath_) return TFuncExpr::EvaluateBoolean(exec);
  TCallFrame frame(exec, this, callerLevel_);
  return CallMethod(exec, frame)[resultOffset_].ToBoolean();
}

// The result's string or object is taken over from its cell.
void TMethodExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  if (!shortPath_) return TFuncExpr::EvaluateString(exec, out);
  TCallFrame frame(exec, this, callerLevel_);
  Variant& r = CallMethod(exec, frame)[resultOffset_];
  if (r.vt != varString) [[unlikely]] {
    out = r.ToString();
    return;
  }
  out = UnicodeString::AdoptRep(r.u.s);
  r.u.s = nullptr;
  r.managed = 0;
  r.vt = varEmpty;
}

void TMethodExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  if (!shortPath_) return TFuncExpr::EvaluateObject(exec, out);
  TCallFrame frame(exec, this, callerLevel_);
  Variant& r = CallMethod(exec, frame)[resultOffset_];
  if (r.vt != varUnknown) [[unlikely]] {
    out = Ref<TScriptObj>(static_cast<TScriptObj*>(r.ToInterface()));
    return;
  }
  out = Ref<TScriptObj>::Adopt(static_cast<TScriptObj*>(r.u.obj));
  r.u.obj = nullptr;
  r.managed = 0;
  r.vt = varEmpty;
}

void TMethodExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  if (!shortPath_) return TFuncExpr::EvaluateIntoVariant(exec, out);
  TCallFrame frame(exec, this, callerLevel_);
  FetchResult(exec, CallMethod(exec, frame), out);
}

// A result of several cells still reaches the caller's temporaries.
void TMethodExpr::Execute(TzymExecution& exec) const {
  if (!shortPath_) return TFuncExpr::Execute(exec);
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = CallMethod(exec, frame);
  if (resultIndex_ >= 0 && resultSize_ > 1) StoreResultCells(exec, base + resultOffset_);
}

TScriptObj* TMethodExpr::StoreObjectSelfChecked(TzymExecution& exec, Variant* frameBase) const {
  TScriptObj* obj = StoreObjectSelf(exec, frameBase);
  if (!obj) [[unlikely]]
    RaiseObjectNotInstantiated(exec);
  return obj;
}

TFuncSymbol* TMethodExpr::VirtualEntry(TClassSymbol* cls) const {
  const int32_t slot = Method()->VirtualSlot();
  // A method without a slot is bound statically.
  if (slot < 0 || !cls) return routine_;
  const TMethodSymbolArray& table = cls->VirtualMethodTable();
  ZYM_ASSERT(size_t(slot) < table.size(), "zymExprs");
  return table[size_t(slot)];
}

TFuncSymbol* TMethodStaticExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  StoreObjectSelf(exec, frameBase);
  return routine_;
}

TFuncSymbol* TMethodVirtualExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  TScriptObj* obj = StoreObjectSelfChecked(exec, frameBase);
  return VirtualEntry(obj->ClassSymbol());
}

TFuncSymbol* TMethodInterfaceExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  Ref<TScriptObj> value;
  base_->EvaluateObject(exec, value);
  if (!value) [[unlikely]]
    RaiseInterfaceIsNil(exec);
  ZYM_ASSERT(IsExactly<TScriptInterface>(*value), "zymExprs");
  auto* intf = static_cast<TScriptInterface*>(value.get());
  TScriptObj* instance = intf->Instance.get();
  if (instance) instance->Retain();
  StoreOwned(frameBase[selfOffset_], instance);
  const int32_t slot = Method()->VirtualSlot();
  ZYM_ASSERT(slot >= 0 && size_t(slot) < intf->Implementations.size(), "zymExprs");
  return intf->Implementations[size_t(slot)];
}

// ---------------------------------------------------------------- class methods

TClassMethodStaticExpr::TClassMethodStaticExpr(TzymProgram& prog, const TScriptPos& pos, TMethodSymbol* method,
                                               Ref<TTypedExpr> base, bool baseIsClassRef)
    : TMethodExpr(prog, pos, method, std::move(base)), baseIsClassRef_(baseIsClassRef) {}

int64_t TClassMethodStaticExpr::StoreClassSelf(TzymExecution& exec, Variant* frameBase) const {
  int64_t ref;
  if (baseIsClassRef_) {
    ref = base_->EvaluateInteger(exec);
  } else {
    Ref<TScriptObj> obj;
    base_->EvaluateObject(exec, obj);
    if (!obj) [[unlikely]]
      RaiseObjectNotInstantiated(exec);
    if (obj->Destroyed()) [[unlikely]]
      RaiseObjectAlreadyDestroyed(exec);
    ref = ClassRefOf(obj->ClassSymbol());
  }
  frameBase[selfOffset_].SetInt(ref);
  return ref;
}

TFuncSymbol* TClassMethodStaticExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  StoreClassSelf(exec, frameBase);
  return routine_;
}

TFuncSymbol* TClassMethodVirtualExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  const int64_t ref = StoreClassSelf(exec, frameBase);
  if (ref == 0) [[unlikely]]
    RaiseScriptError(exec, UnicodeString(kClassTypeIsNil));
  return VirtualEntry(ClassOfRef(ref));
}

// ---------------------------------------------------------------- constructors

TClassSymbol* TConstructorStaticExpr::EvaluateClass(TzymExecution& exec) const {
  const int64_t ref = base_->EvaluateInteger(exec);
  if (ref == 0) [[unlikely]]
    RaiseScriptError(exec, UnicodeString(kClassTypeIsNil));
  return ClassOfRef(ref);
}

// The pending host object is handed to one object only: a constructor that
// creates further objects must not give them the same host object.
TScriptObj* TConstructorStaticExpr::CreateSelf(TzymExecution& exec, Variant* frameBase, TClassSymbol* cls,
                                               bool attachHost) const {
  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(cls, ObjectListOf(exec));
  if (attachHost && exec.PendingExternalObject) {
    obj->SetExternalObject(exec.PendingExternalObject);
    exec.PendingExternalObject = nullptr;
  }
  TScriptObj* raw = obj.get();
  StoreOwned(frameBase[selfOffset_], obj.Detach());
  return raw;
}

TFuncSymbol* TConstructorStaticExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  CreateSelf(exec, frameBase, EvaluateClass(exec), true);
  return routine_;
}

// A zero class reference is refused as by the static form.
TFuncSymbol* TConstructorVirtualExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  TClassSymbol* cls = EvaluateClass(exec);
  if (cls->IsAbstract()) [[unlikely]]
    RaiseScriptError(exec, UnicodeString(kAbstractInstance));
  CreateSelf(exec, frameBase, cls, false);
  return VirtualEntry(cls);
}

TFuncSymbol* TConstructorStaticObjExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  StoreObjectSelfChecked(exec, frameBase);
  return routine_;
}

TFuncSymbol* TConstructorVirtualObjExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  TScriptObj* obj = StoreObjectSelfChecked(exec, frameBase);
  return VirtualEntry(obj->ClassSymbol());
}

// The value of a constructor call is its Self.
void TConstructorStaticExpr::FetchResult(TzymExecution&, Variant* base, Variant& out) const {
  out = std::move(base[selfOffset_]);
}

void TConstructorStaticExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = Call(exec, frame);
  FetchResult(exec, base, out);
}

Variant TConstructorStaticExpr::Evaluate(TzymExecution& exec) const {
  Variant out;
  EvaluateIntoVariant(exec, out);
  return out;
}

void TConstructorStaticExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  TCallFrame frame(exec, this, callerLevel_);
  Variant* base = Call(exec, frame);
  Variant& self = base[selfOffset_];
  out = Ref<TScriptObj>::Adopt(static_cast<TScriptObj*>(self.u.obj));
  self.u.obj = nullptr;
  self.managed = 0;
  self.vt = varEmpty;
}

void TConstructorStaticExpr::Execute(TzymExecution& exec) const {
  TCallFrame frame(exec, this, callerLevel_);
  Call(exec, frame);
}

// ---------------------------------------------------------------- destructors

TFuncSymbol* TDestructorStaticExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  StoreObjectSelf(exec, frameBase);
  return routine_;
}

TFuncSymbol* TDestructorVirtualExpr::FindRoutine(TzymExecution& exec, Variant* frameBase) const {
  TScriptObj* obj = StoreObjectSelfChecked(exec, frameBase);
  return VirtualEntry(obj->ClassSymbol());
}

void TDestructorStaticExpr::RunCallWith(TzymExecution& exec, TCallFrame& frame, Variant* base,
                                        const TPushPlan& plan, const TFuncSymbol* late) const {
  TFuncExpr::RunCallWith(exec, frame, base, plan, late);
  const Variant& self = base[selfOffset_];
  if (self.vt == varUnknown && self.u.obj) static_cast<TScriptObj*>(self.u.obj)->SetDestroyed(true);
}

// ---------------------------------------------------------------- choosing the node

namespace {

// The class a constant class-reference base names, or none.
TClassSymbol* ConstantClassOf(TTypedExpr* base) {
  if (!base || !base->Class().InheritsFrom(TConstExpr::StaticClass())) return nullptr;
  const TData& d = static_cast<TConstExpr*>(base)->Data;
  return d.Length() > 0 && d[0].vt == varInt64 ? ClassOfRef(d[0].AsInt()) : nullptr;
}

TErrorMessage* CompileError(TzymProgram& prog, const TScriptPos& pos, const UnicodeString& text) {
  return prog.CompileMsgs ? prog.CompileMsgs->AddError(pos, text) : nullptr;
}

}  // namespace

Ref<TFuncExpr> CreateMethodCall(TzymProgram& prog, TMethodSymbol* method, Ref<TTypedExpr> base, bool forceStatic,
                                const TScriptPos& pos, bool baseIsClassRef) {
  TCompositeTypeSymbol* owner = method->OwnerType();
  if (owner->IsOfClass(TInterfaceSymbol::StaticClass()))
    return MakeRef<TMethodInterfaceExpr>(prog, pos, method, std::move(base));

  if (owner->IsOfClass(TClassSymbol::StaticClass())) {
    auto* cls = static_cast<TClassSymbol*>(owner);
    if (method->IsStatic()) return MakeRef<TFuncExpr>(prog, pos, method);
    const bool isCtor = method->Kind() == rkConstructor;
    if (baseIsClassRef) {
      if (TClassSymbol* named = ConstantClassOf(base.get()); named && named->IsAbstract())
        CompileError(prog, pos, UnicodeString(isCtor ? TMethodExpr::kAbstractInstance : kAbstractClassUsage));
    }
    if (cls->IsStatic() && !method->IsClassMethod())
      CompileError(prog, pos, Format(kStaticClassInstantiation, {cls->Name()}));
    const bool isVirtual = method->IsVirtual() && !forceStatic;
    switch (method->Kind()) {
      case rkConstructor:
        if (baseIsClassRef) {
          if (isVirtual) return MakeRef<TConstructorVirtualExpr>(prog, pos, method, std::move(base));
          return MakeRef<TConstructorStaticExpr>(prog, pos, method, std::move(base));
        }
        {
          TMethodSymbol* caller = prog.EnclosingMethod();
          if ((!caller || caller->Kind() != rkConstructor) && prog.CompileMsgs)
            prog.CompileMsgs->AddWarning(pos, UnicodeString(kConstructorOnInstance));
        }
        if (isVirtual) return MakeRef<TConstructorVirtualObjExpr>(prog, pos, method, std::move(base));
        return MakeRef<TConstructorStaticObjExpr>(prog, pos, method, std::move(base));
      case rkDestructor:
        if (baseIsClassRef) CompileError(prog, pos, UnicodeString(kDestructorOnInstanceOnly));
        if (isVirtual) return MakeRef<TDestructorVirtualExpr>(prog, pos, method, std::move(base));
        return MakeRef<TDestructorStaticExpr>(prog, pos, method, std::move(base));
      default: break;
    }
    if (method->IsClassMethod()) {
      if (isVirtual) return MakeRef<TClassMethodVirtualExpr>(prog, pos, method, std::move(base), baseIsClassRef);
      return MakeRef<TClassMethodStaticExpr>(prog, pos, method, std::move(base), baseIsClassRef);
    }
    if (baseIsClassRef) CompileError(prog, pos, UnicodeString(kClassMethodExpected));
    if (isVirtual) return MakeRef<TMethodVirtualExpr>(prog, pos, method, std::move(base));
    return MakeRef<TMethodStaticExpr>(prog, pos, method, std::move(base));
  }

  if (owner->IsOfClass(TRecordSymbol::StaticClass())) {
    if (method->IsClassMethod()) return MakeRef<TFuncExpr>(prog, pos, method);
    auto call = MakeRef<TRecordMethodExpr>(prog, pos, method);
    call->AddArg(std::move(base));
    return call;
  }

  // A helper.
  ZYM_ASSERT(owner->IsOfClass(THelperSymbol::StaticClass()), "zymExprs");
  auto* helper = static_cast<THelperSymbol*>(owner);
  TTypeSymbol* helped = helper->HelpedTypeUnaliased();
  const bool plain = helped && (helped->IsOfClass(TInterfaceSymbol::StaticClass()) ||
                                !(helped->IsOfClass(TStructuredTypeSymbol::StaticClass()) ||
                                  helped->IsOfClass(TStructuredTypeMetaSymbol::StaticClass())));
  if (method->IsClassMethod() && plain) return MakeRef<TFuncExpr>(prog, pos, method);
  auto call = MakeRef<THelperMethodExpr>(prog, pos, method);
  if (base) call->AddArg(std::move(base));
  return call;
}

}  // namespace zym
