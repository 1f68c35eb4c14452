// The string library in the internal unit: one magic function per entry of
// the string table, of the kind its result type names, filling the entry's
// TStringCall from the call's argument nodes and answering what the adapter
// computed. Host code calling a routine through a program info runs the
// same adapter on the frame's parameters.
#include "zym/exec/data_exprs.h"
#include "zym/exec/execution.h"
#include "zym/front/internal_libraries.h"
#include "zym/front/internal_unit.h"
#include "zym/front/library_registration.h"
#include "zym/lib/string_format.h"
#include "zym/lib/string_routines.h"
#include "zym/symbols/types.h"

namespace zym {

namespace lib {
namespace {

static_assert(kStringRoutinePure == iffStateless);

// The most parameters a string routine has.
constexpr size_t kMaxStringArgs = 3;

bool IsOpenArrayType(TTypeSymbol* type) {
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  return base && base->IsOfClass(TOpenArraySymbol::StaticClass());
}

// What a routine object knows of its entry, shared by both ways of
// running it.
class TStringBinding {
 public:
  void Bind(TFuncSymbol* func, const UnicodeString& name, const TParamArray& params) {
    entry_ = &BoundEntry(StringRoutines(), name, params);
    ZYM_ASSERT(params.size() <= kMaxStringArgs, "zymFunctions");
    func_ = func;
    // An array result (StrSplit) is made of the result type's elements.
    if (TTypeSymbol* result = func->SymType())
      if (TTypeSymbol* base = result->BaseTypeOf(); base && base->IsOfClass(TDynamicArraySymbol::StaticClass()))
        elementType_ = static_cast<TDynamicArraySymbol*>(base)->ElementType();
  }

  /* Value arguments are moved out of their parameter cells: the frame is
     the call's own and is dropped after it. A var argument is passed as a
     reference to the variable's cell, which stays put for the call's
     length; an open array (Format's args) as the span of its elements. */
  void PerformFrame(TProgramInfo& info) const {
    TFuncSymbol* func = info.CalledRoutine;
    std::array<Variant, kMaxStringArgs> args;
    TStringCall call;
    const int32_t count = func->ParamTotal();
    for (int32_t i = 0; i < count; ++i) {
      TParamSymbol* param = func->Param(i);
      TInfoCells cells = info.DataSymbolCells(param);
      if (param->IsOfClass(TByRefParamSymbol::StaticClass())) {
        args[size_t(i)] = Variant::StackRef(cells.Cells());
      } else if (IsOpenArrayType(param->SymType())) {
        const int64_t n = cells.CellsToBlockEnd();
        call.OpenArray = {cells.Cells(), n > 0 ? size_t(n) : 0};
      } else {
        args[size_t(i)] = std::move(*cells.Cells());
      }
    }
    Run(call, args, count, *info.Execution);
    if (func->Result()) ResultCell(info) = std::move(call.Result);
  }

  /* Arguments are evaluated in the caller's frame, in order. A var
     argument holds the variable's value and is assigned back through its
     node afterwards. The array of const argument must be an array constant
     written in the call or an open-array parameter of the calling routine. */
  Variant RunMagic(const TCallArgs& a) const {
    std::array<Variant, kMaxStringArgs> args;
    TStringCall call;
    TData elements;  // an array constant's evaluated elements, for the call's length
    const int32_t count = a.ArgCount();
    for (int32_t i = 0; i < count; ++i) {
      TParamSymbol* param = func_->Param(i);
      if (!IsOpenArrayType(param->SymType())) {
        a.ArgAsVariant(i, args[size_t(i)]);
        continue;
      }
      TTypedExpr* arg = a.ArgExpr(i);
      if (IsExactly<TArrayConstantExpr>(*arg)) {
        elements = static_cast<TArrayConstantExpr*>(arg)->EvaluateIntoBlock(a.Exec());
        call.OpenArray = {elements.Cells(), size_t(elements.Length())};
      } else if (IsOpenArrayType(arg->ExprType()) && arg->Class().InheritsFrom(TDataExpr::StaticClass())) {
        TDataPtr from = static_cast<TDataExpr*>(arg)->DataPointer(a.Exec());
        ZYM_ASSERT(from.owner, "zymFunctions");
        const int64_t n = from.owner->count - int64_t(from.p - from.owner->Cells());
        call.OpenArray = {from.p, n > 0 ? size_t(n) : 0};
      } else {
        RaiseConstantOrOpenArrayExpected();
      }
    }
    Run(call, args, count, a.Exec());
    for (int32_t i = 0; i < count; ++i)
      if (func_->Param(i)->IsOfClass(TByRefParamSymbol::StaticClass())) a.SetArgAsString(i, args[size_t(i)].ToString());
    return std::move(call.Result);
  }

