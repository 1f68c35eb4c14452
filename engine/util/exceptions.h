// The engine's exception root and the exception classes of the core layer.
//
// Every engine exception carries a UnicodeString message and a class name
// (from its ClassInfo), so messages that quote the class of an error work
// without RTTI. Throw by value, catch by reference. Raise helpers are cold
// and out of line so the hot paths stay small.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

#include "zym/util/classinfo.h"
#include "zym/util/ustring.h"

namespace zym {

class Exception : public std::exception {
 public:
  static constexpr ClassInfo kClassInfo{u"Exception", nullptr};
  static const ClassInfo& StaticClass() noexcept { return kClassInfo; }
  virtual const ClassInfo& Class() const noexcept { return kClassInfo; }

  explicit Exception(UnicodeString message) : message_(std::move(message)) {}
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  const UnicodeString& Message() const noexcept { return message_; }
  void SetMessage(UnicodeString m) {
    message_ = std::move(m);
    utf8_.clear();
  }
  const char16_t* ClassName() const noexcept { return Class().name; }
  bool InheritsFrom(const ClassInfo& c) const noexcept { return Class().InheritsFrom(c); }
  const char* what() const noexcept override;

 private:
  UnicodeString message_;
  mutable std::string utf8_;
};

// The text a failure shows to the user: an engine exception's message, and
// for the standard library's own exceptions a plain text rather than the
// C++ name of the class ("Out of memory" for std::bad_alloc).
UnicodeString ExceptionText(const std::exception& e);

inline constexpr const char16_t* kOutOfMemoryText = u"Out of memory";

// Declares an exception class with the base's constructors.
#define ZYM_DECLARE_EXCEPTION(T, Base) \
  class T : public Base {              \
    ZYM_CLASS(T, Base)                 \
   public:                             \
    using Base::Base;                  \
  }

// Platform-level errors, named as in the usual Pascal runtimes.
ZYM_DECLARE_EXCEPTION(EConvertError, Exception);
// An internal check that failed. The message stays the short text a user
// sees ("Assertion failure (<unit>)"); where the check fired and what it
// tested travel beside it, for logs and bug reports. File() is relative to
// the source tree ("engine/exec/stack.cpp"), or the bare file name when the
// file lies outside an engine folder; empty when the raise gave none.
class EAssertionFailed : public Exception {
  ZYM_CLASS(EAssertionFailed, Exception)
 public:
  explicit EAssertionFailed(UnicodeString message) : Exception(std::move(message)) {}
  EAssertionFailed(UnicodeString message, const char* file, uint32_t line, const char* condition)
      : Exception(std::move(message)), file_(file), line_(line), condition_(condition) {}

  const char* File() const noexcept { return file_; }
  uint32_t Line() const noexcept { return line_; }
  // The source text of the condition; empty for an unconditional raise.
  const char* Condition() const noexcept { return condition_; }
  // "engine/exec/stack.cpp:42: Count > 0", or the message alone when the
  // raise gave no place.
  std::string Where() const;

 private:
  const char* file_ = "";
  uint32_t line_ = 0;
  const char* condition_ = "";
};
ZYM_DECLARE_EXCEPTION(EVariantError, Exception);
ZYM_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
ZYM_DECLARE_EXCEPTION(EIntError, Exception);
ZYM_DECLARE_EXCEPTION(EDivByZero, EIntError);
ZYM_DECLARE_EXCEPTION(EIntOverflow, EIntError);
ZYM_DECLARE_EXCEPTION(EMathError, Exception);
ZYM_DECLARE_EXCEPTION(EInvalidOp, EMathError);
ZYM_DECLARE_EXCEPTION(EZeroDivide, EMathError);
ZYM_DECLARE_EXCEPTION(EOverflow, EMathError);
ZYM_DECLARE_EXCEPTION(EUnderflow, EMathError);
ZYM_DECLARE_EXCEPTION(EOutOfMemory, Exception);
ZYM_DECLARE_EXCEPTION(EStreamError, Exception);

// Engine errors of the core layer.
ZYM_DECLARE_EXCEPTION(ETightListOutOfBound, Exception);   // "List index out of bounds"
ZYM_DECLARE_EXCEPTION(EzymVariantTypeCastError, EVariantTypeCastError);
ZYM_DECLARE_EXCEPTION(EChrConvertError, EConvertError);  // "Invalid codepoint: %d"
ZYM_DECLARE_EXCEPTION(EReraise, Exception);               // re-raise statement

// The place of a check. clang 14 with the GNU library has no
// std::source_location; the compilers' builtins give the same two facts.
#if defined(__cpp_lib_source_location)
using TCheckPlace = std::source_location;
#else
struct TCheckPlace {
  static constexpr TCheckPlace current(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) noexcept {
    return TCheckPlace{file, line};
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr uint32_t line() const noexcept { return line_; }
  const char* file_;
  uint32_t line_;
};
#endif

// Internal consistency check, always on: raises EAssertionFailed with
// "Assertion failure (<unit>)", which the engine reports like any other
// error, and records the condition and the place of the check. Unconditional
// raises call AssertionFailure(u"<unit>") and get their caller's place.
[[noreturn, gnu::cold, gnu::noinline]] void AssertionFailure(
    const char16_t* unit, const char* condition = "",
    TCheckPlace where = TCheckPlace::current());
#define ZYM_ASSERT(cond, unit)                                                                       \
  do {                                                                                               \
    if (!(cond)) [[unlikely]]                                                                        \
      ::zym::AssertionFailure(u"" unit, #cond, ::zym::TCheckPlace::current());                      \
  } while (0)

// Cold raise helpers for the common fixed-text errors.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseListIndexOutOfBounds();
[[noreturn, gnu::cold, gnu::noinline]] void RaiseConvertError(UnicodeString message);

}  // namespace zym
