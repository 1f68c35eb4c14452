// Messages of compilation and run time, the lists that collect them, the
// exceptions that carry positions out of deep compiler code, and auto-fix
// actions. This is the one place where message texts are formatted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "zym/lexer/script_pos.h"
#include "zym/util/exceptions.h"
#include "zym/util/format.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TzymMessageList;
class TzymAutoFixAction;

// Levels at which hints are issued and kept (a list keeps a hint when its
// own level is at least the hint's).
enum TzymHintsLevel : uint8_t { hlDisabled, hlNormal, hlStrict, hlPedantic };

// Which error message class AddError creates.
enum TzymErrorKind : uint8_t { ekSyntaxError, ekCompilerError };

class TzymMessage : public TRefCountedObject {
  ZYM_CLASS(TzymMessage, TRefCountedObject)
 public:
  TzymMessage(TzymMessageList* owner, UnicodeString text)
      : owner_(owner), text_(std::move(text)) {}

  // The list that created the message (informational; lists hold references).
  TzymMessageList* Owner() const noexcept { return owner_; }
  const UnicodeString& Text() const noexcept { return text_; }
  virtual UnicodeString Describe() const = 0;

 private:
  TzymMessageList* owner_;
  UnicodeString text_;
};

// A message at a position. It keeps its source file alive, so a message that
// outlives its program still shows its position.
class TScriptMessage : public TzymMessage {
  ZYM_CLASS(TScriptMessage, TzymMessage)
 public:
  TScriptMessage(TzymMessageList* owner, UnicodeString text, const TScriptPos& pos);
  ~TScriptMessage() override;

  const TScriptPos& Pos() const noexcept { return pos_; }
  // Head of the auto-fix chain; null when there is none.
  TzymAutoFixAction* AutoFix() const noexcept { return autoFix_.get(); }
  // Text followed by the position text.
  UnicodeString Describe() const override;

 private:
  friend class TzymAutoFixAction;
  TScriptPos pos_;
  Ref<TSourceFile> file_;
  std::unique_ptr<TzymAutoFixAction> autoFix_;
};

class THintMessage : public TScriptMessage {
  ZYM_CLASS(THintMessage, TScriptMessage)
 public:
  using TScriptMessage::TScriptMessage;
  UnicodeString Describe() const override;
};

class TWarningMessage : public TScriptMessage {
  ZYM_CLASS(TWarningMessage, TScriptMessage)
 public:
  using TScriptMessage::TScriptMessage;
  UnicodeString Describe() const override;
};

class TErrorMessage : public TScriptMessage {
  ZYM_CLASS(TErrorMessage, TScriptMessage)
 public:
  using TScriptMessage::TScriptMessage;
};

class TCompilerErrorMessage : public TErrorMessage {
  ZYM_CLASS(TCompilerErrorMessage, TErrorMessage)
 public:
  using TErrorMessage::TErrorMessage;
  UnicodeString Describe() const override;
};

class TSyntaxErrorMessage : public TErrorMessage {
  ZYM_CLASS(TSyntaxErrorMessage, TErrorMessage)
 public:
  using TErrorMessage::TErrorMessage;
  UnicodeString Describe() const override;
};

// One call of a run-time call stack, resolved when the error was recorded.
struct TzymCallStackEntry {
  TScriptPos Pos;              // position of the entry's expression
  UnicodeString ProgramName;   // routine whose body holds the expression; empty = main program
  UnicodeString CalledName;    // routine called by the expression
};

class TRuntimeErrorMessage : public TErrorMessage {
  ZYM_CLASS(TRuntimeErrorMessage, TErrorMessage)
 public:
  TRuntimeErrorMessage(TzymMessageList* owner, UnicodeString text, const TScriptPos& pos,
                       std::vector<TzymCallStackEntry> callStack = {},
                       Ref<TRefCountedObject> keepAlive = nullptr);

  const std::vector<TzymCallStackEntry>& CallStack() const noexcept { return callStack_; }
  // Whatever the positions of the call stack point into (the main program).
  const Ref<TRefCountedObject>& KeepAlive() const noexcept { return keepAlive_; }
  UnicodeString Describe() const override;

 private:
  std::vector<TzymCallStackEntry> callStack_;
  Ref<TRefCountedObject> keepAlive_;
};

