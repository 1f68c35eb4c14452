#include "zym/exec/script_obj.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>

#include "zym/exec/dynarray.h"
#include "zym/exec/execution.h"
#include "zym/lexer/messages.h"

namespace zym {

namespace {

std::atomic<TDestructorRunner> gDestructorRunner{nullptr};

// Objects whose free is waiting for the one in progress on this thread.
thread_local TScriptObj* tPendingFree = nullptr;
thread_local bool tFreeing = false;

void AppendAutoDestructorError(TzymExecution& exec, const UnicodeString& text) noexcept {
  try {
    TzymMessageList& msgs = exec.Msgs();
    msgs.SetErrorsFound(true);
    msgs.Append(MakeRef<TRuntimeErrorMessage>(&msgs, text, NullPos));
  } catch (...) {
    // Out of memory while reporting: the report is lost, the run goes on.
  }
}

}  // namespace

// ---------------------------------------------------------------- TScriptObjList

namespace {

std::unique_ptr<TzymLiveObjectList> NewLiveObjectList(TzymProgramExecution& exec) {
  return std::make_unique<TScriptObjList>(&exec);
}

// Installed before main runs; RuntimeHooks() is a function-local static, so
// the order of static initialisation does not matter.
[[maybe_unused]] const bool gObjectRuntimeInstalled = (InstallObjectRuntime(), true);

// Blocks kept alive for field accesses on temporary objects. An expression
// uses at most a couple of such addresses at once (an assignment: source
// and target), so a short ring is enough.
constexpr int kTemporaryHolds = 8;
struct TTemporaryHolds {
  TData cells[kTemporaryHolds];
  int next = 0;
};
thread_local TTemporaryHolds tTemporaryHolds;

}  // namespace

void InstallObjectRuntime() noexcept {
  // Once per process: engines made on several threads at once must not
  // write the shared hooks together.
  static const bool installed = [] {
    RuntimeHooks().NewLiveObjectList = &NewLiveObjectList;
    // Constructors list their new objects in the running execution's list.
    RuntimeHooks().ObjectList = &LiveObjectsOf;
    InstallDynamicArrayFactory();
    return true;
  }();
  (void)installed;
}

TScriptObjList* LiveObjectsOf(TzymExecution& exec) noexcept {
  if (!exec.Class().InheritsFrom(TzymProgramExecution::StaticClass())) return nullptr;
  // Every program execution's list comes from NewLiveObjectList above.
  return static_cast<TScriptObjList*>(static_cast<TzymProgramExecution&>(exec).Objects());
}

void HoldTemporaryCells(const TData& cells) noexcept {
  TTemporaryHolds& h = tTemporaryHolds;
  // The block dropped here was held several accesses ago; its cells are
  // released after the new hold is in place.
  TData old = std::move(h.cells[h.next]);
  h.cells[h.next] = cells;
  h.next = (h.next + 1) % kTemporaryHolds;
}

void DropTemporaryCells() noexcept {
  TTemporaryHolds& h = tTemporaryHolds;
  for (TData& d : h.cells) d.Clear();
  h.next = 0;
}

TScriptObjList::TScriptObjList(TzymExecution* execution) noexcept : Execution(execution) {
  InstallDynamicArrayFactory();
}

TScriptObjList::~TScriptObjList() { ReleaseAll(); }

// The classes belong to the execution's program, which outlives the list,
// so a class pointer stays a valid key.
TMethodSymbol* TScriptObjList::AutoDestructorOf(TClassSymbol* cls) noexcept {
  TDestructorCacheEntry& entry = destructors_[(reinterpret_cast<uintptr_t>(cls) >> 4) % kDestructorCache];
  if (entry.cls != cls || !cls) {
    entry.cls = cls;
    entry.destroy = FindAutoDestructor(cls);
  }
  return entry.destroy;
}

void TScriptObjList::Append(TScriptObj* obj) noexcept {
  obj->prev_ = last_;
  obj->next_ = nullptr;
  if (last_)
    last_->next_ = obj;
  else
    first_ = obj;
  last_ = obj;
  ++count_;
}

void TScriptObjList::Remove(TScriptObj* obj) noexcept {
  if (obj->prev_)
    obj->prev_->next_ = obj->next_;
  else
    first_ = obj->next_;
  if (obj->next_)
    obj->next_->prev_ = obj->prev_;
  else
    last_ = obj->prev_;
  obj->next_ = obj->prev_ = nullptr;
  if (--count_ == 0) first_ = last_ = nullptr;
}

// Three passes over the detached chain. The hold taken in the first keeps
// every listed object alive while the second empties their cells (which
// releases whatever they refer to, listed or not), so the links stay valid
// until the third pass, which clears them before dropping each hold.
// Releasing cells can free unlisted objects, whose own cells may hold
// listed ones; those are held, so nothing listed is freed before the third
// pass.
void TScriptObjList::ReleaseAll() noexcept {
  DropTemporaryCells();
  TScriptObj* first = first_;
  first_ = last_ = nullptr;
  count_ = 0;
  for (TScriptObj* o = first; o; o = o->next_) {
    o->Retain();
    o->SetExecution(nullptr);
  }
  for (TScriptObj* o = first; o; o = o->next_) {
    o->Data.Clear();
    o->ClearClassSymbol();
  }
  for (TScriptObj* o = first; o;) {
    TScriptObj* next = o->next_;
    o->next_ = o->prev_ = nullptr;
    o->Release();
    o = next;
  }
}

// ---------------------------------------------------------------- TScriptObj

void TScriptObj::ClearClassSymbol() noexcept {}
void TScriptObj::SetDestroyed(bool) { ZYM_ASSERT(false, "zymExprs"); }
void* TScriptObj::ExternalObject() const noexcept { return nullptr; }
void TScriptObj::SetExternalObject(void*) { ZYM_ASSERT(false, "zymExprs"); }
void TScriptObj::SetExecution(TScriptObjList*) noexcept {}

const Variant& TScriptObj::HostCell(int32_t index) const {
  ZYM_ASSERT(uint32_t(index) < uint32_t(Data.Length()), "zymExprs");
  return Data[index];
}

TScriptObj* TScriptObj::CellValueAsObject(int32_t index) const {
  const Variant& cell = HostCell(index);
  ZYM_ASSERT(cell.vt == varUnknown, "zymExprs");
  return static_cast<TScriptObj*>(cell.u.obj);
}

void TScriptObj::LastReleased() const noexcept { FreeNow(); }

// Freeing an object releases its cells, which can bring further objects to
// a count of 0. Those are queued (through the link fields, which a freed
// object no longer needs) and freed by the outermost call, so a chain of a
// million linked objects costs no native stack.
void TScriptObj::FreeNow() const noexcept {
  auto* self = const_cast<TScriptObj*>(this);
  self->next_ = tPendingFree;
  tPendingFree = self;
  if (tFreeing) return;
  tFreeing = true;
  while (TScriptObj* o = tPendingFree) {
    tPendingFree = o->next_;
    o->next_ = nullptr;
    delete o;
  }
  tFreeing = false;
}

// ---------------------------------------------------------------- TScriptObjInstance

Ref<TScriptObjInstance> TScriptObjInstance::Create(TClassSymbol* cls, TScriptObjList* objects) {
  ZYM_ASSERT(cls, "zymExprs");
  try {
    auto obj = Ref<TScriptObjInstance>::Adopt(new TScriptObjInstance);
    obj->cls_ = cls;
    obj->Data.SetLength(cls->InstanceSize());
    CellBlock* block = obj->Data.Block();
    for (TClassSymbol* c = cls; c; c = c->ParentClass()) {
      for (TSymbol* sym : *c->Members()) {
        if (!IsExactly<TFieldSymbol>(*sym)) continue;
        auto* field = static_cast<TFieldSymbol*>(sym);
        TTypeSymbol* type = field->SymType();
        Variant* at = obj->Data.Cells() + field->Offset();
        // The type's default first, so that a default value shorter than
        // the field still leaves every cell of the right kind.
        type->FillDefault(TDataPtr{at, block});
        const TData& defaults = field->DefaultValue();
        if (defaults.Length() > 0) CopyCellRun(defaults.Cells(), at, std::min(defaults.Length(), type->Size()));
      }
    }
    for (TClassSymbol* c = cls; c; c = c->ParentClass()) {
      if (c->OnObjectDestroy()) {
        obj->onDestroy_ = new TObjectDestroyEvent(c->OnObjectDestroy());
        break;
      }
    }
    if (objects) {
      obj->objects_ = objects;
      objects->Append(obj.get());
    }
    return obj;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemory);
  }
}

