// The table-driven tokenizer engine, independent of any language.
//
// A rule set (TTokenizerRules) is a set of states; each state maps every
// character 0..127 (characters above 127 share the entry of 127) to a
// transition that keeps, skips or leaves the character, names the next state
// and may carry an action that turns the collected characters into a token
// value. TTokenizer runs that machine over a stack of source files and offers
// the compiler its look-ahead interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "zym/lexer/messages.h"
#include "zym/lexer/script_pos.h"
#include "zym/lexer/tokens.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

class TState;
class TTokenizer;

// A literal the runtime's conversion refuses (a binary number past 64 bits,
// a character code that is no integer). To the tokenizer's callers it is a
// plain conversion error; it also tells where the scan stood, so that a
// reader can report it there.
class ETokenConvertError : public EConvertError {
  ZYM_CLASS(ETokenConvertError, EConvertError)
 public:
  ETokenConvertError(UnicodeString message, const TScriptPos& pos) : EConvertError(std::move(message)), pos_(pos) {}
  const TScriptPos& Pos() const noexcept { return pos_; }

 private:
  TScriptPos pos_;
};

// A set of the characters 0..127.
class TCharSet {
 public:
  constexpr TCharSet() noexcept = default;
  constexpr TCharSet(std::u16string_view chars) noexcept {
    for (char16_t c : chars) Add(c);
  }
  constexpr TCharSet& Add(char16_t c) noexcept {
    if (c < 128) bits_[c >> 6] |= uint64_t(1) << (c & 63);
    return *this;
  }
  constexpr TCharSet& AddRange(char16_t first, char16_t last) noexcept {
    for (char16_t c = first; c <= last; ++c) Add(c);
    return *this;
  }
  constexpr bool Has(char16_t c) const noexcept {
    return c < 128 && ((bits_[c >> 6] >> (c & 63)) & 1) != 0;
  }
  friend constexpr TCharSet operator|(TCharSet a, const TCharSet& b) noexcept {
    a.bits_[0] |= b.bits_[0];
    a.bits_[1] |= b.bits_[1];
    return a;
  }
  friend constexpr TCharSet operator-(TCharSet a, const TCharSet& b) noexcept {
    a.bits_[0] &= ~b.bits_[0];
    a.bits_[1] &= ~b.bits_[1];
    return a;
  }

 private:
  uint64_t bits_[2] = {0, 0};
};

// What happens to the collected characters when a transition is taken.
enum TScanAction : uint8_t {
  actNone,
  actDropText,
  actWord,
  actPlainName,
  actBinNumber,
  actHexNumber,
  actDecNumber,
  actRealNumber,
  actCharNumber,
  actCharHexNumber,
  actQuoted,
  actQuotedBlock,
  actDirective,
  actRangeDots,
};

// Transition flags.
inline constexpr uint8_t kStartsToken = 1;  // the token's position is taken here
inline constexpr uint8_t kEndsToken = 2;    // the token is complete after this transition

class TTransition : public TRefCountedObject {
  ZYM_CLASS(TTransition, TRefCountedObject)
 public:
  // How the scanner treats the character; fixed by the class, so the scan
  // loop tests a byte instead of calling through the object.
  enum TMove : uint8_t { mvCheck, mvSeek, mvConsume, mvError };

  TState* TargetState() const noexcept { return target_; }
  bool StartsToken() const noexcept { return starts_; }
  bool EndsToken() const noexcept { return ends_; }
  TScanAction Action() const noexcept { return action_; }
  TMove Move() const noexcept { return move_; }

 protected:
  TTransition(TMove move, TState* target, uint8_t flags, TScanAction action) noexcept
      : target_(target),
        action_(action),
        move_(move),
        starts_((flags & kStartsToken) != 0),
        ends_((flags & kEndsToken) != 0) {}

 private:
  friend class TTokenizer;
  TState* target_;
  TScanAction action_;
  TMove move_;
  bool starts_;
  bool ends_;
};

// Leaves the character for the next state (or the next token).
class TCheckTransition : public TTransition {
  ZYM_CLASS(TCheckTransition, TTransition)
 public:
  TCheckTransition(TState* target, uint8_t flags = 0, TScanAction action = actNone) noexcept
      : TTransition(mvCheck, target, flags, action) {}

 protected:
  TCheckTransition(TMove move, TState* target, uint8_t flags, TScanAction action) noexcept
      : TTransition(move, target, flags, action) {}
};

