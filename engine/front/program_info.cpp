/*
 * Gives host code access to a running call: a symbol name or parameter index is resolved to stack
 * cells, and values are read from or written to them. Binding selects the symbol table and nesting
 * level on which later lookups depend, so it has to come first. One-cell variables take a short
 * path straight to the cell, while other symbols get an accessor object built for their kind. In
 * the other direction, host code can run a script routine: a frame is built by hand on the same
 * stack, the routine is invoked, its result is copied out and the frame is removed, also when an
 * exception passes through.
 */
#include "zym/front/program_info.h"

#include <mutex>

#include "zym/exec/data_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

namespace {

TSymbolTable* MainTableOf(TzymExecution& exec) {
  // A program execution knows its program directly. Any other execution goes through the program
  // it is running code of, and the result is null when there is none; FindSymbol then treats each
  // name as not found.
  if (exec.Class().InheritsFrom(TzymProgramExecution::StaticClass()))
    return static_cast<TzymProgramExecution&>(exec).Program().MainTable();
  const TzymProgram* prog = exec.ActiveProgram;
  return prog && prog->Root ? prog->Root->BaseTable.get() : nullptr;
}

// Whether a data symbol's cell holds a reference to the caller's data
// rather than the value.
bool HoldsReference(TDataSymbol* sym) {
  // A by-reference parameter has a reference in its cell whatever its type. An open array has one
  // only as a parameter, hence the second test on both the symbol and its base type.
  if (sym->IsOfClass(TByRefParamSymbol::StaticClass())) return true;
  TTypeSymbol* type = sym->SymType() ? sym->SymType()->BaseTypeOf() : nullptr;
  return type && sym->IsOfClass(TParamSymbol::StaticClass()) && type->IsOfClass(TOpenArraySymbol::StaticClass());
}

// Keeps the low 8 bits of each character, so the result has one byte per character and higher bits
// are lost: U+0141 becomes byte 0x41.
std::string LowBytes(const UnicodeString& s) {
  std::string bytes(size_t(s.Length()), '\0');
  for (int32_t i = 0; i < s.Length(); ++i) bytes[size_t(i)] = char(uint8_t(s[i] & 0xFF));
  return bytes;
}

// Widens each byte to one character. The cast through uint8_t prevents sign extension where char
// is signed: byte 0xE9 becomes U+00E9, not U+FFE9.
UnicodeString FromBytes(std::string_view bytes) {
  UnicodeString s;
  s.Reserve(int32_t(bytes.size()));
  for (char c : bytes) s.Append(char16_t(uint8_t(c)));
  return s;
}

// A value given by host code, in the kind the cells of `type` hold.
Variant ValueOfKind(const Variant& v, TTypeSymbol* type) {
  // Converting before the store keeps a cell in the kind its declared type expects: Integer 3
  // written to a Float variable is stored as 3.0. Kinds outside these four pass unchanged, and a
  // conversion may raise.
  switch (CellKindOf(type)) {
    case ckInteger: return Variant::Int(v.ToInt64());
    case ckFloat: return Variant::Float(v.ToDouble());
    case ckString: return Variant::Str(v.ToString());
    case ckBoolean: return Variant::Bool(v.ToBoolean());
    default: return v;
  }
}

}  // namespace

Variant ValueInKind(const Variant& v, TTypeSymbol* type) { return ValueOfKind(v, type); }

// ---------------------------------------------------------------- binding

void TProgramInfo::Bind(TFuncSymbol* routine) {
  CalledRoutine = routine;
  // Binding clears the object, so a caller that binds a method has to set CallSelf afterwards.
  CallSelf = nullptr;
  if (routine) {
    CallLevel = routine->NestLevel();
    LookupTable = routine->Params();
  } else {
    // At level 0 the current-frame branch of DataSymbolCells is not taken, and names resolve in
    // the main program's table.
    CallLevel = 0;
    LookupTable = MainTableOf(*Execution);
  }
}

TCallInfoLease::TCallInfoLease(TzymExecution& exec, TFuncSymbol* routine)
    : exec_(exec), info_(exec.BorrowCallInfo(routine)) {
  // The borrow yields nothing while no factory for program infos is installed. Installing it and
  // borrowing once more makes the first lease work without any setup by the host.
  if (!info_) [[unlikely]] {
    InstallProgramInfo();
    info_ = exec.BorrowCallInfo(routine);
  }
}

namespace {

std::unique_ptr<TzymProgramInfoBase> NewProgramInfo(TzymExecution& exec) {
  return std::make_unique<TProgramInfo>(exec);
}

}  // namespace

