// The variant registration tables: the TVarType elements carry the host
// type codes, and each routine entry's parameter list and result type agree
// with its C++ function.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "zym/lib/variant_table.h"

using namespace zym;
using lib::TVariantRoutine;

namespace {

// Failure messages are written to a narrow stream, so names are converted before they are printed.
std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

TEST(VariantTable, VarTypeElements) {
  const auto elements = lib::VarTypeElements();
  EXPECT_EQ(elements.size(), 25u);
  std::set<std::u16string_view> names;
  std::set<int> values;
  for (const auto& e : elements) {
    EXPECT_TRUE(e.Name.starts_with(u"var")) << Utf8(e.Name);
    names.insert(e.Name);
    values.insert(e.Value);
  }
  // A set drops duplicates, so equal sizes prove that no name and no value occurs twice.
  EXPECT_EQ(names.size(), elements.size());
  EXPECT_EQ(values.size(), elements.size());
  struct Known {
    std::u16string_view name;
    int value;
  } known[] = {{u"varEmpty", 0},    {u"varNull", 1},      {u"varDouble", 5},    {u"varBoolean", 11},
               {u"varUnknown", 13}, {u"varInt64", 20},    {u"varStrArg", 72},   {u"varAny", 257},
               {u"varString", 258}, {u"varTypeMask", 4095}, {u"varArray", 8192}, {u"varByRef", 16384}};
  // The flag tells a missing element from one with a wrong value. Without it, a name absent from
  // the table would pass unnoticed.
  for (const Known& k : known) {
    bool found = false;
    for (const auto& e : elements)
      if (e.Name == k.name) {
        found = true;
        EXPECT_EQ(int(e.Value), k.value) << Utf8(k.name);
      }
    EXPECT_TRUE(found) << Utf8(k.name);
  }
  EXPECT_EQ(elements.front().Name, u"varEmpty");
  EXPECT_EQ(elements.back().Name, u"varByRef");
}

// Gives the script spelling of a C++ parameter type, with "@" for one passed by reference. T is
// named explicitly by the caller, so Variant& and const Variant& stay distinct. An unmapped type
// gives "?", which makes the comparison fail.
template <typename T>
std::u16string ScriptParam() {
  if constexpr (std::is_same_v<T, const Variant&>) return u"Variant";
  else if constexpr (std::is_same_v<T, Variant&>) return u"@Variant";
  else if constexpr (std::is_same_v<T, int64_t>) return u"TVarType";
  else return u"?";
}

template <typename T>
std::u16string_view ScriptResult() {
  if constexpr (std::is_same_v<T, bool>) return u"Boolean";
  else if constexpr (std::is_same_v<T, int64_t>) return u"TVarType";
  else if constexpr (std::is_same_v<T, Variant>) return u"Variant";
  else if constexpr (std::is_same_v<T, UnicodeString>) return u"String";
  else if constexpr (std::is_void_v<T>) return u"";
  else return u"?";
}

// The function pointer serves only to deduce the parameter types and is not called. The comma fold
// runs from left to right, which keeps their order. FormatSettings is left out because the script
// does not pass it: VarToStr yields just {"Variant"}.
template <typename R, typename... A>
std::vector<std::u16string> ScriptParams(R (*)(A...)) {
  std::vector<std::u16string> out;
  (
      [&] {
        if constexpr (!std::is_same_v<A, const FormatSettings&>) out.push_back(ScriptParam<A>());
      }(),
      ...);
  return out;
}

template <typename R, typename... A>
std::u16string_view ResultOf(R (*)(A...)) {
  return ScriptResult<R>();
}

TEST(VariantTable, EntriesMatchTheirFunctions) {
  const auto routines = lib::VariantRoutines();
  // Stops here on a different size, since order has six names and the loop indexes it by routine
  // number.
  ASSERT_EQ(routines.size(), 6u);
  const char16_t* order[] = {u"VarClear", u"VarIsNull", u"VarIsEmpty", u"VarType", u"VarAsType", u"VarToStr"};
  for (size_t i = 0; i < routines.size(); ++i) {
    const TVariantRoutine& r = routines[i];
    SCOPED_TRACE(Utf8(r.Name));
    EXPECT_EQ(r.Name, order[i]);
    std::vector<std::u16string> params;
    // Params holds names and types in turn, and an empty name ends the list early. The "@" stands
    // before the name in the table but before the type in ScriptParam's spelling, so it is moved:
    // a name starting with "@" and the type "Variant" become "@Variant".
    for (size_t k = 0; k < r.Params.size() && !r.Params[k].empty(); k += 2)
      params.push_back((r.Params[k].starts_with(u"@") ? u"@" : u"") + std::u16string(r.Params[k + 1]));
    // Impl is a variant of function pointers with different signatures, so the generic lambda is
    // instantiated for each one and can deduce its parameters and result.
    std::visit(
        [&](auto fn) {
          EXPECT_EQ(ScriptParams(fn), params);
          EXPECT_EQ(ResultOf(fn), r.ResultType);
        },
        r.Impl);
    EXPECT_EQ(r.Flags, 0);
    // The var parameter and the Variant result go through the accessor.
    EXPECT_EQ(r.Magic, r.Name != u"VarClear" && r.Name != u"VarAsType");
  }
}

}  // namespace
