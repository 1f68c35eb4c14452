// Script objects: class instances, dynamic arrays and interface values are
// counted objects that live in interface cells.
//
// TScriptObj is also the interface hosts and nodes see (IScriptObj): the
// count is the inline one of TRefCountedObject, and the two questions asked
// on every field access and method call (the class, the destroyed mark) are
// plain fields of the base, read inline. The remaining operations are
// virtual.
//
// Lifetime of an instance. It is created listed in its execution's Objects
// list. When its last reference goes while it is listed, not yet destroyed
// and its execution is running, it is resurrected (its count set back to 1)
// and its script destructor runs on it, then that reference is dropped
// again; if the destructor stored Self somewhere the object stays alive,
// destroyed and still listed, and is freed when that reference goes. Once
// the run is ending (the execution no longer psRunning: stopped, or
// clearing its stack) objects are freed without a destructor. At the end of
// a run the execution strips every listed object of its cells and class,
// which breaks any cycle among them.
#pragma once

#include <cstdint>

#include "zym/exec/execution.h"
#include "zym/symbols/class_symbols.h"
#include "zym/util/celldata.h"
#include "zym/util/refcount.h"

namespace zym {

class TzymExecution;
class TScriptObj;
class TScriptObjInstance;
class TMethodSymbol;

using IScriptObj = TScriptObj;

// A class reference (a value of a class-of type) is the class symbol's
// identity as an Integer; 0 stands for none.
inline int64_t ClassRefOf(const TClassSymbol* cls) noexcept {
  return int64_t(reinterpret_cast<intptr_t>(cls));
}
inline TClassSymbol* ClassOfRef(int64_t ref) noexcept {
  return reinterpret_cast<TClassSymbol*>(intptr_t(ref));
}

// The live instances of one execution, in creation order: the list the
// execution asks for through its runtime hooks. The objects link
// themselves in and out.
class TScriptObjList final : public TzymLiveObjectList {
 public:
  explicit TScriptObjList(TzymExecution* execution = nullptr) noexcept;
  TScriptObjList(const TScriptObjList&) = delete;
  TScriptObjList& operator=(const TScriptObjList&) = delete;
  // Strips whatever is still listed.
  ~TScriptObjList() override;

  int32_t Count() const noexcept override { return count_; }
  // The end of a run: every listed object loses its execution, its cells
  // and its class, then the list's hold on it goes; objects nothing else
  // references are freed without running their destructors. Cells held for
  // field accesses on temporary objects are dropped first.
  void ReleaseAll() noexcept override;

  void Append(TScriptObj* obj) noexcept;
  void Remove(TScriptObj* obj) noexcept;
  TScriptObj* First() const noexcept { return first_; }
  TScriptObj* Last() const noexcept { return last_; }

  // The destructor an instance of `cls` gets automatically (see
  // RunAutoDestructor), remembered for the last few classes asked about.
  TMethodSymbol* AutoDestructorOf(TClassSymbol* cls) noexcept;

  TzymExecution* const Execution;

 private:
  struct TDestructorCacheEntry {
    TClassSymbol* cls = nullptr;
    TMethodSymbol* destroy = nullptr;
  };
  static constexpr int kDestructorCache = 4;

  TScriptObj* first_ = nullptr;
  TScriptObj* last_ = nullptr;
  int32_t count_ = 0;
  TDestructorCacheEntry destructors_[kDestructorCache];
};

// The object list of a program execution (made by the hook this layer
// installs); none for any other execution.
TScriptObjList* LiveObjectsOf(TzymExecution& exec) noexcept;

// Installs the object runtime's hooks: the live-object list of every new
// program execution and the factory of empty dynamic arrays. Idempotent;
// it also runs once at start-up.
void InstallObjectRuntime() noexcept;

// Keeps a cell block alive for a short while: a field of an object that
// only the evaluating node holds (a function result, say) is addressed in
// that object's block, which must outlive the object until the caller has
// used the address. The last few blocks held on this thread stay alive;
// each new hold drops the oldest, and the end of a run drops them all.
void HoldTemporaryCells(const TData& cells) noexcept;
void DropTemporaryCells() noexcept;

class TScriptObj : public TRefCountedObject {
  ZYM_CLASS(TScriptObj, TRefCountedObject)
 public:
  TScriptObj() noexcept = default;

  // The class of an instance; none for arrays, interface values and
  // stripped objects.
  TClassSymbol* ClassSymbol() const noexcept { return cls_; }
  bool Destroyed() const noexcept { return destroyed_; }

  // Virtual operations, in their fixed order.
  virtual void ClearClassSymbol() noexcept;
  // Only instances can be marked; anything else is an internal assertion.
  virtual void SetDestroyed(bool flag);
  virtual void* ExternalObject() const noexcept;
  virtual void SetExternalObject(void* host);
  // Only instances are listed in an execution; the others ignore it.
  virtual void SetExecution(TScriptObjList* objects) noexcept;

