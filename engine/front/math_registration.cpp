// The math library in the internal unit: one internal function per entry
// of the math table, running the entry's C++ function on the call's
// arguments; the random routines work on the running execution's state.
#include <variant>

#include "zym/front/internal_libraries.h"
#include "zym/front/internal_unit.h"
#include "zym/front/library_registration.h"
#include "zym/lib/math_table.h"

namespace zym {

namespace lib {
namespace {

static_assert(kRoutinePure == iffStateless && kRoutineOverloaded == iffOverloaded);

class TMathFunction final : public TInternalFunction {
  ZYM_CLASS(TMathFunction, TInternalFunction)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override {
    entry_ = &BoundEntry(MathRoutines(), name, params);
    ZYM_ASSERT(TakesParams(entry_->Impl, params), "zymFunctions");
    TInternalFunction::Generate(table, flags, resultTypeName, params, name);
  }
  void Perform(TProgramInfo& info) override {
    std::visit([&info](auto fn) { CallTyped(fn, info); }, entry_->Impl);
  }

 private:
  const TMathRoutine* entry_ = nullptr;
};

}  // namespace
}  // namespace lib

void RegisterMathFunctions(TInternalUnit& unit) {
  for (const lib::TMathRoutine& r : lib::MathRoutines())
    unit.RegisterRoutine(lib::TypedEntryClass<lib::TMathRoutine, &lib::MathRoutines, lib::TMathFunction>(r),
                         r.Name, lib::UsedParams(r.Params), r.ResultType, r.Flags);
}

}  // namespace zym
