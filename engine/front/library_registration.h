// What the built-in libraries share to register their tables into the
// internal unit: the class record of each routine, finding a table entry
// again when the unit makes its symbol, the cells of a running call, the
// regional settings of the running program, and calls of a typed C++
// function with its arguments read from the call's parameters.
//
// A library routine runs one of two ways. Through a frame (host code
// calling it through a program info, and the routines marked to need one):
// its arguments are the frame's parameter cells (a var parameter's cell
// stands for the variable), its result is the frame's result cell. As a
// magic routine (a script's call): its call node hands over the argument
// nodes, which are evaluated in the caller's frame with their typed
// operations, and the result travels as a plain C++ value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "zym/exec/execution.h"
#include "zym/front/internal_functions.h"
#include "zym/front/program_info.h"
#include "zym/util/classinfo.h"
#include "zym/util/formatsettings.h"
#include "zym/util/variant.h"

namespace zym::lib {

/* The class record of a library routine: named `className`, a child of
   `impl` (the library's function class, which makes the routine's object).
   One record per distinct name under one `impl`, kept for the life of the
   process, so that routines that share a class share the record. */
const ClassInfo& RoutineClassInfo(std::u16string_view className, const ClassInfo& impl);

// Whether the parsed parameters have exactly the type names of the flat
// list `flat` (name0, type0, ...).
bool SameParamTypes(std::span<const std::u16string_view> flat, const TParamArray& params) noexcept;

// The flat parameter list of an entry: the used part of `list`.
template <size_t N>
std::span<const std::u16string_view> UsedParams(const std::array<std::u16string_view, N>& list) noexcept {
  size_t used = 0;
  while (used < N && !list[used].empty()) ++used;
  return {list.data(), used};
}

/* The entry of `table` the unit is making a symbol for: the one named
   `name` (exact spelling) whose parameter types are those given; overloads
   share a name but never a parameter list. Not finding it is an internal
   fault. */
template <class TEntry>
const TEntry& BoundEntry(std::span<const TEntry> table, const UnicodeString& name, const TParamArray& params) {
  for (const TEntry& e : table)
    if (name.view() == e.Name && SameParamTypes(UsedParams(e.Params), params)) return e;
  ZYM_ASSERT(false, "zymFunctions");
  __builtin_unreachable();
}

// ---------------------------------------------------------------- a running call

// Parameter `index` of the call (0-based): for a var or open-array
// parameter the cell it refers to.
inline Variant& ArgCell(TProgramInfo& info, int32_t index) {
  return *info.DataSymbolCells(info.CalledRoutine->Param(index)).Cells();
}
inline Variant& ResultCell(TProgramInfo& info) {
  return *info.DataSymbolCells(info.CalledRoutine->Result()).Cells();
}

/* The regional settings of the program `exec` runs: a program execution's
   program, else the main program the execution is running code of (the
   compiler's execution while folding), else the engine's defaults. */
const FormatSettings& RunFormats(TzymExecution& exec) noexcept;

// ---------------------------------------------------------------- typed calls

namespace detail {

// C++ parameter types that take no script argument: the execution's random
// state and the program's regional settings.
template <class A>
inline constexpr bool kHidden = std::is_same_v<A, uint64_t&> || std::is_same_v<A, const uint64_t&> ||
                                std::is_same_v<A, const FormatSettings&>;

// For each C++ parameter, the index of the script parameter it reads, or -1.
template <class... A>
constexpr std::array<int32_t, sizeof...(A)> ScriptIndexes() {
  std::array<int32_t, sizeof...(A)> out{};
  int32_t next = 0;
  size_t at = 0;
  ((out[at++] = kHidden<A> ? -1 : next++), ...);
  return out;
}

template <class A>
struct TArg;

template <>
struct TArg<int64_t> {
  int64_t v;
  TArg(TProgramInfo& info, int32_t i) : v(ArgCell(info, i).ToInt64()) {}
  int64_t Get() const { return v; }
  void Finish(TProgramInfo&, int32_t) const {}
};
template <>
struct TArg<double> {
  double v;
  TArg(TProgramInfo& info, int32_t i) : v(ArgCell(info, i).ToDouble()) {}
  double Get() const { return v; }
  void Finish(TProgramInfo&, int32_t) const {}
};
template <>
struct TArg<const UnicodeString&> {
  UnicodeString v;
  TArg(TProgramInfo& info, int32_t i) : v(ArgCell(info, i).ToString()) {}
  const UnicodeString& Get() const { return v; }
  void Finish(TProgramInfo&, int32_t) const {}
};
template <>
struct TArg<const Variant&> {
  const Variant* cell;
  TArg(TProgramInfo& info, int32_t i) : cell(&ArgCell(info, i)) {}
  const Variant& Get() const { return *cell; }
  void Finish(TProgramInfo&, int32_t) const {}
};
// A var Variant: the variable's own cell.
template <>
struct TArg<Variant&> {
  Variant* cell;
  TArg(TProgramInfo& info, int32_t i) : cell(&ArgCell(info, i)) {}
  Variant& Get() const { return *cell; }
  void Finish(TProgramInfo&, int32_t) const {}
};
// A var Integer: filled by the routine, then written to the variable by
// name, as an Integer.
template <>
struct TArg<int64_t&> {
  mutable int64_t v = 0;
  TArg(TProgramInfo&, int32_t) {}
  int64_t& Get() const { return v; }
  void Finish(TProgramInfo& info, int32_t i) const {
    info.SetValueAsInteger(info.CalledRoutine->Param(i)->Name(), v);
  }
};
template <>
struct TArg<uint64_t&> {
  uint64_t* state;
  TArg(TProgramInfo& info, int32_t) : state(&info.Execution->RandomState) {}
  uint64_t& Get() const { return *state; }
  void Finish(TProgramInfo&, int32_t) const {}
};
template <>
struct TArg<const uint64_t&> {
  const uint64_t* state;
  TArg(TProgramInfo& info, int32_t) : state(&info.Execution->RandomState) {}
  const uint64_t& Get() const { return *state; }
  void Finish(TProgramInfo&, int32_t) const {}
};
template <>
struct TArg<const FormatSettings&> {
  const FormatSettings* fs;
  TArg(TProgramInfo& info, int32_t) : fs(&RunFormats(*info.Execution)) {}
  const FormatSettings& Get() const { return *fs; }
  void Finish(TProgramInfo&, int32_t) const {}
};

inline void StoreResult(Variant& cell, bool v) { cell.SetBool(v); }
inline void StoreResult(Variant& cell, int64_t v) { cell.SetInt(v); }
inline void StoreResult(Variant& cell, double v) { cell.SetDouble(v); }
inline void StoreResult(Variant& cell, UnicodeString v) { cell.SetString(std::move(v)); }
inline void StoreResult(Variant& cell, Variant v) { cell = std::move(v); }

template <class R, class... A, size_t... J>
void CallTypedAt(R (*fn)(A...), TProgramInfo& info, std::index_sequence<J...>) {
  [[maybe_unused]] static constexpr std::array<int32_t, sizeof...(A)> kIndex = ScriptIndexes<A...>();
  // Braced initialisation reads the arguments in parameter order.
  std::tuple<TArg<A>...> args{TArg<A>(info, kIndex[J])...};
  if constexpr (std::is_void_v<R>) {
    fn(std::get<J>(args).Get()...);
  } else {
    R r = fn(std::get<J>(args).Get()...);
    StoreResult(ResultCell(info), std::move(r));
  }
  (std::get<J>(args).Finish(info, kIndex[J]), ...);
}

}  // namespace detail

/* Runs `fn` on the call `info` describes: each C++ parameter reads the
   script parameter of its place (uint64_t& and const FormatSettings& take
   none: they are the execution's random state and the program's regional
   settings), the result goes into the result cell, and int64_t& parameters
   are written to their variables afterwards. */
template <class R, class... A>
void CallTyped(R (*fn)(A...), TProgramInfo& info) {
  detail::CallTypedAt(fn, info, std::index_sequence_for<A...>{});
}

// How many script parameters a C++ signature takes.
template <class R, class... A>
constexpr int32_t ScriptParamCount(R (*)(A...)) noexcept {
  return (0 + ... + (detail::kHidden<A> ? 0 : 1));
}

// Whether the function held in `impl` (a variant of function pointers)
// takes exactly the registered parameters.
template <class TImpl>
bool TakesParams(const TImpl& impl, const TParamArray& params) noexcept {
  return std::visit([](auto fn) { return ScriptParamCount(fn); }, impl) == int32_t(params.size());
}

// ---------------------------------------------------------------- magic calls

namespace detail {

// An argument read from the call's argument nodes; var parameters are
// written back through their node once the routine returned.
template <class A>
struct TMagicArg;

template <>
struct TMagicArg<int64_t> {
  int64_t v;
  TMagicArg(const TCallArgs& a, int32_t i) : v(a.ArgAsInteger(i)) {}
  int64_t Get() const { return v; }
  void Finish(const TCallArgs&, int32_t) const {}
};
template <>
struct TMagicArg<double> {
  double v;
  TMagicArg(const TCallArgs& a, int32_t i) : v(a.ArgAsFloat(i)) {}
  double Get() const { return v; }
  void Finish(const TCallArgs&, int32_t) const {}
};
template <>
struct TMagicArg<const UnicodeString&> {
  UnicodeString v;
  TMagicArg(const TCallArgs& a, int32_t i) { a.ArgAsString(i, v); }
  const UnicodeString& Get() const { return v; }
  void Finish(const TCallArgs&, int32_t) const {}
};
template <>
struct TMagicArg<const Variant&> {
  Variant v;
  TMagicArg(const TCallArgs& a, int32_t i) { a.ArgAsVariant(i, v); }
  const Variant& Get() const { return v; }
  void Finish(const TCallArgs&, int32_t) const {}
};
// A var Variant: the variable's value, stored back afterwards.
template <>
struct TMagicArg<Variant&> {
  mutable Variant v;
  TMagicArg(const TCallArgs& a, int32_t i) { a.ArgAsVariant(i, v); }
  Variant& Get() const { return v; }
  void Finish(const TCallArgs& a, int32_t i) const { a.ArgExpr(i)->AssignVariant(a.Exec(), v); }
};
// A var Integer: filled by the routine, then written as an Integer.
template <>
struct TMagicArg<int64_t&> {
  mutable int64_t v = 0;
  TMagicArg(const TCallArgs&, int32_t) {}
  int64_t& Get() const { return v; }
  void Finish(const TCallArgs& a, int32_t i) const { a.SetArgAsInteger(i, v); }
};
template <>
struct TMagicArg<uint64_t&> {
  uint64_t* state;
  TMagicArg(const TCallArgs& a, int32_t) : state(&a.Exec().RandomState) {}
  uint64_t& Get() const { return *state; }
  void Finish(const TCallArgs&, int32_t) const {}
};
template <>
struct TMagicArg<const uint64_t&> {
  const uint64_t* state;
  TMagicArg(const TCallArgs& a, int32_t) : state(&a.Exec().RandomState) {}
  const uint64_t& Get() const { return *state; }
  void Finish(const TCallArgs&, int32_t) const {}
};
template <>
struct TMagicArg<const FormatSettings&> {
  const FormatSettings* fs;
  TMagicArg(const TCallArgs& a, int32_t) : fs(&RunFormats(a.Exec())) {}
  const FormatSettings& Get() const { return *fs; }
  void Finish(const TCallArgs&, int32_t) const {}
};

template <class R, class... A, size_t... J>
R CallMagicAt(R (*fn)(A...), const TCallArgs& args, std::index_sequence<J...>) {
  [[maybe_unused]] static constexpr std::array<int32_t, sizeof...(A)> kIndex = ScriptIndexes<A...>();
  // Braced initialisation reads the arguments in parameter order.
  [[maybe_unused]] std::tuple<TMagicArg<A>...> a{TMagicArg<A>(args, kIndex[J])...};
  if constexpr (std::is_void_v<R>) {
    fn(std::get<J>(a).Get()...);
    (std::get<J>(a).Finish(args, kIndex[J]), ...);
  } else {
    R r = fn(std::get<J>(a).Get()...);
    (std::get<J>(a).Finish(args, kIndex[J]), ...);
    return r;
  }
}

}  // namespace detail

// Runs `fn` on the argument nodes of a magic call, as CallTyped does on a
// frame.
template <class R, class... A>
R CallMagic(R (*fn)(A...), const TCallArgs& args) {
  return detail::CallMagicAt(fn, args, std::index_sequence_for<A...>{});
}

/* The magic base of each C++ result type, with the one operation of that
   kind forwarding to a thunk: `Run(Context, args)`. A library class sets
   both when its symbol is made. */
template <class R>
class TLibraryMagic;

#define ZYM_LIBRARY_MAGIC(R, Base, Decl, Call)                        \
  template <>                                                         \
  class TLibraryMagic<R> : public Base {                              \
    ZYM_CLASS(TLibraryMagic, Base)                                    \
   public:                                                            \
    using TRun = R (*)(const void* context, const TCallArgs& args);   \
    Decl override { Call; }                                           \
                                                                      \
   protected:                                                         \
    TRun Run = nullptr;                                               \
    const void* Context = nullptr;                                    \
  };
ZYM_LIBRARY_MAGIC(double, TInternalMagicFloatFunction, double ComputeFloat(const TCallArgs& a),
                  return Run(Context, a))
ZYM_LIBRARY_MAGIC(int64_t, TInternalMagicIntFunction, int64_t ComputeInteger(const TCallArgs& a),
                  return Run(Context, a))
ZYM_LIBRARY_MAGIC(bool, TInternalMagicBoolFunction, bool ComputeBoolean(const TCallArgs& a), return Run(Context, a))
ZYM_LIBRARY_MAGIC(UnicodeString, TInternalMagicStringFunction,
                  void ComputeString(const TCallArgs& a, UnicodeString& out), out = Run(Context, a))
ZYM_LIBRARY_MAGIC(Variant, TInternalMagicVariantFunction, void ComputeVariant(const TCallArgs& a, Variant& out),
                  out = Run(Context, a))
ZYM_LIBRARY_MAGIC(void, TInternalMagicProcedure, void ComputeProcedure(const TCallArgs& a), Run(Context, a))
#undef ZYM_LIBRARY_MAGIC

namespace detail {

template <class F>
struct TResultOf;
template <class R, class... A>
struct TResultOf<R (*)(A...)> {
  using Type = R;
};

// The thunk of a function pointer of type F kept at `context`.
template <class F>
typename TResultOf<F>::Type RunFunctionAt(const void* context, const TCallArgs& args) {
  return CallMagic(*static_cast<const F*>(context), args);
}

}  // namespace detail

/* The magic class of an entry of a typed table (math, date-time,
   variants) whose function returns R: calls from scripts run the entry's
   C++ function on the argument nodes; a frame call (host code) runs it on
   the frame's cells. `Table` lists the entries the symbol is bound from. */
template <class TEntry, std::span<const TEntry> (*Table)(), class R>
class TTypedMagicFunction final : public TLibraryMagic<R> {
  ZYM_CLASS(TTypedMagicFunction, TLibraryMagic<R>)
 public:
  void Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName, const TParamArray& params,
                const UnicodeString& name) override {
    entry_ = &BoundEntry(Table(), name, params);
    ZYM_ASSERT(TakesParams(entry_->Impl, params), "zymFunctions");
    std::visit(
        [this](const auto& fn) {
          using F = std::decay_t<decltype(fn)>;
          if constexpr (std::is_same_v<typename detail::TResultOf<F>::Type, R>) {
            this->Run = &detail::RunFunctionAt<F>;
            this->Context = &fn;
          }
        },
        entry_->Impl);
    ZYM_ASSERT(this->Run != nullptr, "zymFunctions");
    TLibraryMagic<R>::Generate(table, flags, resultTypeName, params, name);
  }
  void Perform(TProgramInfo& info) override {
    std::visit([&info](auto fn) { CallTyped(fn, info); }, entry_->Impl);
  }

 private:
  const TEntry* entry_ = nullptr;
};

/* The class record and virtual constructor of a typed table's entry: its
   magic class by the C++ result type when the entry is marked magic,
   otherwise the frame class TFrameClass. */
template <class TEntry, std::span<const TEntry> (*Table)(), class TFrameClass>
TInternalFunctionClass TypedEntryClass(const TEntry& e) {
  if (!e.Magic) return {&RoutineClassInfo(e.ClassName, TFrameClass::kClassInfo), &CreateInternalFunction<TFrameClass>};
  return std::visit(
      [&e](auto fn) -> TInternalFunctionClass {
        using TMagic = TTypedMagicFunction<TEntry, Table, typename detail::TResultOf<decltype(fn)>::Type>;
        return {&RoutineClassInfo(e.ClassName, TMagic::kClassInfo), &CreateInternalFunction<TMagic>};
      },
      e.Impl);
}

}  // namespace zym::lib