class TzymMessageList {
 public:
  TzymMessageList() = default;
  TzymMessageList(const TzymMessageList&) = delete;
  TzymMessageList& operator=(const TzymMessageList&) = delete;
  virtual ~TzymMessageList();

  // Adds a message at the end; the list holds one reference to it.
  virtual void Append(const Ref<TzymMessage>& msg);

  int32_t Count() const noexcept { return int32_t(msgs_.size()); }
  TzymMessage* GetMsg(int32_t index) const { return msgs_.at(size_t(index)).get(); }
  TzymMessage* Msgs(int32_t index) const { return GetMsg(index); }
  // Releases every message and resets ErrorsFound.
  void Clear() noexcept;
  // Each message's Describe followed by "\r\n".
  UnicodeString Describe() const;

  bool ErrorsFound() const noexcept { return errorsFound_; }
  void SetErrorsFound(bool v) noexcept { errorsFound_ = v; }

 private:
  std::vector<Ref<TzymMessage>> msgs_;
  bool errorsFound_ = false;
};

using TzymFormatArgs = std::span<const FormatArg>;

// Messages of a compilation. The Add operations answer the message they
// created, or null when it was filtered out; the message stays valid while
// the list holds it.
class TzymCompileMessageList : public TzymMessageList {
 public:
  TzymHintsLevel HintsLevel() const noexcept { return hintsLevel_; }
  void SetHintsLevel(TzymHintsLevel level) noexcept { hintsLevel_ = level; }
  bool WarningsDisabled() const noexcept { return warningsDisabled_; }
  void SetWarningsDisabled(bool v) noexcept { warningsDisabled_ = v; }

  THintMessage* AddHint(const TScriptPos& pos, const UnicodeString& text,
                        TzymHintsLevel level = hlNormal);
  THintMessage* AddHintFmt(const TScriptPos& pos, std::u16string_view fmt, TzymFormatArgs args,
                           TzymHintsLevel level = hlNormal);
  THintMessage* AddHintFmt(const TScriptPos& pos, std::u16string_view fmt,
                           std::initializer_list<FormatArg> args, TzymHintsLevel level = hlNormal) {
    return AddHintFmt(pos, fmt, TzymFormatArgs(args.begin(), args.size()), level);
  }

  TWarningMessage* AddWarning(const TScriptPos& pos, const UnicodeString& text);
  TWarningMessage* AddWarningFmt(const TScriptPos& pos, std::u16string_view fmt, TzymFormatArgs args);
  TWarningMessage* AddWarningFmt(const TScriptPos& pos, std::u16string_view fmt,
                                 std::initializer_list<FormatArg> args) {
    return AddWarningFmt(pos, fmt, TzymFormatArgs(args.begin(), args.size()));
  }

  TErrorMessage* AddError(const TScriptPos& pos, const UnicodeString& text,
                          TzymErrorKind kind = ekSyntaxError);
  TErrorMessage* AddErrorFmt(const TScriptPos& pos, std::u16string_view fmt, TzymFormatArgs args,
                             TzymErrorKind kind = ekSyntaxError);
  TErrorMessage* AddErrorFmt(const TScriptPos& pos, std::u16string_view fmt,
                             std::initializer_list<FormatArg> args, TzymErrorKind kind = ekSyntaxError) {
    return AddErrorFmt(pos, fmt, TzymFormatArgs(args.begin(), args.size()), kind);
  }

  // Record the error, then raise ECompileError with the bare text.
  [[noreturn]] void AddErrorStop(const TScriptPos& pos, const UnicodeString& text,
                                 TzymErrorKind kind = ekSyntaxError);
  [[noreturn]] void AddErrorStopFmt(const TScriptPos& pos, std::u16string_view fmt, TzymFormatArgs args,
                                    TzymErrorKind kind = ekSyntaxError);
  [[noreturn]] void AddErrorStopFmt(const TScriptPos& pos, std::u16string_view fmt,
                                    std::initializer_list<FormatArg> args,
                                    TzymErrorKind kind = ekSyntaxError) {
    AddErrorStopFmt(pos, fmt, TzymFormatArgs(args.begin(), args.size()), kind);
  }

 private:
  TzymHintsLevel hintsLevel_ = hlNormal;
  bool warningsDisabled_ = false;
};

