// The string library in the internal unit: one internal function per entry
// of the string table, filling the entry's TStringCall from the call's
// parameters and storing what the adapter computed as the result.
#include "exec/execution.h"
#include "front/internal_libraries.h"
#include "front/internal_unit.h"
#include "lib/library_registration.h"
#include "lib/string_routines.h"
#include "symbols/types.h"

namespace zym {

namespace lib {
namespace {

static_assert(kStringRoutinePure == iffStateless);

// The most parameters a string routine has.
constexpr size_t kMaxStringArgs = 3;

class TStringFunction final : public TInternalFunction {
  ZYM_CLASS(TStringFunction, TInternalFunction)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override {
    entry_ = &BoundEntry(StringRoutines(), name, params);
    ZYM_ASSERT(params.size() <= kMaxStringArgs, "zymFunctions");
    TInternalFunction::Generate(table, flags, resultTypeName, params, name);
    // An array result (StrSplit) is made of the result type's elements.
    if (TTypeSymbol* result = FuncSymbol()->SymType())
      if (TTypeSymbol* base = result->BaseTypeOf(); base && base->IsOfClass(TDynamicArraySymbol::StaticClass()))
        elementType_ = static_cast<TDynamicArraySymbol*>(base)->ElementType();
  }

  /* Value arguments are moved out of their parameter cells: the frame is
     the call's own and is dropped after it. A var argument is passed as a
     reference to the variable's cell, which stays put for the call's
     length; an open array (Format's args) as the span of its elements. */
  void Perform(TProgramInfo& info) override {
    TFuncSymbol* func = info.CalledRoutine;
    std::array<Variant, kMaxStringArgs> args;
    TStringCall call;
    const int32_t count = func->ParamTotal();
    for (int32_t i = 0; i < count; ++i) {
      TParamSymbol* param = func->Param(i);
      TInfoCells cells = info.DataSymbolCells(param);
      if (param->IsOfClass(TByRefParamSymbol::StaticClass())) {
        args[size_t(i)] = Variant::StackRef(cells.Cells());
      } else if (IsOpenArray(param)) {
        const int64_t n = cells.CellsToBlockEnd();
        call.OpenArray = {cells.Cells(), n > 0 ? size_t(n) : 0};
      } else {
        args[size_t(i)] = std::move(*cells.Cells());
      }
    }
    call.Args = {args.data(), size_t(count)};
    call.Exec = info.Execution;
    call.StringType = elementType_;
    call.Settings = &RunFormats(*info.Execution);
    entry_->Compute(call);
    if (func->Result()) ResultCell(info) = std::move(call.Result);
  }

 private:
  static bool IsOpenArray(TParamSymbol* param) {
    TTypeSymbol* type = param->SymType() ? param->SymType()->BaseTypeOf() : nullptr;
    return type && type->IsOfClass(TOpenArraySymbol::StaticClass());
  }

  const TStringRoutine* entry_ = nullptr;
  TTypeSymbol* elementType_ = nullptr;
};

}  // namespace
}  // namespace lib

void RegisterStringFunctions(TInternalUnit& unit) {
  for (const lib::TStringRoutine& r : lib::StringRoutines())
    unit.RegisterRoutine({&lib::RoutineClassInfo(r.ImplClass, lib::TStringFunction::kClassInfo),
                          &CreateInternalFunction<lib::TStringFunction>},
                         r.Name, r.ParamList(), r.ResultType, r.Flags);
}

}  // namespace zym