void InstallProgramInfo() {
  // The once flag lets several threads create their first lease together while the hook is written
  // a single time.
  static std::once_flag once;
  std::call_once(once, [] { RuntimeHooks().NewProgramInfo = &NewProgramInfo; });
}

// ---------------------------------------------------------------- name resolution

TSymbol* TProgramInfo::FindSymbol(std::u16string_view name, const char16_t* notFound) {
  TSymbol* sym = LookupTable ? LookupTable->Lookup(name) : nullptr;
  if (!sym) throw Exception(Format(notFound, {UnicodeString(name)}));
  return sym;
}

/* Level 0 is the global area, addressed from cell 0. The called routine's
   own level is the current frame; any other level is the innermost active
   frame of that level (static-link semantics), which must lie inside the
   used stack. */
TInfoCells TProgramInfo::DataSymbolCells(TDataSymbol* sym) {
  TStackMixIn& stack = Execution->Stack;
  const int32_t level = sym->NestLevel();
  // The offset is relative to the frame base and is negative for parameters: with FrameBase 20,
  // offset -3 means cell 17. For a level 0 symbol it already is the absolute index.
  int64_t index = sym->FrameOffset();
  if (level == CallLevel && level != 0)
    index += stack.FrameBase;
  else if (level != 0)
    index += stack.SavedFrameBase(level);
  // The check runs before the cell is touched. TopIndex is exclusive: with 20 cells in use, index
  // 19 passes and 20 raises.
  if (index < 0 || index >= stack.TopIndex) throw Exception(UnicodeString(kParentFrameInactive));
  Variant* cell = stack.Cells + index;
  // Following the reference here means that callers read and write the caller's variable itself.
  // The owner travels with the pointer because the target may lie in a block outside the stack.
  if (HoldsReference(sym)) {
    TDataPtr target = cells::RefTarget(*cell);
    return TInfoCells(target.p, target.owner);
  }
  return TInfoCells(cell, nullptr);
}

// Returns null when the symbol has no single cell of its own to work on, which tells the caller to
// use Vars instead. An unknown name raises rather than returning null, and typeOut is set only on
// success.
Variant* TProgramInfo::DirectCell(std::u16string_view name, TTypeSymbol** typeOut) {
  TSymbol* sym = FindSymbol(name);
  if (!sym->IsOfClass(TDataSymbol::StaticClass()) || sym->IsOfClass(TLazyParamSymbol::StaticClass())) return nullptr;
  auto* data = static_cast<TDataSymbol*>(sym);
  TTypeSymbol* type = data->SymType();
  if (!type || type->Size() != 1) return nullptr;
  TTypeSymbol* base = type->BaseTypeOf();
  if (base && base->IsOfClass(TOpenArraySymbol::StaticClass())) return nullptr;
  if (typeOut) *typeOut = type;
  return DataSymbolCells(data).Cells();
}

// One-cell variables, parameters and results are written in place; the
// rest goes through an accessor.
void TProgramInfo::StoreValue(std::u16string_view name, const Variant& v) {
  TTypeSymbol* type = nullptr;
  if (Variant* cell = DirectCell(name, &type)) {
    *cell = ValueOfKind(v, type);
    return;
  }
  Vars(name)->SetValue(v);
}

/* The argument node runs in the caller's frame each time the parameter is
   read, as inside a script routine; the value lands in a private cell, so
   writes to it are lost. */
TData TProgramInfo::EvaluateLazy(TLazyParamSymbol* sym) {
  const Variant& cell = *DataSymbolCells(sym).Cells();
  ZYM_ASSERT(cell.vt == vkLazy && cell.u.lazy, "zymInfo");
  TStackMixIn& stack = Execution->Stack;
  // A lazy parameter's cell holds the argument node and, in aux, the frame base of the caller. The
  // index FrameBase and the pointer FrameBaseRef describe the same frame and must be switched
  // together, or the node would read its variables from the wrong frame.
  const int32_t savedBase = stack.FrameBase;
  stack.FrameBase = cell.aux;
  stack.FrameBaseRef = stack.Cells + cell.aux;
  TData value(1);
  try {
    static_cast<const TTypedExpr*>(cell.u.lazy)->EvaluateIntoVariant(*Execution, value[0]);
  } catch (...) {
    // The frame is restored on failure too, since the called routine may handle the exception and
    // go on using its own variables.
    stack.FrameBase = savedBase;
    stack.FrameBaseRef = stack.Cells + savedBase;
    throw;
  }
  stack.FrameBase = savedBase;
  stack.FrameBaseRef = stack.Cells + savedBase;
  return value;
}

