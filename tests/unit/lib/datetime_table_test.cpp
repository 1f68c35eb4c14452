// The date-time registration table: parameter lists and result types agree
// with the C++ functions (var parameters with references), nothing folds,
// only the routines with var parameters are ordinary internal functions,
// and the aliases share their class and function.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "zym/lib/datetime_table.h"

using namespace zym;
using lib::TDateTimeRoutine;

namespace {

// Converts names for failure messages, which go to a narrow character stream.
std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

// A parameter's script type, with "@" for a var parameter.
template <typename T>
std::u16string ScriptParam() {
  // The types are compared exactly, references included, so int64_t and int64_t& give different
  // texts. A C++ type outside this list yields "?", which makes the comparison with the table
  // fail.
  if constexpr (std::is_same_v<T, double>) return u"Float";
  else if constexpr (std::is_same_v<T, int64_t>) return u"Integer";
  else if constexpr (std::is_same_v<T, int64_t&>) return u"@Integer";
  else if constexpr (std::is_same_v<T, const UnicodeString&>) return u"String";
  else return u"?";
}

// Void maps to an empty text, which is how a table entry states that it has no result.
template <typename T>
std::u16string_view ScriptResult() {
  if constexpr (std::is_same_v<T, bool>) return u"Boolean";
  else if constexpr (std::is_same_v<T, double>) return u"Float";
  else if constexpr (std::is_same_v<T, int64_t>) return u"Integer";
  else if constexpr (std::is_same_v<T, UnicodeString>) return u"String";
  else if constexpr (std::is_void_v<T>) return u"";
  else return u"?";
}

// The regional settings are the program's and take no script argument.
template <typename R, typename... A>
std::vector<std::u16string> ScriptParams(R (*)(A...)) {
  std::vector<std::u16string> out;
  (
      [&] {
        // The fold over the comma operator runs this lambda once per parameter type, from left to
        // right, so the list keeps the declared order.
        if constexpr (!std::is_same_v<A, const FormatSettings&>) out.push_back(ScriptParam<A>());
      }(),
      ...);
  return out;
}

// The argument only serves to deduce R; the function is not called.
template <typename R, typename... A>
std::u16string_view ResultOf(R (*)(A...)) {
  return ScriptResult<R>();
}

TEST(DateTimeTable, EntriesMatchTheirFunctions) {
  for (const TDateTimeRoutine& r : lib::DateTimeRoutines()) {
    SCOPED_TRACE(Utf8(r.Name));
    std::vector<std::u16string> params;
    // Counts the filled slots up to the first empty one. They hold name and type in turn, so the
    // count must be even before the loop may read slot i + 1.
    size_t used = 0;
    while (used < r.Params.size() && !r.Params[used].empty()) ++used;
    ASSERT_EQ(used % 2, 0u);
    bool hasVar = false;
    for (size_t i = 0; i < used; i += 2) {
      // The table marks a var parameter on its name, ScriptParam on the type, so the mark is moved
      // across: the pair "@X", "Integer" becomes "@Integer".
      const bool isVar = r.Params[i].starts_with(u"@");
      hasVar = hasVar || isVar;
      params.push_back((isVar ? u"@" : u"") + std::u16string(r.Params[i + 1]));
    }
    // Impl is a variant of function pointers. The generic lambda is compiled for each alternative,
    // so the expected signature comes from the C++ declaration and not from a second handwritten
    // list.
    std::visit(
        [&](auto fn) {
          EXPECT_EQ(ScriptParams(fn), params);
          EXPECT_EQ(ResultOf(fn), r.ResultType);
        },
        r.Impl);
    EXPECT_EQ(r.Flags, 0);
    // Magic must be set exactly when no var parameter was found.
    EXPECT_EQ(r.Magic, !hasVar);
  }
}

TEST(DateTimeTable, OrderNamesAndAliases) {
  const auto routines = lib::DateTimeRoutines();
  EXPECT_EQ(routines.size(), 36u);
  EXPECT_EQ(routines.front().Name, u"Now");
  EXPECT_EQ(routines.back().Name, u"YearOfWeek");
  std::map<std::u16string_view, const TDateTimeRoutine*> byName;
  for (const TDateTimeRoutine& r : routines) {
    // emplace reports false for a name that is already present, so a duplicate fails here instead
    // of being silently dropped.
    EXPECT_TRUE(byName.emplace(r.Name, &r).second) << Utf8(r.Name) << " twice";
  }
  // Comparing the variants demands the same alternative and the same function pointer, so an alias
  // cannot lead to a copy of the routine.
  EXPECT_EQ(byName[u"DateToWeekNumber"]->Impl, byName[u"WeekNumber"]->Impl);
  EXPECT_EQ(byName[u"DateToWeekNumber"]->ClassName, u"TWeekNumberFunc");
  EXPECT_EQ(byName[u"WeekNumber"]->ClassName, u"TWeekNumberFunc");
  EXPECT_EQ(byName[u"DateToYearOfWeek"]->Impl, byName[u"YearOfWeek"]->Impl);
  EXPECT_EQ(byName[u"YearOfWeek"]->ClassName, u"TYearOfWeekFunc");
  EXPECT_FALSE(byName[u"DecodeDate"]->Magic);
  EXPECT_FALSE(byName[u"DecodeTime"]->Magic);
}

}  // namespace