// Messages of one execution.
class TzymRuntimeMessageList : public TzymMessageList {
 public:
  TRuntimeErrorMessage* AppendRuntimeError(const TScriptPos& pos, const UnicodeString& text,
                                           std::vector<TzymCallStackEntry> callStack = {},
                                           Ref<TRefCountedObject> keepAlive = nullptr);
  TRuntimeErrorMessage* AppendRuntimeError(const UnicodeString& text) {
    return AppendRuntimeError(NullPos, text);
  }
};

// Messages of the compile-time evaluation of constants: everything appended
// also goes to the compilation's list.
class TzymOptimizationMessageList : public TzymRuntimeMessageList {
 public:
  explicit TzymOptimizationMessageList(TzymCompileMessageList* compileMsgs)
      : compileMsgs_(compileMsgs) {}
  TzymCompileMessageList* CompileMsgs() const noexcept { return compileMsgs_; }
  void Append(const Ref<TzymMessage>& msg) override;

 private:
  TzymCompileMessageList* compileMsgs_;
};

// A compile fault raised from deep code with the position it belongs to.
class ECompileException : public Exception {
  ZYM_CLASS(ECompileException, Exception)
 public:
  explicit ECompileException(UnicodeString message, const TScriptPos& pos = NullPos)
      : Exception(std::move(message)), pos_(pos), file_(pos.SourceFile) {}
  // The message of `e`, at the position of the expression being folded.
  static ECompileException FromException(const Exception& e, const TScriptPos& pos) {
    return ECompileException(e.Message(), pos);
  }
  const TScriptPos& Pos() const noexcept { return pos_; }

 private:
  TScriptPos pos_;
  Ref<TSourceFile> file_;
};

// Raised by AddErrorStop after its message was recorded; unwinds the whole
// compilation.
class ECompileError : public ECompileException {
  ZYM_CLASS(ECompileError, ECompileException)
 public:
  explicit ECompileError(UnicodeString message) : ECompileException(std::move(message)) {}
};

// Where an auto-fix writes: a text buffer that says where lines go and is
// told once when the change is complete.
class TzymAutoFixTarget {
 public:
  virtual ~TzymAutoFixTarget() = default;
  virtual int32_t InsertionIndex() = 0;
  virtual void InsertLine(int32_t index, const UnicodeString& line) = 0;
  virtual void Changed() = 0;
};

// An editor action offered with a message. Creating one with a message puts
// it at the head of the message's chain; the message owns the chain.
class TzymAutoFixAction {
 public:
  TzymAutoFixAction(TScriptMessage* msg, UnicodeString caption);
  TzymAutoFixAction(const TzymAutoFixAction&) = delete;
  TzymAutoFixAction& operator=(const TzymAutoFixAction&) = delete;
  virtual ~TzymAutoFixAction();

  const UnicodeString& Caption() const noexcept { return caption_; }
  TScriptMessage* Msg() const noexcept { return msg_; }
  TzymAutoFixAction* Next() const noexcept { return next_.get(); }

  virtual void Apply(TzymAutoFixTarget& target) = 0;
  // Cuts the message's chain at this action and hands the action (with the
  // actions after it) to the caller; the action forgets its message.
  [[nodiscard]] virtual std::unique_ptr<TzymAutoFixAction> Detach();

 private:
  UnicodeString caption_;
  TScriptMessage* msg_;
  std::unique_ptr<TzymAutoFixAction> next_;
};

// Inserts a routine implementation, line by line.
class TzymAFAAddImplementation : public TzymAutoFixAction {
 public:
  TzymAFAAddImplementation(TScriptMessage* msg, UnicodeString text);
  const UnicodeString& Text() const noexcept { return text_; }
  void Apply(TzymAutoFixTarget& target) override;

 private:
  UnicodeString text_;
};

inline constexpr char16_t kAddImplementationCaption[] = u"Add implementation";

// The text an "Add implementation" fix inserts for a routine declared by
// `declarationText`; "|" marks where the caret goes.
UnicodeString MissingImplementationText(std::u16string_view declarationText);

// Attaches an "Add implementation" fix to `msg`; null (and nothing created)
// when the message was filtered out.
TzymAFAAddImplementation* AddImplementationFix(TScriptMessage* msg,
                                               std::u16string_view declarationText);

}  // namespace zym