Variant* TProgramInfo::ParamCell(int32_t index) {
  // Valid indexes run from 0 to SymbolTotal() - 1: with two parameters, 0 and 1 pass while -1 and
  // 2 raise.
  if (!LookupTable || index < 0 || index >= LookupTable->SymbolTotal())
    throw Exception(Format(kIncorrectParamIndex, {int64_t(index)}));
  TSymbol* sym = LookupTable->GetSymbol(index);
  ZYM_ASSERT(sym->IsOfClass(TDataSymbol::StaticClass()), "zymInfo");
  if (sym->IsOfClass(TLazyParamSymbol::StaticClass())) {
    // The value is kept in a member so that the returned pointer outlives this call. The next lazy
    // parameter read through this info replaces it, so use the pointer before then.
    lazyValue_ = EvaluateLazy(static_cast<TLazyParamSymbol*>(sym));
    return lazyValue_.Cells();
  }
  return DataSymbolCells(static_cast<TDataSymbol*>(sym)).Cells();
}

Ref<IInfo> TProgramInfo::Vars(std::u16string_view name) {
  TSymbol* sym = FindSymbol(name);
  // Lazy parameters are data symbols as well, so this test must precede the general one; otherwise
  // the accessor would be given the cell with the argument node instead of its value.
  if (sym->IsOfClass(TLazyParamSymbol::StaticClass())) {
    auto* lazy = static_cast<TLazyParamSymbol*>(sym);
    return CreateInfoFor(*this, lazy->SymType(), TInfoCells(EvaluateLazy(lazy), 0));
  }
  if (sym->IsOfClass(TDataSymbol::StaticClass())) {
    auto* data = static_cast<TDataSymbol*>(sym);
    return CreateInfoFor(*this, data->SymType(), DataSymbolCells(data));
  }
  if (sym->IsOfClass(TConstSymbol::StaticClass())) {
    auto* constant = static_cast<TConstSymbol*>(sym);
    return NewConstInfo(*this, constant->SymType(), constant->Data());
  }
  // A field needs an object to be read from. With no CallSelf the name falls through to the later
  // cases.
  if (sym->IsOfClass(TFieldSymbol::StaticClass()) && CallSelf) {
    auto* field = static_cast<TFieldSymbol*>(sym);
    return CreateInfoFor(*this, field->SymType(), TInfoCells(CallSelf->Data, field->Offset()));
  }
  if (sym->IsOfClass(TExternalVarSymbol::StaticClass())) {
    auto* var = static_cast<TExternalVarSymbol*>(sym);
    auto master = MakeRef<TExternalVarDataMaster>(var);
    return CreateInfoFor(*this, var->SymType(), TInfoCells(master->Cells, 0), master.get());
  }
  if (sym->DenotesType()) {
    TTypeSymbol* base = static_cast<TTypeSymbol*>(sym)->BaseTypeOf();
    // A type name that does not stand for a class gives an empty Ref instead of an exception.
    if (!base || !base->IsOfClass(TClassSymbol::StaticClass())) return {};
    // An empty object of the class, for its class methods and constructors.
    TData cell(1);
    cell[0].SetObject(nullptr);
    return CreateInfoFor(*this, base, TInfoCells(cell, 0));
  }
  throw Exception(Format(kVarsCantHandle, {sym->DisplayText()}));
}

Ref<IInfo> TProgramInfo::Func(std::u16string_view name) {
  TSymbol* sym = FindSymbol(name, kFunctionNotFound);
  // A routine type is also a function symbol but has no body to call, so it is refused here.
  if (!sym->IsOfClass(TFuncSymbol::StaticClass()) || static_cast<TFuncSymbol*>(sym)->IsRoutineType())
    throw Exception(Format(kFuncCantHandle, {sym->DisplayText()}));
  // The current object is passed along so that a method found by its plain name runs on it;
  // outside a method the variant stays empty.
  Variant self;
  if (CallSelf) self = Variant::Obj(CallSelf);
  return NewFuncInfo(*this, static_cast<TFuncSymbol*>(sym), self);
}

Ref<IInfo> TProgramInfo::Method(std::u16string_view name) {
  // The lookup starts from the object's own class, not from the class that declares the running
  // method. Without an object, the method is reported as not found.
  TClassSymbol* cls = CallSelf ? CallSelf->ClassSymbol() : nullptr;
  if (!cls) throw Exception(Format(kFunctionNotFound, {UnicodeString(name)}));
  TData cell(1);
  cell[0].SetObject(CallSelf);
  return CreateInfoFor(*this, cls, TInfoCells(cell, 0))->Method(name);
}