TScriptObjInstance::~TScriptObjInstance() { FireDestroyEvent(); }

void TScriptObjInstance::ClearClassSymbol() noexcept { cls_ = nullptr; }

void TScriptObjInstance::SetDestroyed(bool flag) {
  destroyed_ = flag;
  if (flag && onDestroy_) {
    // Forget both first: the event runs at most once, even if it raises.
    std::unique_ptr<TObjectDestroyEvent> event(onDestroy_);
    void* host = external_;
    onDestroy_ = nullptr;
    external_ = nullptr;
    (*event)(host);
  }
}

void TScriptObjInstance::FireDestroyEvent() noexcept {
  if (!onDestroy_) return;
  std::unique_ptr<TObjectDestroyEvent> event(onDestroy_);
  onDestroy_ = nullptr;
  try {
    (*event)(external_);
  } catch (...) {
    // A host event failing while its object is freed has nobody to tell.
  }
}

// A script destructor may store Self somewhere; the object must then not be
// freed under that reference. So the object takes a reference again for the
// duration of the destructor and drops it afterwards through the ordinary
// Release, which comes back here with the object marked destroyed: freed if
// that was the last reference, left alive (destroyed, still listed so that
// the end of the run strips it) otherwise.
void TScriptObjInstance::LastReleased() const noexcept {
  auto* self = const_cast<TScriptObjInstance*>(this);
  if (objects_) {
    TzymExecution* exec = objects_->Execution;
    if (!destroyed_ && exec && exec->ProgramState() == psRunning) {
      if (TMethodSymbol* destroy = objects_->AutoDestructorOf(cls_)) {
        Resurrect();
        RunAutoDestructor(*exec, *self, destroy);
        self->destroyed_ = true;
        Release();
        return;
      }
      self->destroyed_ = true;
    }
    objects_->Remove(self);
    self->objects_ = nullptr;
  }
  FreeNow();
}