// Advances past the character and discards it.
class TSeekTransition : public TCheckTransition {
  ZYM_CLASS(TSeekTransition, TCheckTransition)
 public:
  TSeekTransition(TState* target, uint8_t flags = 0, TScanAction action = actNone) noexcept
      : TCheckTransition(mvSeek, target, flags, action) {}

 protected:
  TSeekTransition(TMove move, TState* target, uint8_t flags, TScanAction action) noexcept
      : TCheckTransition(move, target, flags, action) {}
};

// Advances past the character and appends it to the token buffer.
class TConsumeTransition : public TSeekTransition {
  ZYM_CLASS(TConsumeTransition, TSeekTransition)
 public:
  TConsumeTransition(TState* target, uint8_t flags = 0, TScanAction action = actNone) noexcept
      : TSeekTransition(mvConsume, target, flags, action) {}
};

// A lexical error at the character; an empty message means end of input.
// An error that stands at the token's start (a comment still open at the
// end of its file) is reported where the token began rather than where the
// scan stopped.
class TErrorTransition : public TTransition {
  ZYM_CLASS(TErrorTransition, TTransition)
 public:
  explicit TErrorTransition(UnicodeString message, bool atTokenStart = false) noexcept
      : TTransition(mvError, nullptr, 0, actNone), message_(std::move(message)), atTokenStart_(atTokenStart) {}
  const UnicodeString& Message() const noexcept { return message_; }
  bool AtTokenStart() const noexcept { return atTokenStart_; }

 private:
  UnicodeString message_;
  bool atTokenStart_;
};

class TState {
 public:
  TState() = default;
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;

  // The transition for a character; above 127 the entry of 127.
  const TTransition* Transition(char16_t c) const noexcept { return table_[c > 127 ? 127 : c]; }
  // Maps every character of `chars` whose entry is still empty to `t` (the
  // first registration for a character wins). The state keeps `t`.
  void MapChars(const TCharSet& chars, Ref<TTransition> t);
  // Maps every still-empty character 1..127 (never 0) to `t`.
  void MapOtherChars(Ref<TTransition> t);

 private:
  friend class TTokenizerRules;
  friend class TTokenizer;
  // What the scanner may do for a character without looking at its
  // transition: the transition leads back to this state and only keeps
  // (kRunKeep) or skips (kRunSkip) the character, which is no line break.
  // Filled when the rules are sealed; names, blanks and comments are read
  // as such runs.
  enum : uint8_t { kRunNone, kRunSkip, kRunKeep };
  const TTransition* table_[128] = {};
  uint8_t runs_[128] = {};
  std::vector<Ref<TTransition>> owned_;
};

class TTokenizerRules : public TRefCountedObject {
  ZYM_CLASS(TTokenizerRules, TRefCountedObject)
 public:
  virtual TState* InitialState() const = 0;

  // Creates a state owned by the rules.
  TState* NewState();
  int32_t StateCount() const noexcept { return int32_t(states_.size()); }
  TState* States(int32_t i) const { return states_.at(size_t(i)).get(); }

  // Completes the rules once all states are built: NonNameKinds becomes the
  // union of the two sets, and the character-0 entry of every state becomes
  // the end of input unless it already holds an error. Character 0 only
  // ends the input at the end of the text: the tokenizer refuses a NUL
  // inside it.
  void Seal();
  bool Sealed() const noexcept { return endOfInput_ != nullptr; }
  const TErrorTransition* EndOfInput() const noexcept { return endOfInput_.get(); }

  std::unique_ptr<TTokenizer> NewTokenizer(TzymCompileMessageList* msgs);

  const TTokenTypes& ReservedWordKinds() const noexcept { return reservedWordKinds_; }
  const TTokenTypes& SymbolKinds() const noexcept { return symbolKinds_; }
  const TTokenTypes& NonNameKinds() const noexcept { return nonNameKinds_; }

 protected:
  TTokenizerRules() = default;
  ~TTokenizerRules() override;

  TTokenTypes reservedWordKinds_;
  TTokenTypes symbolKinds_;

 private:
  TTokenTypes nonNameKinds_;
  std::vector<std::unique_ptr<TState>> states_;
  Ref<TErrorTransition> endOfInput_;
};

// The characters collected for the current token. Capacity starts at 256
// and doubles; the buffer is reused for every token.
class TTokenBuffer {
 public:
  static constexpr int32_t kInitialCapacity = 256;

