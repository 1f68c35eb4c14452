#include "zym/lexer/tokenizer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "zym/util/exceptions.h"
#include "zym/util/floatconv.h"
#include "zym/util/unifier.h"

namespace zym {

namespace {

constexpr char16_t kFoundCodeFmt[] = u"%s (found #%d)";
constexpr char16_t kFoundCharFmt[] = u"%s (found \"%s\")";
constexpr char16_t kInvalidIntegerFmt[] = u"Invalid integer constant \"%s\"";
constexpr char16_t kInvalidHexFmt[] = u"Invalid hexadezimal constant \"%s\"";
constexpr char16_t kInvalidFloatFmt[] = u"Invalid floating point constant \"%s\"";
constexpr char16_t kInvalidCharFmt[] = u"Invalid char constant \"%s\"";
// A NUL inside the text: the text ends only at its own end.
constexpr char16_t kInvalidCharacter[] = u"Invalid character";

// Unicode's largest code point; codes above the BMP become surrogate pairs.
constexpr int64_t kMaxCodePoint = 1114111;
constexpr char16_t kHighSurrogateBase = 55232;  // 0xD800 - (0x10000 >> 10)
constexpr char16_t kLowSurrogateBase = 56320;   // 0xDC00

// A hexadecimal literal may grow by one digit only while it uses at most 60
// bits, so 16 digits are the most it takes.
constexpr int kHexGrowthBits = 60;

constexpr int32_t kUnbounded = INT32_MAX;

inline bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

inline int HexValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The single- or two-character operator that starts with `c`; ttNAME when
// the text is no operator.
TTokenType OperatorKind(std::u16string_view s, TTokenType alone, TTokenType withEq) noexcept {
  if (s.size() == 1) return alone;
  if (s.size() == 2 && s[1] == u'=') return withEq;
  return ttNAME;
}

}  // namespace

TTokenType KindFromText(std::u16string_view s) noexcept {
  if (s.empty()) return ttNAME;
  const size_t n = s.size();
  switch (s[0]) {
    case u'!': return ttEXCLAMATION;
    case u'(': return ttBLEFT;
    case u')': return ttBRIGHT;
    case u',': return ttCOMMA;
    case u';': return ttSEMI;
    case u'?': return ttQUESTION;
    case u'[': return ttALEFT;
    case u']': return ttARIGHT;
    case u'}': return ttCRIGHT;
    case u'$': return n == 1 ? ttDOLLAR : ttNAME;
    case u'.': return n == 1 ? ttDOT : ttNAME;
    case u'%': return OperatorKind(s, ttPERCENT, ttPERCENT_ASSIGN);
    case u'*': return OperatorKind(s, ttTIMES, ttTIMES_ASSIGN);
    case u'+': return OperatorKind(s, ttPLUS, ttPLUS_ASSIGN);
    case u'-': return OperatorKind(s, ttMINUS, ttMINUS_ASSIGN);
    case u'/': return OperatorKind(s, ttDIVIDE, ttDIVIDE_ASSIGN);
    case u'^': return OperatorKind(s, ttCARET, ttCARET_ASSIGN);
    case u'@': return OperatorKind(s, ttAT, ttAT_ASSIGN);
    case u':': return OperatorKind(s, ttCOLON, ttASSIGN);
    case u'<':
      if (n == 1) return ttLESS;
      if (n == 2 && s[1] == u'<') return ttLESSLESS;
      if (n == 2 && s[1] == u'=') return ttLESSEQ;
      if (n == 2 && s[1] == u'>') return ttNOTEQ;
      return ttNAME;
    case u'>':
      if (n == 1) return ttGTR;
      if (n == 2 && s[1] == u'=') return ttGTREQ;
      if (n == 2 && s[1] == u'>') return ttGTRGTR;
      return ttNAME;
    case u'=':
      if (n == 1) return ttEQ;
      if (n == 2 && s[1] == u'>') return ttEQGTR;
      return ttNAME;
    default:
      return KeywordKind(s);
  }
}

// ---- states and rules ----

void TState::MapChars(const TCharSet& chars, Ref<TTransition> t) {
  for (char16_t c = 0; c < 128; ++c)
    if (chars.Has(c) && !table_[c]) table_[c] = t.get();
  owned_.push_back(std::move(t));
}

void TState::MapOtherChars(Ref<TTransition> t) {
  for (char16_t c = 1; c < 128; ++c)
    if (!table_[c]) table_[c] = t.get();
  owned_.push_back(std::move(t));
}

TTokenizerRules::~TTokenizerRules() = default;

TState* TTokenizerRules::NewState() {
  states_.push_back(std::make_unique<TState>());
  return states_.back().get();
}

void TTokenizerRules::Seal() {
  ZYM_ASSERT(!Sealed(), "zymTokenizer");
  nonNameKinds_ = reservedWordKinds_ | symbolKinds_;
  endOfInput_ = MakeRef<TErrorTransition>(UnicodeString());
  for (auto& state : states_) {
    const TTransition*& zero = state->table_[0];
    if (!zero || zero->Move() != TTransition::mvError) zero = endOfInput_.get();
    // The scanner never checks for a missing entry.
    for (const TTransition* t : state->table_) ZYM_ASSERT(t != nullptr, "zymTokenizer");
    for (int c = 0; c < 128; ++c) {
      const TTransition* t = state->table_[c];
      const bool plain = c != u'\n' && t->TargetState() == state.get() && t->Action() == actNone &&
                         !t->StartsToken() && !t->EndsToken();
      state->runs_[c] = !plain                                  ? TState::kRunNone
                        : t->Move() == TTransition::mvConsume ? TState::kRunKeep
                        : t->Move() == TTransition::mvSeek    ? TState::kRunSkip
                                                                : TState::kRunNone;
    }
  }
}

std::unique_ptr<TTokenizer> TTokenizerRules::NewTokenizer(TzymCompileMessageList* msgs) {
  ZYM_ASSERT(Sealed(), "zymTokenizer");
  return std::make_unique<TTokenizer>(Ref<TTokenizerRules>(this), msgs);
}

void TTokenBuffer::Grow() {
  std::unique_ptr<char16_t[]> grown(new char16_t[size_t(capacity_) * 2]);
  std::memcpy(grown.get(), data_.get(), size_t(count_) * sizeof(char16_t));
  data_ = std::move(grown);
  capacity_ *= 2;
}

// ---- tokenizer ----

TTokenizer::TTokenizer(Ref<TTokenizerRules> rules, TzymCompileMessageList* msgs)
    : rules_(std::move(rules)), msgs_(msgs), startState_(rules_->InitialState()) {
  pool_.reserve(16);
}

TTokenizer::~TTokenizer() {
  delete current_;
  delete pending_;
  for (TTokenRecord* t : pool_) delete t;
}

void TTokenizer::OpenSource(TSourceFile* file) {
  ZYM_ASSERT(file != nullptr, "zymTokenizer");
  if (src_.DefaultPos.SourceFile) sources_.push_back(std::move(src_));
  src_ = TTokenizerSourceInfo();
  src_.SourceText = file->Code;
  src_.DefaultPos = TScriptPos(file, 0, 0);
  src_.LastTestPos = src_.DefaultPos;
  src_.ScanPos = TScriptPos(file, 1, 1);
  src_.Index = 0;
}

TTokenRecord* TTokenizer::TakeRecord() {
  TTokenRecord* t;
  if (pool_.empty()) {
    t = new TTokenRecord;
  } else {
    t = pool_.back();
    pool_.pop_back();
  }
  t->Kind = ttNone;
  t->Pos = NullPos;
  t->IntegerValue = 0;
  t->FloatValue = 0;
  return t;
}

// The text is emptied but keeps its buffer when unique, so the next token
// assigned to this record costs no allocation.
void TTokenizer::ReleaseRecord(TTokenRecord* t) {
  t->TokenText.Truncate();
  if (t->TokenText.Rep() == nullptr && t->SpareText.Rep() != nullptr) t->TokenText = std::move(t->SpareText);
  pool_.push_back(t);
}

bool TTokenizer::Fetch() {
  DropToken();
  if (pending_) {
    current_ = pending_;
    pending_ = nullptr;
  } else {
    ReadToken();
  }
  return current_ != nullptr;
}

bool TTokenizer::FetchTested() {
  if (!Fetch()) return false;
  TestedCurrent();
  return true;
}

bool TTokenizer::NextIsName() {
  if (!current_ && !Fetch()) return false;
  TestedCurrent();
  return !current_->TokenText.IsEmpty() && !rules_->NonNameKinds().Has(current_->Kind);
}

bool TTokenizer::NextIsAnyName() {
  if (!current_ && !Fetch()) return false;
  TestedCurrent();
  return !current_->TokenText.IsEmpty() && !rules_->SymbolKinds().Has(current_->Kind);
}

void TTokenizer::InjectToken(TTokenType kind, const TScriptPos& pos) {
  ZYM_ASSERT(pending_ == nullptr, "zymTokenizer");
  TTokenRecord* t = TakeRecord();
  t->Kind = kind;
  t->Pos = pos;
  pending_ = current_;
  current_ = t;
}

void TTokenizer::InjectString(const TScriptPos& pos, const UnicodeString& text) {
  InjectToken(ttStrVal, pos);
  current_->TokenText = text;
}

void TTokenizer::InjectName(const TScriptPos& pos, const UnicodeString& text) {
  InjectToken(ttNAME, pos);
  current_->TokenText = text;
}

// Scans tokens until one reaches the caller: a switch whose body hook
// handled it is replaced by what follows it.
void TTokenizer::ReadToken() {
  for (;;) {
    ScanToken();
    if (!current_ || current_->Kind != ttSWITCH || !onSwitchBody_) return;
    // The hook drops the switch token, so it gets its own copy of the name.
    const UnicodeString name = current_->TokenText;
    bool handled;
    try {
      handled = onSwitchBody_(onSwitchBodyContext_, name);
    } catch (...) {
      DropToken();
      throw;
    }
    if (!handled) return;
    DropToken();
    if (pending_) {
      current_ = pending_;
      pending_ = nullptr;
      return;
    }
  }
}

// The state machine. The scan index and position live in locals while
// characters are read and are written back before anything that can look
// at them (actions, hooks, errors) and reloaded after it, because hooks scan
// tokens themselves and may open or end sources.
void TTokenizer::ScanToken() {
  current_ = TakeRecord();
  buffer_.Clear();
  const TState* state = startState_;

  const char16_t* text;
  int32_t i, line, col;
  auto reload = [&] {
    text = ScanText();
    i = src_.Index;
    line = src_.ScanPos.Line;
    col = src_.ScanPos.Column;
  };
  auto sync = [&] {
    src_.Index = i;
    src_.ScanPos.Line = line;
    src_.ScanPos.Column = col;
  };
  reload();

  try {
    for (;;) {
      char16_t c = text[i];
      if (uint8_t run = state->runs_[c > 127 ? 127 : c]) {
        do {
          if (run == TState::kRunKeep) buffer_.Append(c);
          ++i;
          ++col;
          c = text[i];
          run = state->runs_[c > 127 ? 127 : c];
        } while (run);
      }
      const TTransition* t = state->table_[c > 127 ? 127 : c];

      if (t->move_ == TTransition::mvError) [[unlikely]] {
        sync();
        if (c == 0 && !src_.InTail) {
          // The code's own terminator: the scan goes on into the tail.
          // Any other NUL is refused where it stands.
          if (i < src_.SourceText.Length())
            msgs_->AddErrorStopFmt(src_.ScanPos, kFoundCodeFmt, {UnicodeString(kInvalidCharacter), 0});
          src_.InTail = true;
          src_.Index = 0;
          reload();
          continue;
        }
        const auto* error = static_cast<const TErrorTransition*>(t);
        HandleError(error, c);
        if (sources_.empty()) {
          DropToken();
          return;
        }
        EndSource();
        reload();
        // What was open at the end of an included file (a comment, a
        // string) ended with it; the including file goes on with a new token.
        if (!error->Message().IsEmpty()) {
          state = rules_->InitialState();
          buffer_.Clear();
          current_->Kind = ttNone;
          current_->Pos = NullPos;
          current_->TokenText.Truncate();
        }
        continue;
      }

      if (t->starts_ && current_->Pos.Column == 0) {
        current_->Pos = TScriptPos(src_.ScanPos.SourceFile, line, col);
      }
      if (t->move_ != TTransition::mvCheck) {
        if (t->move_ == TTransition::mvConsume) buffer_.Append(c);
        ++i;
        if (c == u'\n') {
          ++line;
          col = 1;
        } else {
          ++col;
        }
      }

      if (t->action_ != actNone) {
        sync();
        const bool restart = PerformAction(t->action_);
        buffer_.Clear();
        reload();
        if (restart) {
          state = rules_->InitialState();
          continue;
        }
      }

      if (t->ends_) {
        sync();
        startState_ = t->target_;
        return;
      }
      state = t->target_;
    }
  } catch (...) {
    DropToken();
    throw;
  }
}

void TTokenizer::HandleError(const TErrorTransition* t, char16_t c) {
  const UnicodeString& msg = t->Message();
  if (msg.IsEmpty()) return;
  if (c == 0) {
    const bool atStart = t->AtTokenStart() && current_ && current_->Pos.Column != 0;
    msgs_->AddError(atStart ? current_->Pos : src_.ScanPos, msg);
    return;
  }
  if (c < 32) msgs_->AddErrorStopFmt(src_.ScanPos, kFoundCodeFmt, {msg, int(c)});
  msgs_->AddErrorStopFmt(src_.ScanPos, kFoundCharFmt, {msg, UnicodeString(&c, 1)});
}

// Resumes the source that included the one that just ended.
void TTokenizer::EndSource() {
  if (onSourceEnd_) onSourceEnd_(onSourceEndContext_, src_.DefaultPos.SourceFile);
  src_ = std::move(sources_.back());
  sources_.pop_back();
}

namespace {

// Words longer than this are rare and not worth keeping.
constexpr size_t kMaxKeptWord = 64;
// The table stops taking words at this count (it then holds about a
// megabyte); later new words are copied as they come.
constexpr int32_t kMaxKeptWords = 1 << 15;

}  // namespace

void TTokenizer::AssignWord(bool plainName) {
  TTokenRecord* tok = current_;
  const std::u16string_view word = buffer_.View();
  if (word.empty() || word.size() > kMaxKeptWord) {
    tok->TokenText.Assign(word);
    tok->Kind = plainName ? ttNAME : KindFromText(word);
    return;
  }
  // A buffer of the record's own is kept aside for the texts that are not
  // words (strings, numbers).
  if (tok->TokenText.Rep() && tok->TokenText.Rep()->IsUnique() && !tok->SpareText.Rep()) {
    tok->SpareText = std::move(tok->TokenText);
    tok->SpareText.Truncate();
  }
  uint32_t code = 2166136261u;
  for (char16_t c : word) code = (code ^ c) * 16777619u;
  code ^= code >> 15;  // the slot comes from the low bits
  if (code == 0) code = 1;
  if (!words_.empty()) {
    const size_t mask = words_.size() - 1;
    for (size_t i = code & mask; words_[i].code != 0; i = (i + 1) & mask) {
      const TWordEntry& e = words_[i];
      if (e.code == code && e.text.view() == word) {
        tok->TokenText = e.text;
        tok->Kind = plainName ? ttNAME : e.kind;
        return;
      }
    }
  }
  // The unified instance (util/unifier.h): copies of it never count, and a
  // symbol named by the token keeps that same instance, so the name
  // comparisons of lookups mostly end at the pointer test.
  UnicodeString text = ShareString(word);
  const TTokenType kind = KindFromText(word);
  if (wordCount_ < kMaxKeptWords) {
    if (size_t(wordCount_ + 1) * 2 > words_.size()) {
      std::vector<TWordEntry> grown(words_.empty() ? 1024 : words_.size() * 2);
      const size_t mask = grown.size() - 1;
      for (TWordEntry& e : words_) {
        if (e.code == 0) continue;
        size_t i = e.code & mask;
        while (grown[i].code != 0) i = (i + 1) & mask;
        grown[i] = std::move(e);
      }
      words_.swap(grown);
    }
    const size_t mask = words_.size() - 1;
    size_t i = code & mask;
    while (words_[i].code != 0) i = (i + 1) & mask;
    words_[i] = TWordEntry{code, kind, text};
    ++wordCount_;
  }
  tok->TokenText = std::move(text);
  tok->Kind = plainName ? ttNAME : kind;
}

// Runs an action on the token under construction; true asks the scanner to
// start over from the initial state (a switch consumed by its name hook).
bool TTokenizer::PerformAction(TScanAction action) {
  TTokenRecord* tok = current_;
  switch (action) {
    case actNone:
      break;
    case actDropText:
      tok->Pos = src_.DefaultPos;
      break;
    case actWord:
      AssignWord(false);
      break;
    case actPlainName:
      AssignWord(true);
      break;
    case actBinNumber:
      ConvertBinary();
      break;
    case actHexNumber:
      ConvertHex();
      break;
    case actDecNumber:
      ConvertDecimal();
      break;
    case actRealNumber:
      ConvertReal();
      break;
    case actCharNumber:
    case actCharHexNumber:
      ConvertCharCode();
      break;
    case actQuoted:
      tok->TokenText.Append(buffer_.View());
      tok->Kind = ttStrVal;
      break;
    case actQuotedBlock:
      AppendQuotedBlock();
      break;
    case actDirective: {
      if (!onSwitchName_) break;
      src_.LastTestPos.Line = tok->Pos.Line;
      src_.LastTestPos.Column = tok->Pos.Column;
      tok->TokenText.Assign(buffer_.View());
      char16_t* p = tok->TokenText.MakeUnique();
      for (int32_t k = 0; k < tok->TokenText.Length(); ++k)
        if (p[k] >= u'a' && p[k] <= u'z') p[k] = char16_t(p[k] - 32);
      buffer_.Clear();
      // The hook may scan and drop tokens, this one included.
      const UnicodeString name = tok->TokenText;
      if (onSwitchName_(onSwitchNameContext_, name)) {
        ZYM_ASSERT(current_ != nullptr, "zymTokenizer");
        current_->Kind = ttSWITCH;
        return false;
      }
      if (!current_) {
        current_ = TakeRecord();
      } else {
        current_->Kind = ttNone;
        current_->Pos = NullPos;
        current_->TokenText.Truncate();
      }
      return true;
    }
    case actRangeDots:
      tok->Pos = src_.ScanPos;
      --tok->Pos.Column;
      tok->Kind = ttDOTDOT;
      break;
  }
  return false;
}

// "0b" (or any digit and "b") then binary digits; "_" is skipped. The value
// may take a 64th bit but not grow past it.
void TTokenizer::ConvertBinary() {
  const std::u16string_view s = buffer_.View();
  uint64_t v = 0;
  for (size_t k = 2; k < s.size(); ++k) {
    if (int64_t(v) < 0) throw ETokenConvertError(Format(kInvalidIntegerFmt, {UnicodeString(s)}), src_.ScanPos);
    const char16_t c = s[k];
    if (c == u'0' || c == u'1') v = (v << 1) | uint64_t(c - u'0');
  }
  current_->IntegerValue = int64_t(v);
  current_->Kind = ttIntVal;
}

// "$" and hexadecimal digits, or two leading characters ("0x", or any digit
// and "x") and then the digits; other characters ("_") are skipped.
void TTokenizer::ConvertHex() {
  const std::u16string_view s = buffer_.View();
  uint64_t v = 0;
  for (size_t k = (!s.empty() && s[0] == u'$') ? 1 : 2; k < s.size(); ++k) {
    if (v >> kHexGrowthBits) msgs_->AddErrorStopFmt(src_.ScanPos, kInvalidHexFmt, {UnicodeString(s)});
    const int d = HexValue(s[k]);
    if (d >= 0) v = (v << 4) | uint64_t(d);
  }
  current_->IntegerValue = int64_t(v);
  current_->Kind = ttIntVal;
}

void TTokenizer::ConvertDecimal() {
  std::u16string_view s = buffer_.View();
  if (!s.empty() && s.back() == u'.') s.remove_suffix(1);  // a number before ".."
  int64_t v;
  if (s.size() == 1 && IsDigit(s[0])) {
    v = s[0] - u'0';
  } else if (s.size() == 2 && IsDigit(s[0]) && IsDigit(s[1])) {
    v = (s[0] - u'0') * 10 + (s[1] - u'0');
  } else if (!TryStrToInt64(s, v)) {
    msgs_->AddErrorStopFmt(src_.ScanPos, kInvalidIntegerFmt, {UnicodeString(s)});
  }
  current_->IntegerValue = v;
  current_->Kind = ttIntVal;
}

void TTokenizer::ConvertReal() {
  const std::u16string_view s = buffer_.View();
  double v;
  if (!TryStrToFloat(s, v, DefaultFormatSettings()))
    msgs_->AddErrorStopFmt(src_.ScanPos, kInvalidFloatFmt, {UnicodeString(s)});
  current_->FloatValue = v;
  current_->Kind = ttFloatVal;
}

// Decimal digits or "$" and hexadecimal digits; a text the runtime cannot
// convert raises its own conversion error.
void TTokenizer::ConvertCharCode() {
  const std::u16string_view s = buffer_.View();
  int64_t code;
  if (!TryStrToInt64(s, code))
    throw ETokenConvertError(u"'" + UnicodeString(s) + u"' is not a valid integer value", src_.ScanPos);
  UnicodeString& text = current_->TokenText;
  if (code >= 0 && code < 65536) {
    text.Append(char16_t(code));
  } else if (code >= 65536 && code <= kMaxCodePoint) {
    text.Append(char16_t(kHighSurrogateBase + (code >> 10)));
    text.Append(char16_t(kLowSurrogateBase + (code & 0x3FF)));
  } else {
    msgs_->AddErrorStopFmt(src_.ScanPos, kInvalidCharFmt, {UnicodeString(s)});
  }
  current_->Kind = ttStrVal;
}

// A multi-line literal loses an empty first line and the indentation common
// to its lines; the text after the last line feed does not count towards
// that indentation.
void TTokenizer::AppendQuotedBlock() {
  const std::u16string_view b = buffer_.View();

  int32_t minIndent = kUnbounded;
  {
    int32_t indent = 0;
    bool content = false;
    for (char16_t c : b) {
      if (c == u'\n') {
        if (content) minIndent = std::min(minIndent, indent);
        indent = 0;
        content = false;
      } else if (!content) {
        if (c == u' ') {
          ++indent;
        } else if (c != u'\r') {
          content = true;
        }
      }
    }
  }

  size_t k = 0;
  const size_t firstLf = b.find(u'\n');
  if (firstLf != std::u16string_view::npos &&
      b.substr(0, firstLf).find_first_not_of(u" \r") == std::u16string_view::npos) {
    k = firstLf + 1;
  }

  UnicodeString& text = current_->TokenText;
  text.Reserve(text.Length() + int32_t(b.size() - k));
  bool dropping = true;
  int32_t dropped = 0;
  for (; k < b.size(); ++k) {
    const char16_t c = b[k];
    if (c == u'\n') {
      text.Append(c);
      dropping = true;
      dropped = 0;
      continue;
    }
    if (dropping) {
      if (c == u' ' && dropped < minIndent) {
        ++dropped;
        continue;
      }
      dropping = false;
    }
    text.Append(c);
  }
  current_->Kind = ttStrVal;
}

}  // namespace zym
