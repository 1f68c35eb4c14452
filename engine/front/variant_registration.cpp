// The variant library in the internal unit: the enumeration TVarType (with
// its elements, visible on their own) added by a symbol hook, then one
// internal function per entry of the variant table. A TVarType parameter or
// result travels as its Integer value.
#include <variant>

#include "zym/front/internal_libraries.h"
#include "zym/front/internal_unit.h"
#include "zym/front/library_registration.h"
#include "zym/lib/variant_table.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

namespace lib {
namespace {

class TVariantFunction final : public TInternalFunction {
  ZYM_CLASS(TVariantFunction, TInternalFunction)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override {
    entry_ = &BoundEntry(VariantRoutines(), name, params);
    ZYM_ASSERT(TakesParams(entry_->Impl, params), "zymFunctions");
    TInternalFunction::Generate(table, flags, resultTypeName, params, name);
  }
  void Perform(TProgramInfo& info) override {
    std::visit([&info](auto fn) { CallTyped(fn, info); }, entry_->Impl);
  }

 private:
  const TVariantRoutine* entry_ = nullptr;
};

// A classic enumeration: its elements are also symbols of the table.
void AddVarTypeSymbols(TSystemSymbolTable* systemTable, TUnitMainSymbolList*, TSymbolTable* table) {
  auto type = MakeRef<TEnumerationSymbol>(UnicodeString(u"TVarType"), systemTable->TypInteger, enumClassic);
  table->AddSymbol(type.get());
  for (const TVarTypeElement& e : VarTypeElements()) {
    auto element = MakeRef<TElementSymbol>(UnicodeString(e.Name), type.get(), int64_t(e.Value), true);
    type->AddElement(element.get());
    table->AddSymbol(element.get());
  }
}

}  // namespace
}  // namespace lib

void RegisterVariantFunctions(TInternalUnit& unit) {
  unit.RegisterSymbolsHook(&lib::AddVarTypeSymbols);
  for (const lib::TVariantRoutine& r : lib::VariantRoutines())
    unit.RegisterRoutine(lib::TypedEntryClass<lib::TVariantRoutine, &lib::VariantRoutines, lib::TVariantFunction>(r),
                         r.Name, lib::UsedParams(r.Params), r.ResultType, r.Flags);
}

}  // namespace zym