  TTokenBuffer() : data_(new char16_t[kInitialCapacity]), capacity_(kInitialCapacity) {}

  void Append(char16_t c) {
    if (count_ == capacity_) [[unlikely]] Grow();
    data_[count_++] = c;
  }
  void Clear() noexcept { count_ = 0; }
  void RemoveLast() noexcept { --count_; }
  int32_t Count() const noexcept { return count_; }
  int32_t Capacity() const noexcept { return capacity_; }
  char16_t Last() const noexcept { return data_[count_ - 1]; }
  std::u16string_view View() const noexcept { return {data_.get(), size_t(count_)}; }

 private:
  void Grow();
  std::unique_ptr<char16_t[]> data_;
  int32_t count_ = 0;
  int32_t capacity_;
};

// Scanning state of one source file; saved whole while an included file
// is read. The scan reads the file's code where it is (shared, never
// copied) and, at the code's terminating NUL, goes on into the tail CR, LF,
// NUL that ends every text, so a source costs no second copy of itself.
struct TTokenizerSourceInfo {
  UnicodeString SourceText;  // the file's code
  TScriptPos DefaultPos;     // line 0, column 0 of this file
  TScriptPos LastTestPos;    // last token a test looked at
  TScriptPos ScanPos;        // next character to scan
  int32_t Index = 0;         // of the next character in SourceText, or in the tail
  bool InTail = false;       // the scan has passed the code
};

struct TTokenizerConditionalInfo {
  uint8_t InElse = 0;  // 1 once the skipped branch was passed and its ELSE is active
  TScriptPos Pos;      // the opening directive
};

// Switch hooks receive the upper-cased switch name.
using TSwitchHook = bool (*)(void* context, const UnicodeString& switchName);
using TSourceEndHook = void (*)(void* context, TSourceFile* file);

class TTokenizer {
 public:
  TTokenizer(Ref<TTokenizerRules> rules, TzymCompileMessageList* msgs);
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;
  ~TTokenizer();

  // Starts scanning `file`, suspending the active source (if any) until the
  // new one ends.
  void OpenSource(TSourceFile* file);

  // The test operations fetch a token when there is none and move
  // LastTestPos to the token they looked at.
  // The compiler asks these several times per token: with a current token
  // they answer inline, and only fetching a new one leaves the header.
  bool HasMore() {
    if (current_) return true;
    return FetchTested();
  }
  bool NextIs(TTokenType kind) {
    if (!current_ && !Fetch()) return false;
    TestedCurrent();
    return current_->Kind == kind;
  }
  TTokenType NextIn(const TTokenTypes& kinds) {  // the kind, or ttNone
    if (!current_ && !Fetch()) return ttNone;
    TestedCurrent();
    return kinds.Has(current_->Kind) ? current_->Kind : ttNone;
  }
  bool Accept(TTokenType kind) {  // drops the token on a match
    if (!NextIs(kind)) return false;
    DropToken();
    return true;
  }
  TTokenType AcceptIn(const TTokenTypes& kinds) {
    const TTokenType k = NextIn(kinds);
    if (k != ttNone) DropToken();
    return k;
  }
  // A token with text whose kind is no reserved word and no symbol.
  bool NextIsName();
  // A token with text whose kind is no symbol (any keyword qualifies).
  bool NextIsAnyName();

  TTokenRecord* CurrentToken() const noexcept { return current_; }
  // Releases the current token into the pool.
  void DropToken() {
    if (TTokenRecord* t = current_) {
      current_ = nullptr;
      ReleaseRecord(t);
    }
  }

  // Pushes the current token (or none) back and makes a new token current.
  // Only one token can be pushed back at a time.
  void InjectToken(TTokenType kind, const TScriptPos& pos);
  void InjectString(const TScriptPos& pos, const UnicodeString& text);
  void InjectName(const TScriptPos& pos, const UnicodeString& text);

  const TScriptPos& LastTestPos() const noexcept { return src_.LastTestPos; }
  const TScriptPos& ScanPos() const noexcept { return src_.ScanPos; }
  TSourceFile* CurrentSourceFile() const noexcept { return src_.DefaultPos.SourceFile; }
  // Sources suspended under the active one.
  int32_t SourceStackDepth() const noexcept { return int32_t(sources_.size()); }

  TTokenizerRules* Rules() const noexcept { return rules_.get(); }
  TzymCompileMessageList* Msgs() const noexcept { return msgs_; }