// ---------------------------------------------------------------- destructors

void SetDestructorRunner(TDestructorRunner runner) noexcept { gDestructorRunner.store(runner); }
TDestructorRunner DestructorRunner() noexcept { return gDestructorRunner.load(std::memory_order_relaxed); }

TMethodSymbol* FindAutoDestructor(TClassSymbol* cls) noexcept {
  if (!cls) return nullptr;
  try {
    TSymbol* sym = cls->Members()->Lookup(u"Destroy", cvPublic);
    if (!sym || !sym->IsOfClass(TMethodSymbol::StaticClass())) return nullptr;
    auto* destroy = static_cast<TMethodSymbol*>(sym);
    return destroy->Kind() == rkDestructor && destroy->ParamTotal() == 0 ? destroy : nullptr;
  } catch (...) {
    return nullptr;
  }
}

void RunAutoDestructor(TzymExecution& exec, TScriptObjInstance& obj) noexcept {
  RunAutoDestructor(exec, obj, FindAutoDestructor(obj.ClassSymbol()));
}

void RunAutoDestructor(TzymExecution& exec, TScriptObjInstance& obj, TMethodSymbol* destroy) noexcept {
  if (!destroy) return;
  try {
    const TFlowStatus saved = exec.FlowStatus;
    exec.FlowStatus = fsNone;
    try {
      obj.SetDestroyed(false);
      if (TDestructorRunner runner = DestructorRunner()) runner(exec, obj, destroy);
    } catch (...) {
      exec.FlowStatus = saved;
      obj.SetDestroyed(true);
      throw;
    }
    exec.FlowStatus = saved;
    obj.SetDestroyed(true);
  } catch (const Exception& e) {
    AppendAutoDestructorError(exec, e.Message());
  } catch (const std::bad_alloc&) {
    AppendAutoDestructorError(exec, UnicodeString(kOutOfMemory));
  } catch (const std::exception& e) {
    AppendAutoDestructorError(exec, ExceptionText(e));
  } catch (...) {
    // Anything else is not an error of the script; destruction goes on.
  }
}

}  // namespace zym
