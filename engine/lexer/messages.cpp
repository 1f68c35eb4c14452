/*
 * Creates compile and run-time messages, keeps them in lists in the order they were added and
 * renders them as text. A list holds a reference to each message and hands callers a plain
 * pointer, while errors also raise its ErrorsFound flag. An optimization list passes its messages
 * and that flag on to a compile list. Fix actions form a linked chain owned by their message,
 * newest first, until one is detached.
 */
#include "zym/lexer/messages.h"

namespace zym {

namespace {

constexpr char16_t kHintFmt[] = u"Hint: %s";
constexpr char16_t kWarningFmt[] = u"Warning: %s";
constexpr char16_t kCompileErrorFmt[] = u"Compile Error: %s";
constexpr char16_t kSyntaxErrorFmt[] = u"Syntax Error: %s";
constexpr char16_t kRuntimeErrorFmt[] = u"Runtime Error: %s";
constexpr char16_t kLineBreak[] = u"\r\n";

}  // namespace

// ---- messages ----

TScriptMessage::TScriptMessage(TzymMessageList* owner, UnicodeString text, const TScriptPos& pos)
    : TzymMessage(owner, std::move(text)), pos_(pos), file_(pos.SourceFile) {}

TScriptMessage::~TScriptMessage() = default;

// The overriding Describe methods wrap this result, so their prefix comes before both the text and
// the location.
UnicodeString TScriptMessage::Describe() const { return Text() + pos_.LocationText(); }

UnicodeString THintMessage::Describe() const {
  return Format(kHintFmt, {TScriptMessage::Describe()});
}

UnicodeString TWarningMessage::Describe() const {
  return Format(kWarningFmt, {TScriptMessage::Describe()});
}

UnicodeString TCompilerErrorMessage::Describe() const {
  return Format(kCompileErrorFmt, {TScriptMessage::Describe()});
}

UnicodeString TSyntaxErrorMessage::Describe() const {
  return Format(kSyntaxErrorFmt, {TScriptMessage::Describe()});
}

// The message holds keepAlive for its whole life, so the referenced object cannot be freed while
// the message exists.
TRuntimeErrorMessage::TRuntimeErrorMessage(TzymMessageList* owner, UnicodeString text,
                                           const TScriptPos& pos,
                                           std::vector<TzymCallStackEntry> callStack,
                                           Ref<TRefCountedObject> keepAlive)
    : TErrorMessage(owner, std::move(text), pos),
      callStack_(std::move(callStack)),
      keepAlive_(std::move(keepAlive)) {}

// Text, the routine the innermost call called, the position, then one line
// per call-stack entry.
UnicodeString TRuntimeErrorMessage::Describe() const {
  UnicodeString s = Text();
  if (!callStack_.empty()) {
    s += u" in ";
    // The innermost call sits at the back of the stack, so the lines written below end with it.
    s += callStack_.back().CalledName;
  }
  if (Pos().IsSet()) s += Pos().LocationText();
  if (!callStack_.empty()) {
    s += kLineBreak;
    for (size_t i = 0; i < callStack_.size(); ++i) {
      // Breaks go between entries only; the list's Describe adds the one that ends the message.
      if (i > 0) s += kLineBreak;
      s += callStack_[i].ProgramName;
      s += callStack_[i].Pos.LocationText();
    }
  }
  return Format(kRuntimeErrorFmt, {s});
}

// ---- lists ----

TzymMessageList::~TzymMessageList() = default;

void TzymMessageList::Append(const Ref<TzymMessage>& msg) { msgs_.push_back(msg); }

// The flag must fall together with the messages, or an emptied list would still report errors.
void TzymMessageList::Clear() noexcept {
  msgs_.clear();
  errorsFound_ = false;
}

UnicodeString TzymMessageList::Describe() const {
  UnicodeString s;
  for (const Ref<TzymMessage>& m : msgs_) {
    s += m->Describe();
    s += kLineBreak;
  }
  return s;
}

THintMessage* TzymCompileMessageList::AddHint(const TScriptPos& pos, const UnicodeString& text,
                                              TzymHintsLevel level) {
  // A hint is kept when its level is at or below the list's; otherwise nothing is stored and the
  // caller gets null.
  if (hintsLevel_ < level) return nullptr;
  auto msg = MakeRef<THintMessage>(this, text, pos);
  Append(msg);
  // The pointer stays valid after the local reference goes because the list holds its own;
  // clearing the list drops that one.
  return msg.get();
}

THintMessage* TzymCompileMessageList::AddHintFmt(const TScriptPos& pos, std::u16string_view fmt,
                                                 TzymFormatArgs args, TzymHintsLevel level) {
  // AddHint repeats this test, but testing first avoids formatting text that would be thrown away.
  if (hintsLevel_ < level) return nullptr;
  return AddHint(pos, Format(fmt, args), level);
}

TWarningMessage* TzymCompileMessageList::AddWarning(const TScriptPos& pos, const UnicodeString& text) {
  if (warningsDisabled_) return nullptr;
  auto msg = MakeRef<TWarningMessage>(this, text, pos);
  Append(msg);
  return msg.get();
}

TWarningMessage* TzymCompileMessageList::AddWarningFmt(const TScriptPos& pos, std::u16string_view fmt,
                                                       TzymFormatArgs args) {
  if (warningsDisabled_) return nullptr;
  return AddWarning(pos, Format(fmt, args));
}

TErrorMessage* TzymCompileMessageList::AddError(const TScriptPos& pos, const UnicodeString& text,
                                                TzymErrorKind kind) {
  Ref<TErrorMessage> msg;
  // Any kind other than ekCompilerError is recorded as a syntax error.
  if (kind == ekCompilerError) {
    msg = MakeRef<TCompilerErrorMessage>(this, text, pos);
  } else {
    msg = MakeRef<TSyntaxErrorMessage>(this, text, pos);
  }
  Append(msg);
  SetErrorsFound(true);
  return msg.get();
}

TErrorMessage* TzymCompileMessageList::AddErrorFmt(const TScriptPos& pos, std::u16string_view fmt,
                                                   TzymFormatArgs args, TzymErrorKind kind) {
  return AddError(pos, Format(fmt, args), kind);
}

void TzymCompileMessageList::AddErrorStop(const TScriptPos& pos, const UnicodeString& text,
                                          TzymErrorKind kind) {
  // The message is recorded before the throw, so its position survives in the list although the
  // exception is given only the text. Control never returns to the caller.
  AddError(pos, text, kind);
  throw ECompileError(text);
}

void TzymCompileMessageList::AddErrorStopFmt(const TScriptPos& pos, std::u16string_view fmt,
                                             TzymFormatArgs args, TzymErrorKind kind) {
  AddErrorStop(pos, Format(fmt, args), kind);
}

// ErrorsFound is set before appending so that a forwarding list sees it.
TRuntimeErrorMessage* TzymRuntimeMessageList::AppendRuntimeError(const TScriptPos& pos,
                                                                 const UnicodeString& text,
                                                                 std::vector<TzymCallStackEntry> callStack,
                                                                 Ref<TRefCountedObject> keepAlive) {
  auto msg = MakeRef<TRuntimeErrorMessage>(this, text, pos, std::move(callStack), std::move(keepAlive));
  SetErrorsFound(true);
  Append(msg);
  return msg.get();
}

void TzymOptimizationMessageList::Append(const Ref<TzymMessage>& msg) {
  TzymRuntimeMessageList::Append(msg);
  // Both lists share the same message object, whose owner remains the list it was created with.
  compileMsgs_->Append(msg);
  if (ErrorsFound() || compileMsgs_->ErrorsFound()) compileMsgs_->SetErrorsFound(true);
}

// ---- auto-fix actions ----

TzymAutoFixAction::TzymAutoFixAction(TScriptMessage* msg, UnicodeString caption)
    : caption_(std::move(caption)), msg_(msg) {
  ZYM_ASSERT(msg != nullptr, "zymErrors");
  // The old head must move into next_ before reset, which would otherwise delete it. The message
  // now owns this action, so actions have to be created with new and not deleted by their creator.
  // Adding A and then B gives the chain B, A.
  next_ = std::move(msg->autoFix_);
  msg->autoFix_.reset(this);
}

TzymAutoFixAction::~TzymAutoFixAction() = default;

std::unique_ptr<TzymAutoFixAction> TzymAutoFixAction::Detach() {
  std::unique_ptr<TzymAutoFixAction> self;
  // An action that was already detached has no message, so a second call returns null.
  if (msg_) {
    // Find the link that owns this action and cut the chain there.
    std::unique_ptr<TzymAutoFixAction>* link = &msg_->autoFix_;
    while (*link && link->get() != this) link = &(*link)->next_;
    // The link is the owning pointer itself, either the message's head or a predecessor's next_,
    // so the first action needs no special case.
    if (*link) self = std::move(*link);
    msg_ = nullptr;
  }
  return self;
}

TzymAFAAddImplementation::TzymAFAAddImplementation(TScriptMessage* msg, UnicodeString text)
    : TzymAutoFixAction(msg, UnicodeString(kAddImplementationCaption)), text_(std::move(text)) {}

// Lines end at CR LF, CR or LF; a final line break adds no empty line.
void TzymAFAAddImplementation::Apply(TzymAutoFixTarget& target) {
  std::u16string_view t = text_.view();
  size_t start = 0;
  while (start < t.size()) {
    size_t end = start;
    while (end < t.size() && t[end] != u'\r' && t[end] != u'\n') ++end;
    target.InsertLine(target.InsertionIndex(), UnicodeString(t.substr(start, end - start)));
    // CR is skipped before LF, so CR LF counts as one break. When a line is empty, these steps
    // still move past its break, which keeps the loop advancing.
    if (end < t.size() && t[end] == u'\r') ++end;
    if (end < t.size() && t[end] == u'\n') ++end;
    start = end;
  }
  // The target is notified once, after the last line, even when there was no text to insert.
  target.Changed();
}

// "()" has no letters, so its case-insensitive match is a plain search.
UnicodeString MissingImplementationText(std::u16string_view declarationText) {
  // The leading break becomes an empty line when Apply splits the text. For "procedure Foo()" it
  // inserts five lines: an empty one, "procedure Foo ;", "begin", a tab with "|", and "end".
  UnicodeString s(u"\r\n");
  size_t at = declarationText.find(u"()");
  if (at == std::u16string_view::npos) {
    s += declarationText;
  } else {
    s += declarationText.substr(0, at);
    s += u" ";
    // Whatever follows the parentheses is kept, so "function F(): Integer" becomes "function F :
    // Integer". Only the first pair is replaced, and the declaration should come without its
    // semicolon, which is added next.
    s += declarationText.substr(at + 2);
  }
  s += u";\r\nbegin\r\n\t|\r\nend\r\n";
  return s;
}

TzymAFAAddImplementation* AddImplementationFix(TScriptMessage* msg, std::u16string_view declarationText) {
  // A null message is accepted, so the result of an Add call that was filtered out can be passed
  // straight in.
  if (!msg) return nullptr;
  // The base constructor gives the new action to msg, so the returned pointer is only borrowed.
  return new TzymAFAAddImplementation(msg, MissingImplementationText(declarationText));
}

}  // namespace zym