// ---------------------------------------------------------------- values by name

TData TProgramInfo::Data(std::u16string_view name) { return Vars(name)->Data(); }
void TProgramInfo::SetData(std::u16string_view name, const TData& cells) { Vars(name)->SetData(cells); }

Variant TProgramInfo::ValueAsVariant(std::u16string_view name) {
  if (Variant* cell = DirectCell(name)) return *cell;
  return Vars(name)->Value();
}

UnicodeString TProgramInfo::ValueAsString(std::u16string_view name) {
  if (Variant* cell = DirectCell(name)) return cell->ToString();
  return Vars(name)->ValueAsString();
}

char16_t TProgramInfo::ValueAsChar(std::u16string_view name) {
  UnicodeString s = ValueAsString(name);
  // An empty string yields the zero character; a longer one yields its first UTF-16 unit.
  return s.IsEmpty() ? u'\0' : s[0];
}

std::string TProgramInfo::ValueAsDataString(std::u16string_view name) { return LowBytes(ValueAsString(name)); }

int64_t TProgramInfo::ValueAsInteger(std::u16string_view name) {
  if (Variant* cell = DirectCell(name)) return cell->ToInt64();
  return Vars(name)->ValueAsInteger();
}

bool TProgramInfo::ValueAsBoolean(std::u16string_view name) {
  if (Variant* cell = DirectCell(name)) return cell->ToBoolean();
  return Vars(name)->ValueAsBoolean();
}

double TProgramInfo::ValueAsFloat(std::u16string_view name) {
  if (Variant* cell = DirectCell(name)) return cell->ToDouble();
  return Vars(name)->ValueAsFloat();
}

void* TProgramInfo::ValueAsObject(std::u16string_view name) {
  Variant v = ValueAsVariant(name);
  // Script objects are held in cells tagged varUnknown. Any other content, like a nil object,
  // gives a null pointer.
  TRefCountedObject* obj = v.vt == varUnknown ? v.u.obj : nullptr;
  return obj ? static_cast<TScriptObj*>(obj)->ExternalObject() : nullptr;
}

TClassSymbol* TProgramInfo::ValueAsClassSymbol(std::u16string_view name) {
  return ClassOfRef(ValueAsInteger(name));
}

void TProgramInfo::SetValueAsVariant(std::u16string_view name, const Variant& v) { StoreValue(name, v); }
void TProgramInfo::SetValueAsString(std::u16string_view name, const UnicodeString& v) {
  // The setters wrap their value in its natural kind and leave the conversion to StoreValue, so
  // the variable's type decides what is stored.
  StoreValue(name, Variant::Str(v));
}
void TProgramInfo::SetValueAsDataString(std::u16string_view name, std::string_view bytes) {
  StoreValue(name, Variant::Str(FromBytes(bytes)));
}
void TProgramInfo::SetValueAsInteger(std::u16string_view name, int64_t v) { StoreValue(name, Variant::Int(v)); }
void TProgramInfo::SetValueAsBoolean(std::u16string_view name, bool v) { StoreValue(name, Variant::Bool(v)); }
void TProgramInfo::SetValueAsFloat(std::u16string_view name, double v) { StoreValue(name, Variant::Float(v)); }

// ---------------------------------------------------------------- values by index

Variant TProgramInfo::ParamAsVariant(int32_t index) { return *ParamCell(index); }
int64_t TProgramInfo::ParamAsInteger(int32_t index) { return ParamCell(index)->ToInt64(); }
UnicodeString TProgramInfo::ParamAsString(int32_t index) { return ParamCell(index)->ToString(); }
double TProgramInfo::ParamAsFloat(int32_t index) { return ParamCell(index)->ToDouble(); }
bool TProgramInfo::ParamAsBoolean(int32_t index) { return ParamCell(index)->ToBoolean(); }
void* TProgramInfo::ParamAsObject(int32_t index) {
  const Variant& cell = *ParamCell(index);
  TRefCountedObject* obj = cell.vt == varUnknown ? cell.u.obj : nullptr;
  return obj ? static_cast<TScriptObj*>(obj)->ExternalObject() : nullptr;
}

void IInfo::SetValueAsDataString(std::string_view bytes) { SetValue(Variant::Str(FromBytes(bytes))); }

