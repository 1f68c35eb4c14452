// Host access to script data. Host handlers and internal routines never
// touch the data stack themselves: a TProgramInfo resolves names against the
// symbol table of the routine being called (or of the main program) and hands
// out values by name or by parameter index, with conversions; IInfo
// accessors cover structured values (records, arrays, objects, routines) and
// can be navigated and read or written as single values or cell blocks.
//
// Every failure here is an exception raised into the running script; the
// call that ran the host code turns it into a run-time error at its
// position. None of them changes script data.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zym/exec/execution.h"
#include "zym/util/celldata.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"
#include "zym/util/variant.h"

namespace zym {

class TSymbol;
class TSymbolTable;
class TTypeSymbol;
class TDataSymbol;
class TFuncSymbol;
class TClassSymbol;
class TScriptObj;
class TProgramInfo;
class TExternalVarSymbol;
class TLazyParamSymbol;

// ---------------------------------------------------------------- message texts

inline constexpr char16_t kInfoOpNotPossible[] = u"Operation \"IInfo.%s\" not possible on a symbol of type \"%s\"!";
inline constexpr char16_t kVariableNotFound[] = u"Variable \"%s\" not found";
inline constexpr char16_t kVarsCantHandle[] = u".Vars[] can't handle this symbol: \"%s\". Use .Func[] or .Method[] instead";
inline constexpr char16_t kFunctionNotFound[] = u"Function/Method \"%s\" not found";
inline constexpr char16_t kFuncCantHandle[] = u".Func[] can't handle this symbol: \"%s\". Use .Vars[] instead";
inline constexpr char16_t kIncorrectParamIndex[] = u"Incorrect parameter index %d";
inline constexpr char16_t kUseDataToWrite[] = u"To write values of type \"%s\" use .Data!";
inline constexpr char16_t kInvalidDataSize[] = u"Input data of invalid size: %d instead of %d";
inline constexpr char16_t kUseDataOfType[] = u"Use the .Data property of the type \"%s\" instead of \"%s\"";
inline constexpr char16_t kNoParameterFound[] = u"No parameter \"%s\" found in function \"%s\"";
inline constexpr char16_t kInvalidParamCount[] = u"Invalid number of parameters (%d instead of %d) to call function %s";
inline constexpr char16_t kUseParameterProperty[] =
    u"Use 'Parameter' property to set parameter \"%s\" of Function \"%s\"";
inline constexpr char16_t kNoRecordMember[] = u"No member \"%s\" found in record \"%s\"";
inline constexpr char16_t kTooManyIndices[] = u"Too many indices";
inline constexpr char16_t kTooFewIndices[] = u"Too few indices";
inline constexpr char16_t kUpperBoundExceeded[] = u"Upper bound exceeded! Index %d";
inline constexpr char16_t kLowerBoundExceeded[] = u"Lower bound exceeded! Index %d";
inline constexpr char16_t kNotAClassMember[] = u"\"%s\" isn't a member of class \"%s\"";
inline constexpr char16_t kUnsupportedClassMember[] = u"\"%s\" isn't supported as class member";
inline constexpr char16_t kNotAClassNoMethod[] = u"\"%s\" is not a class and has no method \"%s\"";
inline constexpr char16_t kMethodNotFoundInClass[] = u"Method \"%s\" not found in class \"%s\"";
inline constexpr char16_t kWriteOnlyProperty[] = u"Can't read a write only property";
inline constexpr char16_t kReadOnlyProperty[] = u"Can't set a value for a read-only property";
inline constexpr char16_t kNoIndexParameter[] = u"No index parameter \"%s\" found for property \"%s\"";

// ---------------------------------------------------------------- cells

// A run of cells an accessor covers: a pointer to its first cell and the
// counted block that owns it (none for data-stack cells, which never move).
class TInfoCells {
 public:
  TInfoCells() noexcept = default;
  TInfoCells(Variant* first, CellBlock* owner) noexcept : p_(first), owner_(owner) {
    if (owner_) owner_->Retain();
  }
  // Cell `offset` of `data` on.
  TInfoCells(const TData& data, int32_t offset) noexcept
      : TInfoCells(const_cast<Variant*>(data.Cells()) + offset, data.Block()) {}
  TInfoCells(const TInfoCells& o) noexcept : TInfoCells(o.p_, o.owner_) {}
  TInfoCells& operator=(const TInfoCells& o) noexcept {
    TInfoCells copy(o);
    std::swap(p_, copy.p_);
    std::swap(owner_, copy.owner_);
    return *this;
  }
  ~TInfoCells() {
    if (owner_) owner_->Release();
  }

  Variant* Cells() const noexcept { return p_; }
  CellBlock* Owner() const noexcept { return owner_; }
  TInfoCells Offset(int32_t n) const noexcept { return TInfoCells(p_ + n, owner_); }
  // Cells of the owning block from the first cell on (stack cells: none
  // known, answers -1).
  int64_t CellsToBlockEnd() const noexcept { return owner_ ? owner_->Cells() + owner_->count - p_ : -1; }