  // Host access.
  TData SharedCells() const noexcept { return Data; }
  // The object that implements this reference.
  TScriptObj* Implementor() noexcept { return this; }
  // Host access checks the index (an internal assertion outside the cells).
  Variant CellValue(int32_t index) const { return HostCell(index); }
  UnicodeString CellValueAsString(int32_t index) const { return HostCell(index).ToString(); }
  int64_t CellValueAsInteger(int32_t index) const { return HostCell(index).ToInt64(); }
  // The cell must hold an interface reference.
  TScriptObj* CellValueAsObject(int32_t index) const;

  TScriptObj* NextObject() const noexcept { return next_; }
  TScriptObj* PrevObject() const noexcept { return prev_; }

  TData Data;

 protected:
  ~TScriptObj() override = default;
  void LastReleased() const noexcept override;
  // The free itself, deferred while another script object is being freed on
  // this thread so that releasing a long chain of objects does not recurse
  // once per link.
  void FreeNow() const noexcept;

  const Variant& HostCell(int32_t index) const;

  TClassSymbol* cls_ = nullptr;
  bool destroyed_ = false;

 private:
  friend class TScriptObjList;
  TScriptObj* next_ = nullptr;
  TScriptObj* prev_ = nullptr;
};

// An instance of a script class.
class TScriptObjInstance : public TScriptObj {
  ZYM_CLASS(TScriptObjInstance, TScriptObj)
 public:
  // A new instance of `cls` with every field at its default, listed in
  // `objects` when given. A class whose size exceeds the memory available
  // raises EOutOfMemory.
  static Ref<TScriptObjInstance> Create(TClassSymbol* cls, TScriptObjList* objects);
  // Listed in the execution's object list when it has one.
  static Ref<TScriptObjInstance> Create(TClassSymbol* cls, TzymExecution& exec) {
    return Create(cls, LiveObjectsOf(exec));
  }

  void ClearClassSymbol() noexcept override;
  // Marking destroyed hands the host object to the class's destroy event
  // once, then forgets both.
  void SetDestroyed(bool flag) override;
  void* ExternalObject() const noexcept override { return external_; }
  void SetExternalObject(void* host) override { external_ = host; }
  void SetExecution(TScriptObjList* objects) noexcept override { objects_ = objects; }

  // The list this object is in, none when it is not listed.
  TScriptObjList* Objects() const noexcept { return objects_; }
  TzymExecution* Execution() const noexcept { return objects_ ? objects_->Execution : nullptr; }
  bool HasDestroyEvent() const noexcept { return onDestroy_ != nullptr; }

 protected:
  TScriptObjInstance() noexcept = default;
  ~TScriptObjInstance() override;
  void LastReleased() const noexcept override;

 private:
  void FireDestroyEvent() noexcept;

  void* external_ = nullptr;
  TScriptObjList* objects_ = nullptr;
  TObjectDestroyEvent* onDestroy_ = nullptr;  // owned copy of the class's event
};

// An interface value: an instance seen through one of the interfaces its
// class implements. Each cast makes a new one.
class TScriptInterface final : public TScriptObjInstance {
  ZYM_CLASS(TScriptInterface, TScriptObjInstance)
 public:
  TScriptInterface(TInterfaceSymbol* intf, Ref<TScriptObj> instance, TMethodSymbolArray implementations) noexcept
      : InterfaceType(intf), Instance(std::move(instance)), Implementations(std::move(implementations)) {}

  TInterfaceSymbol* const InterfaceType;
  const Ref<TScriptObj> Instance;
  // The class's methods for the interface's slots.
  const TMethodSymbolArray Implementations;
};

// ---------------------------------------------------------------- destructors

// Runs the script destructor `destroy` of `obj` (installed by the call
// nodes, which build the virtual destructor call). Exceptions propagate to
// the caller.
using TDestructorRunner = void (*)(TzymExecution& exec, TScriptObjInstance& obj, TMethodSymbol* destroy);
void SetDestructorRunner(TDestructorRunner runner) noexcept;
TDestructorRunner DestructorRunner() noexcept;

// The destructor an instance gets when its last reference goes: the public
// parameterless destructor "Destroy" of its class, when there is one, runs
// with the flow status saved and the object marked live; the object is
// marked destroyed afterwards in any case. Nothing raises out of it: a
// failure becomes a run-time error of the execution without position.
void RunAutoDestructor(TzymExecution& exec, TScriptObjInstance& obj) noexcept;
// The same with the destructor already found (none: nothing happens).
void RunAutoDestructor(TzymExecution& exec, TScriptObjInstance& obj, TMethodSymbol* destroy) noexcept;
// The public parameterless destructor "Destroy" of `cls` or its ancestors;
// none when there is none.
TMethodSymbol* FindAutoDestructor(TClassSymbol* cls) noexcept;

}  // namespace zym