// ---------------------------------------------------------------- calls from host code

TData RunRoutineFrame(TzymExecution& exec, TFuncSymbol* func, const Variant* self, std::span<const Variant> args,
                      void* pendingExternal) {
  // The arguments come as one flat run of cells, not one per parameter: a parameter of size 3
  // followed by an Integer takes four entries of args.
  ZYM_ASSERT(func && func->Executable(), "zymInfo");
  TStackMixIn& stack = exec.Stack;
  const int32_t cells = func->ParamAllocator().NextOffset;
  // The old top is read before Reserve because the frame is measured from it. With top 10 and 4
  // parameter cells, base is cell 14 and a parameter at offset -4 lands in cell 10.
  const int32_t top = stack.TopIndex;
  stack.Reserve(cells);
  // The frame's base will be the new top; parameters sit below it.
  Variant* base = stack.Cells + top + cells;
  try {
    size_t at = 0;
    for (int32_t i = 0; i < func->ParamTotal(); ++i) {
      TParamSymbol* param = func->Param(i);
      TTypeSymbol* type = param->SymType();
      const int32_t size = type ? type->Size() : 1;
      ZYM_ASSERT(at + size_t(size) <= args.size(), "zymInfo");
      // Host code supplies values, and a lazy parameter would need an argument node to evaluate.
      ZYM_ASSERT(!param->IsOfClass(TLazyParamSymbol::StaticClass()), "zymInfo");
      Variant* cell = base + param->FrameOffset();
      if (param->IsOfClass(TByRefParamSymbol::StaticClass())) {
        // The callee's writes go to a private block, as for an argument
        // that is no variable.
        CellBlock* block = CellBlock::Allocate(size, size);
        CopyCellRun(args.data() + at, block->Cells(), size);
        *cell = Variant::BlockRef(block, 0);
        // The reference in the cell now keeps the block alive, so the one obtained from Allocate
        // is given up.
        block->Release();
      } else if (size == 1) {
        *cell = ValueOfKind(args[at], type);
      } else {
        // Cells of larger values are copied as they are, so the host has to supply them in the
        // right kinds; only one-cell value parameters are converted.
        CopyCellRun(args.data() + at, cell, size);
      }
      at += size_t(size);
    }
    // Surplus arguments are an internal fault, just like missing ones.
    ZYM_ASSERT(at == args.size(), "zymInfo");
    // The default is filled in before the call, so a routine that does not assign its result
    // returns the default of its type.
    if (TResultSymbol* result = func->Result())
      result->SymType()->FillDefault(TDataPtr{base + result->FrameOffset(), nullptr});
    if (func->IsOfClass(TMethodSymbol::StaticClass())) {
      if (TDataSymbol* selfSym = static_cast<TMethodSymbol*>(func)->SelfSymbol())
        base[selfSym->FrameOffset()] = self ? *self : Variant();
    }
  } catch (...) {
    // A conversion above may raise. At this point only the reserved cells have to be given back.
    stack.Drop(cells);
    throw;
  }

  // Read once and kept, so that LeaveFrame gets the same level as EnterFrame.
  const int32_t level = exec.ActiveProgram ? exec.ActiveProgram->NestingLevel() : 0;
  try {
    // This step has its own handler because unwind would leave a frame and a call that were not
    // entered yet.
    exec.EnterCall(nullptr);
  } catch (...) {
    stack.Drop(cells);
    throw;
  }
  // Saved after EnterCall has succeeded, so its failure leaves nothing to restore. Nested host
  // calls each put back the value of the call around them.
  void* const savedPending = exec.PendingExternalObject;
  exec.PendingExternalObject = pendingExternal;
  const int32_t oldBase = stack.EnterFrame(level);
  // Undoes the steps above, and the cells go last because the frame stands on them. It is shared
  // by the normal and the failing exit.
  auto unwind = [&]() noexcept {
    stack.LeaveFrame(level, oldBase);
    exec.LeaveCall();
    exec.PendingExternalObject = savedPending;
    stack.Drop(cells);
  };
  TData out;
  try {
    func->Executable()->Invoke(exec, func);
    if (TResultSymbol* result = func->Result()) {
      const int32_t size = result->SymType()->Size();
      out = TData(size);
      // The result lives in the frame, so it is copied out before unwind drops those cells. A
      // routine without a result returns the empty TData.
      CopyCellRun(base + result->FrameOffset(), out.Cells(), size);
    }
  } catch (...) {
    unwind();
    throw;
  }
  unwind();
  return out;
}

}  // namespace zym
