// The names of the compiler switches, shared by the switch hooks and the
// include directives.
#pragma once

#include <cstdint>
#include <string_view>

namespace zym {

enum TzymSwitch : int32_t {
  swUnknown = 0,
  swINCLUDE = 1,
  swI = 2,
  swINCLUDE_ONCE = 3,
  swFILTER = 4,
  swF = 5,
  swRESOURCE = 6,
  swR = 7,
  swDEFINE = 8,
  swUNDEF = 9,
  swIFDEF = 10,
  swIFNDEF = 11,
  swIF = 12,
  swENDIF = 13,
  swELSE = 14,
  swHINT = 15,
  swHINTS = 16,
  swWARNING = 17,
  swWARNINGS = 18,
  swERROR = 19,
  swFATAL = 20,
};

// The switch of an upper-cased name (exact comparison); swUnknown for any
// other name.
TzymSwitch SwitchIndex(std::u16string_view upperName) noexcept;

// Messages of the switches.
inline constexpr char16_t kSwitchUnknown[] = u"Compiler switch \"%s\" unknown";
inline constexpr char16_t kBraceExpected[] = u"\"}\" expected";
inline constexpr char16_t kIncludeNameExpected[] = u"Name of include file expected";
inline constexpr char16_t kIncludeCaseMismatch[] = u"Filename case does not match: \"%s\" already included as \"%s\"";
inline constexpr char16_t kNoFilter[] = u"There is no filter assigned to TZymScriptII.Config.Filter";
inline constexpr char16_t kIncludeNotFound[] = u"Couldn't find file \"%s\" on input paths";
inline constexpr char16_t kIncludeItemExpected[] = u"Include item expected";
inline constexpr char16_t kIncludeItemUnknown[] = u"Include item \"%s\" unknown";
inline constexpr char16_t kStringExpected[] = u"String expected";
inline constexpr char16_t kNameExpected[] = u"Name expected";
inline constexpr char16_t kBooleanExpected[] = u"Boolean expected";
inline constexpr char16_t kConstantExpected[] = u"Constant expression expected";
inline constexpr char16_t kUnbalancedConditional[] = u"Unbalanced conditional directive";
inline constexpr char16_t kUnfinishedConditional[] = u"Unfinished conditional directive";
inline constexpr char16_t kOnOffExpected[] = u"ON/OFF expected";

// Include files nested deeper than this stop the compile: an include that
// includes itself would otherwise never end.
inline constexpr int32_t kMaxIncludeDepth = 64;
inline constexpr char16_t kIncludeTooDeep[] = u"Include file \"%s\" nested too deeply (more than %d levels)";
// Include files read by one compilation beyond this stop it: files that
// include each other twice would otherwise be read an exponential number
// of times within the depth limit.
inline constexpr int32_t kMaxIncludes = 10000;
inline constexpr char16_t kTooManyIncludes[] = u"Too many include files (more than %d)";

}  // namespace zym
