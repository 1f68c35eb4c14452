// The debugger's view of script values: a frame's parameters and locals,
// the globals, records, arrays and objects taken apart, and watch
// expressions, read through the program-info accessors.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "zym/front/program_info.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymExecution;
class TzymMainProgram;
class TzymProgram;
class TSymbolTable;
class TSymbol;
class TTypeSymbol;

// One value as a variables pane shows it.
struct TDebugValue {
  UnicodeString Name;      // "X", "[2]", a field name, or the watch text
  UnicodeString TypeName;  // the type's name
  UnicodeString Text;      // the value, or the reason it cannot be shown
  bool Expandable = false; // a record, a non-empty array, an object
  bool IsError = false;
  // The accessor over the value's cells, for Expand; none for errors.
  Ref<IInfo> Info;
  TTypeSymbol* Type = nullptr;
};

// Elements shown when an array is expanded, and in its one-line text.
inline constexpr int32_t kDebugMaxElements = 1000;
inline constexpr int32_t kDebugTextElements = 10;

// What one paused frame sees.
struct TDebugFrameScope {
  const TzymProgram* Prog = nullptr;  // none: a frame without script data
  // The innermost table in scope: the running block's, or the body's.
  TSymbolTable* Innermost = nullptr;
  // The frame base of each nesting level as seen from the frame; -1 when
  // no frame of that level is active below it.
  std::vector<int32_t> Bases;
};

inline constexpr char16_t kDebugNotInScope[] = u"\"%s\" is not in scope";
inline constexpr char16_t kDebugNoValue[] = u"\"%s\" has no value to show";
inline constexpr char16_t kDebugFrameInactive[] = u"The frame of \"%s\" is not active";
inline constexpr char16_t kDebugSyntax[] = u"Watch syntax error at character %d";
inline constexpr char16_t kDebugNotAnIndex[] = u"Index is not an integer";
inline constexpr char16_t kDebugNotSimple[] = u"\"%s\" is not a simple value";
inline constexpr char16_t kDebugBadOperands[] = u"Operator %s does not apply to these values";
inline constexpr char16_t kDebugDivisionByZero[] = u"Division by zero";
inline constexpr char16_t kDebugWatchTooDeep[] = u"Watch nested too deeply";
inline constexpr char16_t kDebugNotRunning[] = u"No script is being debugged";
// Parentheses and indices a watch may nest.
inline constexpr int32_t kDebugMaxWatchNesting = 64;
inline constexpr char16_t kDebugLazy[] = u"(lazy parameter)";
inline constexpr char16_t kDebugNotShown[] = u"(not shown)";

class TDebugInspector {
 public:
  explicit TDebugInspector(TzymExecution& exec);

  // Parameters (with Result and Self) first, then the locals in scope.
  std::vector<TDebugValue> Locals(const TDebugFrameScope& scope);
  // Data declared in the main program's table and in the units' tables.
  std::vector<TDebugValue> Globals(TzymMainProgram& program);
  std::vector<TDebugValue> Expand(const TDebugValue& value);
  TDebugValue Evaluate(std::u16string_view text, const TDebugFrameScope& scope);

  // The value of symbol `sym` (a data symbol or a constant) in `scope`;
  // raises when it has none there.
  TDebugValue ValueOfSymbol(TSymbol* sym, const TDebugFrameScope& scope);
  // A value from its accessor: its text, its type's name, expandability.
  TDebugValue Describe(UnicodeString name, TTypeSymbol* type, Ref<IInfo> info);
  // The program info the accessors are made with.
  TProgramInfo& Info() noexcept { return *info_; }

 private:
  UnicodeString TextOf(TTypeSymbol* type, IInfo& info, int32_t depth);
  TzymExecution& exec_;
  std::unique_ptr<TProgramInfo> info_;
};

}  // namespace zym
