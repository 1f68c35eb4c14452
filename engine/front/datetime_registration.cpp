// The date-time library in the internal unit: one internal function per
// entry of the date-time table, running the entry's C++ function on the
// call's arguments with the running program's regional settings; DecodeDate
// and DecodeTime write their var parameters by name, as Integers.
#include <variant>

#include "zym/front/internal_libraries.h"
#include "zym/front/internal_unit.h"
#include "zym/front/library_registration.h"
#include "zym/lib/datetime_table.h"

namespace zym {

namespace lib {
namespace {

class TDateTimeFunction final : public TInternalFunction {
  ZYM_CLASS(TDateTimeFunction, TInternalFunction)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override {
    entry_ = &BoundEntry(DateTimeRoutines(), name, params);
    ZYM_ASSERT(TakesParams(entry_->Impl, params), "zymFunctions");
    TInternalFunction::Generate(table, flags, resultTypeName, params, name);
  }
  void Perform(TProgramInfo& info) override {
    std::visit([&info](auto fn) { CallTyped(fn, info); }, entry_->Impl);
  }

 private:
  const TDateTimeRoutine* entry_ = nullptr;
};

}  // namespace
}  // namespace lib

void RegisterDateTimeFunctions(TInternalUnit& unit) {
  for (const lib::TDateTimeRoutine& r : lib::DateTimeRoutines())
    unit.RegisterRoutine(lib::TypedEntryClass<lib::TDateTimeRoutine, &lib::DateTimeRoutines, lib::TDateTimeFunction>(r),
                         r.Name, lib::UsedParams(r.Params), r.ResultType, r.Flags);
}

}  // namespace zym