 private:
  void Run(TStringCall& call, std::array<Variant, kMaxStringArgs>& args, int32_t count, TzymExecution& exec) const {
    call.Args = {args.data(), size_t(count)};
    call.Exec = &exec;
    call.StringType = elementType_;
    call.Settings = &RunFormats(exec);
    entry_->Compute(call);
  }

  const TStringRoutine* entry_ = nullptr;
  TFuncSymbol* func_ = nullptr;
  TTypeSymbol* elementType_ = nullptr;
};

// A result in the kind of the magic base.
template <class R>
R ResultAs(Variant v) {
  if constexpr (std::is_same_v<R, double>) return v.ToDouble();
  else if constexpr (std::is_same_v<R, int64_t>) return v.ToInt64();
  else if constexpr (std::is_same_v<R, bool>) return v.ToBoolean();
  else if constexpr (std::is_same_v<R, UnicodeString>) return v.ToString();
  else if constexpr (std::is_same_v<R, Variant>) return v;
}

// The magic class of a string routine whose result kind is R.
template <class R>
class TStringMagicFunction final : public TLibraryMagic<R> {
  ZYM_CLASS(TStringMagicFunction, TLibraryMagic<R>)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override {
    TLibraryMagic<R>::Generate(table, flags, resultTypeName, params, name);
    binding_.Bind(this->FuncSymbol(), name, params);
    this->Run = &RunThunk;
    this->Context = this;
  }
  void Perform(TProgramInfo& info) override { binding_.PerformFrame(info); }

 private:
  static R RunThunk(const void* self, const TCallArgs& args) {
    Variant result = static_cast<const TStringMagicFunction*>(self)->binding_.RunMagic(args);
    if constexpr (!std::is_void_v<R>) return ResultAs<R>(std::move(result));
  }

  TStringBinding binding_;
};

// The class record and virtual constructor of a string entry, by its
// result type.
template <class R>
TInternalFunctionClass StringClass(const TStringRoutine& r) {
  using TMagic = TStringMagicFunction<R>;
  return {&RoutineClassInfo(r.ImplClass, TMagic::kClassInfo), &CreateInternalFunction<TMagic>};
}

TInternalFunctionClass StringEntryClass(const TStringRoutine& r) {
  if (r.ResultType.empty()) return StringClass<void>(r);
  if (r.ResultType == u"String") return StringClass<UnicodeString>(r);
  if (r.ResultType == u"Integer") return StringClass<int64_t>(r);
  if (r.ResultType == u"Boolean") return StringClass<bool>(r);
  if (r.ResultType == u"Float") return StringClass<double>(r);
  return StringClass<Variant>(r);
}

}  // namespace
}  // namespace lib

void RegisterStringFunctions(TInternalUnit& unit) {
  for (const lib::TStringRoutine& r : lib::StringRoutines())
    unit.RegisterRoutine(lib::StringEntryClass(r), r.Name, r.ParamList(), r.ResultType, r.Flags);
}

}  // namespace zym
