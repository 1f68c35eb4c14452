// The math registration table: every entry's parameter list and result
// type agree with the C++ function it names, overloads are flagged exactly
// where a name repeats, and the pure, impure and random routines carry the
// flags that decide folding.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "zym/lib/math_table.h"
#include "zym/util/ustring.h"

using namespace zym;
using lib::TMathRoutine;

namespace {

std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

template <typename T>
std::u16string_view ScriptType() {
  if constexpr (std::is_same_v<T, bool>) return u"Boolean";
  else if constexpr (std::is_same_v<T, double>) return u"Float";
  else if constexpr (std::is_same_v<T, int64_t>) return u"Integer";
  else if constexpr (std::is_void_v<T>) return u"";
  else return u"?";
}

// The script-visible parameter types of a C++ signature; the random state
// reference is the execution's and takes no argument.
template <typename R, typename... A>
std::vector<std::u16string_view> ScriptParams(R (*)(A...)) {
  std::vector<std::u16string_view> out;
  (
      [&] {
        if constexpr (!std::is_same_v<A, uint64_t&> && !std::is_same_v<A, const uint64_t&>)
          out.push_back(ScriptType<A>());
      }(),
      ...);
  return out;
}

template <typename R, typename... A>
std::u16string_view ScriptResult(R (*)(A...)) {
  return ScriptType<R>();
}

template <typename R, typename... A>
bool UsesRandomState(R (*)(A...)) {
  return (std::is_same_v<A, uint64_t&> || ...) || (std::is_same_v<A, const uint64_t&> || ...);
}

TEST(MathTable, EntriesMatchTheirFunctions) {
  for (const TMathRoutine& r : lib::MathRoutines()) {
    SCOPED_TRACE(Utf8(r.Name));
    std::vector<std::u16string_view> names, types;
    size_t used = 0;
    while (used < r.Params.size() && !r.Params[used].empty()) ++used;
    ASSERT_EQ(used % 2, 0u);
    for (size_t i = used; i < r.Params.size(); ++i) EXPECT_TRUE(r.Params[i].empty());
    for (size_t i = 0; i < used; i += 2) {
      names.push_back(r.Params[i]);
      types.push_back(r.Params[i + 1]);
    }
    std::visit(
        [&](auto fn) {
          EXPECT_EQ(ScriptParams(fn), types);
          EXPECT_EQ(ScriptResult(fn), r.ResultType);
          // Only the generator routines touch the state, and none of them folds.
          if (UsesRandomState(fn)) EXPECT_EQ(r.Flags & lib::kRoutinePure, 0);
          else EXPECT_EQ(r.Flags & lib::kRoutinePure, lib::kRoutinePure);
        },
        r.Impl);
    EXPECT_TRUE(r.Magic);
    EXPECT_TRUE(r.ClassName.starts_with(u"T") && r.ClassName.ends_with(u"Func"));
  }
}

TEST(MathTable, OverloadFlagMarksRepeatedNames) {
  std::map<std::u16string_view, int> count;
  for (const TMathRoutine& r : lib::MathRoutines()) ++count[r.Name];
  for (const TMathRoutine& r : lib::MathRoutines())
    EXPECT_EQ((r.Flags & lib::kRoutineOverloaded) != 0, count[r.Name] > 1) << Utf8(r.Name);
  EXPECT_EQ(count[u"Sign"], 2);
  EXPECT_EQ(count[u"Max"], 2);
  EXPECT_EQ(count[u"Min"], 2);
  EXPECT_EQ(lib::MathRoutines().size(), 54u);
}

TEST(MathTable, RegistrationOrderAndSharedClasses) {
  const auto routines = lib::MathRoutines();
  EXPECT_EQ(routines.front().Name, u"Odd");
  EXPECT_EQ(routines.back().Name, u"SetRandSeed");
  std::map<std::u16string_view, const TMathRoutine*> byName;
  for (const TMathRoutine& r : routines)
    if (!byName.count(r.Name)) byName[r.Name] = &r;
  // MaxInt and MinInt are the Integer Max and Min under other names.
  const TMathRoutine& maxInt = *byName[u"MaxInt"];
  const TMathRoutine& maxIntOverload = *(byName[u"Max"] + 1);
  EXPECT_EQ(maxInt.ClassName, maxIntOverload.ClassName);
  EXPECT_EQ(maxInt.Impl, maxIntOverload.Impl);
  EXPECT_EQ(byName[u"MinInt"]->Impl, (byName[u"Min"] + 1)->Impl);
  EXPECT_EQ(byName[u"RandSeed"]->Flags, 4);
  EXPECT_TRUE(byName[u"Randomize"]->ResultType.empty());
  EXPECT_TRUE(byName[u"SetRandSeed"]->ResultType.empty());
}

}  // namespace
