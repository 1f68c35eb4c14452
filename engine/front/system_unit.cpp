#include "zym/front/system_unit.h"

#include <memory>
#include <mutex>

#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/exec/assign_exprs.h"
#include "zym/front/internal_functions.h"
#include "zym/front/program_info.h"
#include "zym/util/format.h"

namespace zym {

namespace {

// ---------------------------------------------------------------- helpers

TClassSymbol* ClassOfSelf(TProgramInfo& info) { return ClassOfRef(info.ValueAsInteger(u"Self")); }

// The position of the call being run, for errors raised by the routine
// itself.
[[noreturn]] void RaiseAtCall(TzymExecution& exec, const char16_t* text) {
  EScriptError e{UnicodeString(text)};
  e.ScriptCallStack = exec.CaptureCallStack();
  if (!e.ScriptCallStack.empty() && e.ScriptCallStack.front().Expr) e.Pos = e.ScriptCallStack.front().Expr->Position();
  throw e;
}

TzymProgramExecution* ProgramExecutionOf(TzymExecution& exec) noexcept {
  return exec.Class().InheritsFrom(TzymProgramExecution::StaticClass()) ? static_cast<TzymProgramExecution*>(&exec)
                                                                        : nullptr;
}

void FreeExceptionContext(void* context) { delete static_cast<TzymExceptionContext*>(context); }

// Replaces the host slot of an exception object with a fresh context.
void AttachContext(TzymExecution& exec, void*& slot) {
  auto context = std::make_unique<TzymExceptionContext>();
  context->CallStack = exec.CaptureCallStack();
  FreeExceptionContext(slot);
  slot = context.release();
}

// ---------------------------------------------------------------- TObject

class TObjectDestroyMethod final : public TInternalMethod {
  ZYM_CLASS(TObjectDestroyMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*&) override {
    if (info.CallSelf) info.CallSelf->SetDestroyed(true);
  }
};

// Destroy runs virtually, so the object's own destructor is the one called.
class TObjectFreeMethod final : public TInternalMethod {
  ZYM_CLASS(TObjectFreeMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*&) override {
    TScriptObj* self = info.CallSelf;
    if (!self) return;
    if (self->Destroyed()) RaiseAtCall(*info.Execution, kObjectAlreadyDestroyed);
    TClassSymbol* cls = self->ClassSymbol();
    TSymbol* sym = cls ? cls->Members()->Lookup(u"Destroy", cvPublic) : nullptr;
    if (!sym || !sym->IsOfClass(TMethodSymbol::StaticClass())) return;
    auto* destroy = static_cast<TMethodSymbol*>(sym);
    if (destroy->IsVirtual()) destroy = cls->VirtualSlotMethod(destroy->VirtualSlot());
    Variant selfValue = Variant::Obj(self);
    RunRoutineFrame(*info.Execution, destroy, &selfValue, {});
    self->SetDestroyed(true);
  }
};

class TObjectClassNameMethod final : public TInternalMethod {
  ZYM_CLASS(TObjectClassNameMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*&) override {
    TClassSymbol* cls = ClassOfSelf(info);
    if (!cls) RaiseAtCall(*info.Execution, kClassTypeIsNil);
    info.SetResultString(cls->Name());
  }
};

class TObjectClassTypeMethod final : public TInternalMethod {
  ZYM_CLASS(TObjectClassTypeMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*&) override { info.SetResultInteger(info.ValueAsInteger(u"Self")); }
};

// The root "Object" is not a class a script can name: its children answer
// nil.
class TObjectClassParentMethod final : public TInternalMethod {
  ZYM_CLASS(TObjectClassParentMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*&) override {
    TClassSymbol* cls = ClassOfSelf(info);
    TClassSymbol* parent = cls ? cls->ParentClass() : nullptr;
    if (parent && !parent->ParentClass()) parent = nullptr;
    info.SetResultInteger(ClassRefOf(parent));
  }
};

// ---------------------------------------------------------------- Exception

class TExceptionCreateMethod final : public TInternalMethod {
  ZYM_CLASS(TExceptionCreateMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*& host) override {
    info.SetValueAsString(u"FMessage", info.ValueAsString(u"Msg"));
    AttachContext(*info.Execution, host);
  }
};

class TExceptionDestroyMethod final : public TInternalMethod {
  ZYM_CLASS(TExceptionDestroyMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo&, void*& host) override {
    FreeExceptionContext(host);
    host = nullptr;
  }
};

class TExceptionStackTraceMethod final : public TInternalMethod {
  ZYM_CLASS(TExceptionStackTraceMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*& host) override {
    auto* context = static_cast<TzymExceptionContext*>(host);
    info.SetResultString(context ? CallStackText(*context) : UnicodeString());
  }
};

class TEVarnCreateMethod final : public TInternalMethod {
  ZYM_CLASS(TEVarnCreateMethod, TInternalMethod)
 public:
  void Perform(TProgramInfo& info, void*& host) override {
    info.SetValueAsString(u"FMessage", info.ValueAsString(u"Msg"));
    info.SetValueAsString(u"FExceptionClass", info.ValueAsString(u"Cls"));
    AttachContext(*info.Execution, host);
  }
};

// ---------------------------------------------------------------- routines

class TExceptObjectFunc final : public TInternalFunction {
  ZYM_CLASS(TExceptObjectFunc, TInternalFunction)
 public:
  void Perform(TProgramInfo& info) override {
    info.SetResultVariant(Variant::Obj(CurrentExceptObject(*info.Execution)));
  }
};

// An index outside the parameters is an ordinary bounds error.
const Variant& RunParameter(TProgramInfo& info) {
  const int64_t index = info.ValueAsInteger(u"Index");
  TzymProgramExecution* exec = ProgramExecutionOf(*info.Execution);
  const int64_t count = exec ? int64_t(exec->RunParameters.size()) : 0;
  if (index < 0 || index >= count) {
    EScriptOutOfBounds e(Format(index < 0 ? kLowerBoundExceeded : kUpperBoundExceeded, {index}));
    e.ScriptCallStack = info.Execution->CaptureCallStack();
    if (!e.ScriptCallStack.empty() && e.ScriptCallStack.front().Expr)
      e.Pos = e.ScriptCallStack.front().Expr->Position();
    throw e;
  }
  return exec->RunParameters[size_t(index)];
}

class TParamFunc final : public TInternalFunction {
  ZYM_CLASS(TParamFunc, TInternalFunction)
 public:
  void Perform(TProgramInfo& info) override { info.SetResultVariant(RunParameter(info)); }
};

class TParamStrFunc final : public TInternalFunction {
  ZYM_CLASS(TParamStrFunc, TInternalFunction)
 public:
  void Perform(TProgramInfo& info) override { info.SetResultString(RunParameter(info).ToString()); }
};

class TParamCountFunc final : public TInternalFunction {
  ZYM_CLASS(TParamCountFunc, TInternalFunction)
 public:
  void Perform(TProgramInfo& info) override {
    TzymProgramExecution* exec = ProgramExecutionOf(*info.Execution);
    info.SetResultInteger(exec ? int64_t(exec->RunParameters.size()) : 0);
  }
};

// ---------------------------------------------------------------- building

template <class T>
T* Add(TSystemSymbols& table, Ref<T> sym) {
  table.AddSymbol(sym.get());
  return sym.get();
}

TClassSymbol* AddClass(TSystemSymbols& table, const char16_t* name, TClassSymbol* parent) {
  TClassSymbol* cls = Add(table, MakeRef<TClassSymbol>(UnicodeString(name), nullptr));
  if (parent) cls->SetAncestor(parent);
  return cls;
}

template <class M>
TMethodSymbol* AddMethod(TSystemSymbols& table, TClassSymbol* cls, TMethodKind kind, TMethodAttributes attributes,
                         const char16_t* name, const TParamArray& params, std::u16string_view resultType) {
  Ref<M> impl = MakeRef<M>();
  return impl->Generate(table, cls, kind, attributes, UnicodeString(name), params, resultType, cvPublic);
}

TFieldSymbol* AddField(TClassSymbol* cls, const char16_t* name, TTypeSymbol* type) {
  auto field = MakeRef<TFieldSymbol>(UnicodeString(name), type, cvProtected);
  cls->AddField(field.get());
  return field.get();
}

void AddFieldProperty(TClassSymbol* cls, const char16_t* name, TTypeSymbol* type, TFieldSymbol* field) {
  auto prop = MakeRef<TPropertySymbol>(UnicodeString(name), type, cvPublic);
  prop->SetReadAccess(field);
  prop->SetWriteAccess(field);
  cls->AddProperty(prop.get());
}

TParamArray Params(std::initializer_list<std::u16string_view> list) { return ParseInternalParams(list, {}); }

template <class F>
void AddRoutine(TSystemSymbols& table, const char16_t* name, std::initializer_list<std::u16string_view> params,
                const char16_t* resultType) {
  CreateInternalFunction<F>(table, 0, UnicodeString(resultType), Params(params), UnicodeString(name));
}

void AddTObject(TSystemSymbols& table, TClassSymbol* tobject) {
  Ref<TMethodSymbol> create =
      TMethodSymbol::Generate(table, mkConstructor, tobject, u"", {}, UnicodeString(u"Create"), {}, cvPublic);
  create->SetExecutable(MakeRef<TEmptyFunc>().get());
  create->SetIsDefault(true);
  tobject->AddMethod(create.get());
  AddMethod<TObjectDestroyMethod>(table, tobject, mkDestructor, {maVirtual}, u"Destroy", {}, u"");
  AddMethod<TObjectFreeMethod>(table, tobject, mkProcedure, {}, u"Free", {}, u"");
  AddMethod<TObjectClassNameMethod>(table, tobject, mkClassFunction, {}, u"ClassName", {}, u"String");
  // ClassType and ClassParent answer TClass, so the class reference type is
  // declared between ClassName and them; it still follows TObject in the
  // table.
  table.TypClass = Add(table, MakeRef<TClassOfSymbol>(UnicodeString(u"TClass"), tobject));
  AddMethod<TObjectClassTypeMethod>(table, tobject, mkClassFunction, {}, u"ClassType", {}, u"TClass");
  AddMethod<TObjectClassParentMethod>(table, tobject, mkClassFunction, {}, u"ClassParent", {}, u"TClass");
}

void AddException(TSystemSymbols& table, TClassSymbol* exception, TTypeSymbol* string) {
  TFieldSymbol* message = AddField(exception, u"FMessage", string);
  AddFieldProperty(exception, u"Message", string, message);
  AddMethod<TExceptionCreateMethod>(table, exception, mkConstructor, {}, u"Create", Params({u"Msg", u"String"}), u"");
  AddMethod<TExceptionDestroyMethod>(table, exception, mkDestructor, {maOverride}, u"Destroy", {}, u"");
  AddMethod<TExceptionStackTraceMethod>(table, exception, mkFunction, {}, u"StackTrace", {}, u"String");
  // The context lives in the object's host slot; an object freed without
  // its destructor still gives it back.
  exception->SetOnObjectDestroy(&FreeExceptionContext);
}

}  // namespace

void FillSystemTable(TSystemSymbols& table) {
  table.TypBoolean = Add(table, MakeRef<TBaseBooleanSymbol>());
  table.TypFloat = Add(table, MakeRef<TBaseFloatSymbol>());
  table.TypInteger = Add(table, MakeRef<TBaseIntegerSymbol>());
  table.TypString = Add(table, MakeRef<TBaseStringSymbol>());
  table.TypArrayOfString =
      Add(table, MakeRef<TDynamicArraySymbol>(UnicodeString(u"array of string"), table.TypString, table.TypInteger));
  // No language extension replaces the Variant type here.
  table.TypVariant = Add(table, MakeRef<TBaseVariantSymbol>(UnicodeString(u"Variant")));
  Add(table, MakeRef<TConstSymbol>(UnicodeString(u"Null"), table.TypVariant, Variant::Null()));
  Add(table, MakeRef<TConstSymbol>(UnicodeString(u"Unassigned"), table.TypVariant, Variant()));
  table.TypArrayOfConst =
      Add(table, MakeRef<TOpenArraySymbol>(UnicodeString(u"array of const"), table.TypVariant, table.TypInteger));
  table.TypInterface = Add(table, MakeRef<TInterfaceSymbol>(UnicodeString(u"IInterface"), nullptr));
  table.TypObject = AddClass(table, u"Object", nullptr);
  table.TypTObject = AddClass(table, u"TObject", table.TypObject);
  AddTObject(table, table.TypTObject);
  table.TypException = AddClass(table, u"Exception", table.TypTObject);
  AddException(table, table.TypException, table.TypString);
  table.TypAssertionFailed = AddClass(table, u"EAssertionFailed", table.TypException);
  TClassSymbol* evarn = table.TypEVarn = AddClass(table, u"EVarn", table.TypException);
  TFieldSymbol* exceptionClass = AddField(evarn, u"FExceptionClass", table.TypString);
  AddFieldProperty(evarn, u"ExceptionClass", table.TypString, exceptionClass);
  AddMethod<TEVarnCreateMethod>(table, evarn, mkConstructor, {}, u"Create",
                                Params({u"Cls", u"String", u"Msg", u"String"}), u"");
  table.TypCustomAttribute = AddClass(table, u"TCustomAttribute", table.TypTObject);
  AddRoutine<TExceptObjectFunc>(table, u"ExceptObject", {}, u"Exception");
  AddRoutine<TParamFunc>(table, u"Param", {u"Index", u"Integer"}, u"Variant");
  AddRoutine<TParamStrFunc>(table, u"ParamStr", {u"Index", u"Integer"}, u"String");
  AddRoutine<TParamCountFunc>(table, u"ParamCount", {}, u"Integer");
}

Ref<TSystemSymbols> BuildSystemTable() {
  InstallSystemRuntime();
  auto table = MakeRef<TSystemSymbols>();
  FillSystemTable(*table);
  TSystemOperatorTypes types;
  types.Integer = table->TypInteger;
  types.Float = table->TypFloat;
  types.Boolean = table->TypBoolean;
  types.String = table->TypString;
  types.Variant = table->TypVariant;
  types.ClassRef = table->TypClass;
  table->Operators = MakeRef<TSystemOperators>(types, &AssignFactories());
  table->Seal();
  return table;
}

TOperators* SystemOperatorsOf(TSystemSymbolTable* table) noexcept {
  if (!table || !IsExactly<TSystemSymbols>(*table)) return nullptr;
  return static_cast<TSystemSymbols*>(table)->Operators.get();
}

TSystemSymbols* SystemSymbolsOf(TzymExecution& exec) noexcept {
  const TzymProgram* prog = exec.ActiveProgram;
  if (!prog || !prog->Root || !prog->Root->Class().InheritsFrom(TzymMainProgram::StaticClass())) return nullptr;
  TSystemSymbolTable* system = static_cast<const TzymMainProgram*>(prog->Root)->SystemScope.get();
  return system && IsExactly<TSystemSymbols>(*system) ? static_cast<TSystemSymbols*>(system) : nullptr;
}

// ---------------------------------------------------------------- exception objects

namespace {

// The one-cell string field `name` of an object's class.
Variant* StringField(const TScriptObj& obj, std::u16string_view name) {
  TClassSymbol* cls = obj.ClassSymbol();
  TSymbol* sym = cls ? cls->Members()->Lookup(name, cvPrivate, &TFieldSymbol::StaticClass()) : nullptr;
  if (!sym) return nullptr;
  auto* field = static_cast<TFieldSymbol*>(sym);
  if (field->Offset() >= obj.Data.Length()) return nullptr;
  return const_cast<Variant*>(obj.Data.Cells()) + field->Offset();
}

}  // namespace

/* Made directly rather than through the script constructor: the fields are
   the ones the constructors set, and the context holds the call stack
   without a constructor entry of its own. The object is not in the
   execution's live list (its fields are strings only, so it takes part in
   no cycle and needs no destructor at the end of a run). */
Ref<TScriptObjInstance> NewExceptionObject(TzymExecution& exec, TClassSymbol* cls, const UnicodeString& message,
                                           const UnicodeString& exceptionClass) {
  ZYM_ASSERT(cls, "zymFunctions");
  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(cls, nullptr);
  if (Variant* field = StringField(*obj, u"FMessage")) field->SetString(message);
  if (Variant* field = StringField(*obj, u"FExceptionClass")) field->SetString(exceptionClass);
  void* host = nullptr;
  AttachContext(exec, host);
  obj->SetExternalObject(host);
  return obj;
}

UnicodeString ExceptionMessageOf(const TScriptObj& obj) {
  Variant* field = StringField(obj, u"FMessage");
  return field ? field->ToString() : UnicodeString();
}

TzymExceptionContext* ExceptionContextOf(const TScriptObj& obj) noexcept {
  TClassSymbol* cls = obj.ClassSymbol();
  // Only descendants of a class that frees contexts carry one.
  for (TClassSymbol* c = cls; c; c = c->ParentClass()) {
    const TObjectDestroyEvent& event = c->OnObjectDestroy();
    if (!event) continue;
    auto* target = event.target<void (*)(void*)>();
    if (target && *target == &FreeExceptionContext) return static_cast<TzymExceptionContext*>(obj.ExternalObject());
    return nullptr;
  }
  return nullptr;
}

UnicodeString CallStackText(const TzymExceptionContext& context) {
  UnicodeString text;
  bool first = true;
  for (const TzymExprLocation& loc : context.CallStack) {
    if (!loc.Expr) continue;
    if (!first) text += u"\r\n";
    text += loc.Expr->DescribeLocation(loc.Prog);
    first = false;
  }
  return text;
}

namespace {

class TSystemExceptionHooks final : public TExceptionHooks {
 public:
  UnicodeString MessageOf(TzymExecution&, TRefCountedObject& obj) const override {
    return ExceptionMessageOf(static_cast<TScriptObj&>(obj));
  }
  TClassSymbol* ClassOf(TRefCountedObject& obj) const override {
    return static_cast<TScriptObj&>(obj).ClassSymbol();
  }
  Ref<TRefCountedObject> NewHostException(TzymExecution& exec, const UnicodeString& className,
                                          const UnicodeString& message) const override {
    TSystemSymbols* system = SystemSymbolsOf(exec);
    ZYM_ASSERT(system && system->TypEVarn, "zymFunctions");
    Ref<TScriptObjInstance> obj = NewExceptionObject(exec, system->TypEVarn, message, className);
    // Its stack trace is where the failure happened, not where it is caught.
    auto* context = static_cast<TzymExceptionContext*>(obj->ExternalObject());
    if (context && !exec.FailureCallStack().empty()) context->CallStack = exec.FailureCallStack();
    return obj;
  }
  UnicodeString CalledRoutineName(const TzymExprLocation& call) const override {
    auto called = RuntimeHooks().CalledRoutine;
    TSymbol* routine = called && call.Expr ? called(call.Expr) : nullptr;
    return routine ? routine->FullName() : UnicodeString();
  }
};

Ref<TRefCountedObject> NewAssertionObject(TzymExecution& exec, const UnicodeString& text) {
  TSystemSymbols* system = SystemSymbolsOf(exec);
  if (!system || !system->TypAssertionFailed) return {};
  return NewExceptionObject(exec, system->TypAssertionFailed, text);
}

}  // namespace

const TExceptionHooks& SystemExceptionHooks() noexcept {
  static const TSystemExceptionHooks hooks;
  return hooks;
}

void InstallSystemRuntime() {
  static std::once_flag once;
  std::call_once(once, [] {
    RuntimeHooks().NewAssertionObject = &NewAssertionObject;
    RuntimeHooks().ExceptionHooks = &SystemExceptionHooks();
  });
}

}  // namespace zym