 private:
  Variant* p_ = nullptr;
  CellBlock* owner_ = nullptr;
};

// ---------------------------------------------------------------- data masters

// Stands between accessors and values that live elsewhere: accessors over
// a master cover its private Cells; Read refreshes them before every read
// and Write hands them on after every write.
class TDataMaster : public TRefCountedObject {
  ZYM_CLASS(TDataMaster, TRefCountedObject)
 public:
  TData Cells;
  // The type of the whole value the master deals in.
  virtual TTypeSymbol* Type() const = 0;
  virtual void Read(TzymExecution& exec) = 0;
  virtual void Write(TzymExecution& exec) = 0;
};

// An external variable: reads run its read function, writes its write
// function with the parameter "Value".
class TExternalVarDataMaster final : public TDataMaster {
  ZYM_CLASS(TExternalVarDataMaster, TDataMaster)
 public:
  explicit TExternalVarDataMaster(TExternalVarSymbol* symbol);
  TTypeSymbol* Type() const override;
  void Read(TzymExecution& exec) override;
  void Write(TzymExecution& exec) override;

 private:
  TExternalVarSymbol* symbol_;  // owned by its table
};

// ---------------------------------------------------------------- accessors

// The accessor interface, operations in their fixed order. An operation a
// kind of value does not offer raises "Operation \"IInfo.%s\" not possible
// on a symbol of type \"%s\"!" with its name and the type's caption.
class IInfo : public TRefCountedObject {
  ZYM_CLASS(IInfo, TRefCountedObject)
 public:
  virtual TData Data() = 0;                                             // 0
  virtual void* ExternalObject() = 0;                                   // 1
  virtual Ref<IInfo> Member(std::u16string_view name) = 0;              // 2
  virtual std::vector<UnicodeString> MemberNames() = 0;                 // 3
  virtual Ref<IInfo> Method(std::u16string_view name) = 0;              // 4
  virtual Ref<TScriptObj> Obj() = 0;                                    // 5
  virtual Ref<IInfo> Parameter(std::u16string_view name) = 0;           // 6
  virtual Variant Value() = 0;                                          // 7
  virtual UnicodeString ValueAsString() = 0;                            // 8
  // The low 8 bits of each character.
  virtual std::string ValueAsDataString() = 0;                          // 9
  virtual int64_t ValueAsInteger() = 0;                                 // 10
  virtual bool ValueAsBoolean() = 0;                                    // 11
  virtual double ValueAsFloat() = 0;                                    // 12
  virtual Ref<IInfo> GetInherited() = 0;                                // 13
  virtual void SetData(const TData& cells) = 0;                         // 14
  virtual void SetExternalObject(void* host) = 0;                       // 15
  virtual void SetValue(const Variant& v) = 0;                          // 16
  virtual Ref<IInfo> Call() = 0;                                        // 17
  virtual Ref<IInfo> Call(std::span<const Variant> args) = 0;           // 18
  virtual Ref<IInfo> Element(std::span<const int64_t> indices) = 0;     // 19
  virtual Ref<IInfo> GetConstructor(std::u16string_view name) = 0;      // 20

  Ref<IInfo> Call(std::initializer_list<Variant> args) {
    return Call(std::span<const Variant>(args.begin(), args.size()));
  }
  Ref<IInfo> Element(std::initializer_list<int64_t> indices) {
    return Element(std::span<const int64_t>(indices.begin(), indices.size()));
  }
  void SetValueAsString(const UnicodeString& s) { SetValue(Variant::Str(s)); }
  void SetValueAsInteger(int64_t v) { SetValue(Variant::Int(v)); }
  void SetValueAsFloat(double v) { SetValue(Variant::Float(v)); }
  void SetValueAsBoolean(bool v) { SetValue(Variant::Bool(v)); }
  // Each byte becomes one character.
  void SetValueAsDataString(std::string_view bytes);
};

// Makes the accessor for a value of `type` at `cells`, chosen by the type's
// base type. `master`, when given, reads and writes through external code.
// A type no accessor covers is an internal fault ("zymInfo").
Ref<IInfo> CreateInfoFor(TProgramInfo& info, TTypeSymbol* type, const TInfoCells& cells,
                         TDataMaster* master = nullptr);

// The accessor of a constant's cells, and of a routine (with `self` as the
// object or class reference of a method call, empty otherwise).
Ref<IInfo> NewConstInfo(TProgramInfo& info, TTypeSymbol* type, const TData& cells);
Ref<IInfo> NewFuncInfo(TProgramInfo& info, TFuncSymbol* func, const Variant& self, bool forceStatic = false);
// `v` in the kind the cells of `type` hold (Integer, Float, String and
// Boolean values are converted; anything else is kept).
Variant ValueInKind(const Variant& v, TTypeSymbol* type);

// ---------------------------------------------------------------- program info

class TProgramInfo final : public TzymProgramInfoBase {
 public:
  explicit TProgramInfo(TzymExecution& exec) noexcept : Execution(&exec) {}

  void Bind(TFuncSymbol* routine) override;