  // The defined conditional symbols, shared with whoever set them.
  const Ref<TRefCountedObject>& Defines() const noexcept { return defines_; }
  void SetDefines(Ref<TRefCountedObject> defines) noexcept { defines_ = std::move(defines); }
  std::vector<TTokenizerConditionalInfo>& ConditionalStack() noexcept { return conditionalStack_; }

  // Called with the name of a switch while it is scanned: true keeps it as a
  // ttSWITCH token; false means the hook consumed the switch, and scanning
  // starts over after it.
  void SetOnSwitchName(TSwitchHook hook, void* context) noexcept {
    onSwitchName_ = hook;
    onSwitchNameContext_ = context;
  }
  // Called when a ttSWITCH token is complete: true means the hook handled
  // the switch and the token after it is returned instead.
  void SetOnSwitchBody(TSwitchHook hook, void* context) noexcept {
    onSwitchBody_ = hook;
    onSwitchBodyContext_ = context;
  }
  // Called when an included source ends, before the including one resumes.
  void SetOnSourceEnd(TSourceEndHook hook, void* context) noexcept {
    onSourceEnd_ = hook;
    onSourceEndContext_ = context;
  }
  TSwitchHook OnSwitchName() const noexcept { return onSwitchName_; }
  void* OnSwitchNameContext() const noexcept { return onSwitchNameContext_; }
  TSwitchHook OnSwitchBody() const noexcept { return onSwitchBody_; }
  void* OnSwitchBodyContext() const noexcept { return onSwitchBodyContext_; }
  TSourceEndHook OnSourceEnd() const noexcept { return onSourceEnd_; }
  void* OnSourceEndContext() const noexcept { return onSourceEndContext_; }

  // Released records kept for reuse.
  int32_t PoolSize() const noexcept { return int32_t(pool_.size()); }
  const TTokenBuffer& Buffer() const noexcept { return buffer_; }

 private:
  bool Fetch();
  // Fetches a token and, when there is one, lets it count as tested.
  bool FetchTested();
  void ReadToken();
  void ScanToken();
  bool PerformAction(TScanAction action);
  void HandleError(const TErrorTransition* t, char16_t c);
  // The CR, LF, NUL that follow the code of every source.
  static constexpr char16_t kTextTail[] = u"\r\n";
  const char16_t* ScanText() const noexcept { return src_.InTail ? kTextTail : src_.SourceText.data(); }
  void EndSource();
  TTokenRecord* TakeRecord();
  void ReleaseRecord(TTokenRecord* t);
  void TestedCurrent() noexcept {
    src_.LastTestPos.Line = current_->Pos.Line;
    src_.LastTestPos.Column = current_->Pos.Column;
  }

  // Gives the current token the collected word: its text shared with every
  // earlier token of the same spelling, and (unless `plainName`) the kind
  // its spelling names.
  void AssignWord(bool plainName);

  void ConvertBinary();
  void ConvertHex();
  void ConvertDecimal();
  void ConvertReal();
  void ConvertCharCode();
  void AppendQuotedBlock();

  Ref<TTokenizerRules> rules_;
  TzymCompileMessageList* msgs_;
  TTokenBuffer buffer_;
  TTokenRecord* current_ = nullptr;
  TTokenRecord* pending_ = nullptr;
  std::vector<TTokenRecord*> pool_;
  // The words scanned so far by spelling (open addressing, a power of two
  // in size), so that a name repeated through a source costs no allocation
  // and no keyword search after its first occurrence. The texts are the
  // unified instances, which no copy counts.
  struct TWordEntry {
    uint32_t code = 0;  // 0: an empty slot
    TTokenType kind = ttNone;
    UnicodeString text;
  };
  std::vector<TWordEntry> words_;
  int32_t wordCount_ = 0;
  const TState* startState_;
  TTokenizerSourceInfo src_;
  std::vector<TTokenizerSourceInfo> sources_;
  Ref<TRefCountedObject> defines_;
  std::vector<TTokenizerConditionalInfo> conditionalStack_;
  TSwitchHook onSwitchName_ = nullptr;
  void* onSwitchNameContext_ = nullptr;
  TSwitchHook onSwitchBody_ = nullptr;
  void* onSwitchBodyContext_ = nullptr;
  TSourceEndHook onSourceEnd_ = nullptr;
  void* onSourceEndContext_ = nullptr;
};

// The kind of a collected word or symbol text (keywords through
// KeywordKind); used by actWord.
TTokenType KindFromText(std::u16string_view text) noexcept;

}  // namespace zym