  // Fields, in their fixed order.
  TzymExecution* Execution;
  TFuncSymbol* CalledRoutine = nullptr;
  int16_t CallLevel = 0;
  TScriptObj* CallSelf = nullptr;  // held by the Self cell for the call's length
  TSymbolTable* LookupTable = nullptr;

  // Accessors by name (looked up case-insensitively through the lookup
  // table's parents).
  Ref<IInfo> Vars(std::u16string_view name);
  Ref<IInfo> Func(std::u16string_view name);
  Ref<IInfo> Method(std::u16string_view name);

  TData Data(std::u16string_view name);
  void SetData(std::u16string_view name, const TData& cells);
  Variant ValueAsVariant(std::u16string_view name);
  void SetValueAsVariant(std::u16string_view name, const Variant& v);
  // The first character, or character 0 for an empty string.
  char16_t ValueAsChar(std::u16string_view name);
  UnicodeString ValueAsString(std::u16string_view name);
  void SetValueAsString(std::u16string_view name, const UnicodeString& v);
  std::string ValueAsDataString(std::u16string_view name);
  void SetValueAsDataString(std::u16string_view name, std::string_view bytes);
  int64_t ValueAsInteger(std::u16string_view name);
  void SetValueAsInteger(std::u16string_view name, int64_t v);
  bool ValueAsBoolean(std::u16string_view name);
  void SetValueAsBoolean(std::u16string_view name, bool v);
  double ValueAsFloat(std::u16string_view name);
  void SetValueAsFloat(std::u16string_view name, double v);
  // The host object behind a script object value, or none.
  void* ValueAsObject(std::u16string_view name);
  // The class a class-reference value names, or none.
  TClassSymbol* ValueAsClassSymbol(std::u16string_view name);

  // The routine's parameter `index` (0-based, in declaration order).
  Variant ParamAsVariant(int32_t index);
  int64_t ParamAsInteger(int32_t index);
  UnicodeString ParamAsString(int32_t index);
  double ParamAsFloat(int32_t index);
  bool ParamAsBoolean(int32_t index);
  void* ParamAsObject(int32_t index);

  // "Result" of the called routine.
  void SetResultVariant(const Variant& v) { SetValueAsVariant(u"Result", v); }
  void SetResultString(const UnicodeString& v) { SetValueAsString(u"Result", v); }
  void SetResultInteger(int64_t v) { SetValueAsInteger(u"Result", v); }
  void SetResultFloat(double v) { SetValueAsFloat(u"Result", v); }
  void SetResultBoolean(bool v) { SetValueAsBoolean(u"Result", v); }

  // The cells of a data symbol in the running frames: its level's frame
  // (or the absolute global area at level 0), followed through a var or
  // open-array reference.
  TInfoCells DataSymbolCells(TDataSymbol* sym);
  // The symbol `name` in the lookup table, or "Variable \"%s\" not found".
  TSymbol* FindSymbol(std::u16string_view name, const char16_t* notFound = kVariableNotFound);

 private:
  // The one cell of a one-cell data symbol looked up by name or index, when
  // the name is a data symbol; none otherwise (the caller falls back to an
  // accessor).
  Variant* DirectCell(std::u16string_view name, TTypeSymbol** type = nullptr);
  // Writes `v` in the kind of the named value's cells.
  void StoreValue(std::u16string_view name, const Variant& v);
  Variant* ParamCell(int32_t index);
  // The value of a lazy parameter, evaluated now.
  TData EvaluateLazy(TLazyParamSymbol* sym);

  TData lazyValue_;  // the last lazy parameter read by index
};

// The program info of a host or internal routine call: borrowed from the
// execution for the call's length and given back on every exit.
class TCallInfoLease {
 public:
  TCallInfoLease(TzymExecution& exec, TFuncSymbol* routine);
  TCallInfoLease(const TCallInfoLease&) = delete;
  TCallInfoLease& operator=(const TCallInfoLease&) = delete;
  ~TCallInfoLease() { exec_.ReturnCallInfo(std::move(info_)); }
  TProgramInfo& Info() const noexcept { return *static_cast<TProgramInfo*>(info_.get()); }

 private:
  TzymExecution& exec_;
  std::unique_ptr<TzymProgramInfoBase> info_;
};

/* Runs `func` on `exec` through a frame of its own, as a call node does:
   the one-cell values `args` go into the parameters in order (converted to
   the parameter's kind; a by-reference parameter gets a private cell), Self
   (when `self` is given) into the method's Self, the result gets its
   default; then the call is entered and the executable invoked. While it
   runs, `pendingExternal` is the execution's pending external object.
   Answers a copy of the result's cells (none for a procedure). Everything
   is unwound, also when the routine raises. */
TData RunRoutineFrame(TzymExecution& exec, TFuncSymbol* func, const Variant* self, std::span<const Variant> args,
                      void* pendingExternal = nullptr);

// The main program info of a begun execution, as the host sees it (none
// before BeginProgram).
inline TProgramInfo* ProgramInfoOf(IzymProgramExecution& exec) {
  return static_cast<TProgramInfo*>(exec.Info());
}

// Installs the execution's program-info factory (idempotent, thread-safe).
void InstallProgramInfo();

}  // namespace zym
