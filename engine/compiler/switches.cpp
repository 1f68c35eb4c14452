// The compiler switches: the two tokenizer hooks, conditional symbols and
// conditional compilation, user messages and the message filters. The
// include directives are in include_files.cpp.
//
// The hooks run inside the tokenizer's fetch of the next token: they read
// the switch's parameters with the ordinary token operations and leave the
// closing brace as the current token, turned into a ";" that the tokenizer
// drops (or, for directives that hand the parser a token, hands on).
#include "zym/compiler/switches.h"

#include "zym/compiler/compiler.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// The position of a name is its TzymSwitch value, because SwitchIndex casts the index. A new name
// must be added at the same place in both. Short forms such as "I" and "F" have entries of their
// own.
constexpr std::u16string_view kSwitchNames[] = {
    u"",      u"INCLUDE", u"I",     u"INCLUDE_ONCE", u"FILTER", u"F",       u"RESOURCE",
    u"R",     u"DEFINE",  u"UNDEF", u"IFDEF",        u"IFNDEF", u"IF",      u"ENDIF",
    u"ELSE",  u"HINT",    u"HINTS", u"WARNING",      u"WARNINGS", u"ERROR", u"FATAL",
};

// The tokenizer takes plain functions with a context pointer; InstallSwitchHooks passes the
// compiler as that context, which makes this cast valid.
bool SwitchNameHook(void* context, const UnicodeString& name) {
  return static_cast<TzymCompiler*>(context)->OnSwitchName(name);
}

bool SwitchBodyHook(void* context, const UnicodeString& name) {
  return static_cast<TzymCompiler*>(context)->OnSwitchBody(name);
}

// Drops tokens up to (not including) the next "}".
void DropToBrace(TTokenizer& tok) {
  while (tok.HasMore() && !tok.NextIs(ttCRIGHT)) tok.DropToken();
}

// The end of a switch: "}" must be current; it becomes the ";" that
// stands for the switch.
void FinishSwitch(TTokenizer& tok, TzymCompileMessageList& msgs) {
  // Each directive has to leave "}" current. Leftover parameters end in this error and are not
  // skipped silently.
  if (!tok.NextIs(ttCRIGHT)) msgs.AddErrorStop(tok.LastTestPos(), kBraceExpected);
  tok.CurrentToken()->Kind = ttSEMI;
}

// The list is made on first use and kept by the tokenizer. UNDEF deletes a single index, which
// relies on the list ignoring duplicates. The cast requires that whatever is set as Defines is a
// TAutoStrings.
TSortedStringList& DefinesOf(TTokenizer& tok) {
  if (!tok.Defines()) {
    auto defines = MakeRef<TAutoStrings>();
    defines->Value().SetIgnoreDuplicates(true);
    tok.SetDefines(std::move(defines));
  }
  return static_cast<TAutoStrings&>(*tok.Defines()).Value();
}

// Takes OnSwitchBody off the tokenizer while a branch is skipped, so that
// the switches in it arrive as tokens.
class TBodyHookOff {
 public:
  // The hook and its context are saved before the body clears them, and the destructor restores
  // both even when a stop error ends the skipping.
  explicit TBodyHookOff(TTokenizer& tok) : tok_(tok), hook_(tok.OnSwitchBody()), context_(tok.OnSwitchBodyContext()) {
    tok_.SetOnSwitchBody(nullptr, nullptr);
  }
  ~TBodyHookOff() { tok_.SetOnSwitchBody(hook_, context_); }
  TBodyHookOff(const TBodyHookOff&) = delete;
  TBodyHookOff& operator=(const TBodyHookOff&) = delete;

 private:
  TTokenizer& tok_;
  TSwitchHook hook_;
  void* context_;
};

// Marks the compiler as reading the expression of an IF switch.
class TConditionalMark {
 public:
  explicit TConditionalMark(TzymCompiler& c) : c_(c), saved_(c.ReadingConditional) { c_.ReadingConditional = true; }
  ~TConditionalMark() { c_.ReadingConditional = saved_; }
  TConditionalMark(const TConditionalMark&) = delete;
  TConditionalMark& operator=(const TConditionalMark&) = delete;

 private:
  TzymCompiler& c_;
  bool saved_;
};

}  // namespace

// The comparison is exact, so the caller must pass the name in upper case. The search starts at 1,
// and a name that isn't found gives swUnknown.
TzymSwitch SwitchIndex(std::u16string_view upperName) noexcept {
  for (int32_t i = 1; i < int32_t(std::size(kSwitchNames)); ++i)
    if (kSwitchNames[i] == upperName) return TzymSwitch(i);
  return swUnknown;
}

void TzymCompiler::InstallSwitchHooks(TTokenizer& tok) {
  tok.SetOnSwitchName(&SwitchNameHook, this);
  tok.SetOnSwitchBody(&SwitchBodyHook, this);
}

// True lets the tokenizer go on with a known switch. For an unknown one the error is recorded, the
// whole switch is dropped here, and false is returned.
bool TzymCompiler::OnSwitchName(const UnicodeString& name) {
  if (SwitchIndex(name.view()) != swUnknown) return true;
  Msgs->AddErrorFmt(Tok->LastTestPos(), kSwitchUnknown, {name});
  // The switch's own record goes first, then everything up to and with
  // the closing brace.
  Tok->DropToken();
  while (Tok->HasMore()) {
    const bool brace = Tok->NextIs(ttCRIGHT);
    Tok->DropToken();
    if (brace) break;
  }
  return false;
}

// Runs one switch. The switch's own token is dropped first, each case reads its parameters and
// stops at the closing brace, and FinishSwitch turns that brace into the ";". The include and
// filter switches return early because ReadIncludeSwitch does the whole job.
bool TzymCompiler::OnSwitchBody(const UnicodeString& name) {
  TTokenizer& tok = *Tok;
  const TScriptPos pos = tok.LastTestPos();
  const TzymSwitch sw = SwitchIndex(name.view());
  tok.DropToken();

  switch (sw) {
    case swINCLUDE:
    case swI:
    case swINCLUDE_ONCE:
    case swFILTER:
    case swF:
      return ReadIncludeSwitch(sw, pos);

    case swRESOURCE:
    case swR:
      // Only a literal names a resource; anything else is reported and
      // skipped to the brace.
      if (tok.NextIs(ttStrVal)) {
        const UnicodeString resource = tok.CurrentToken()->TokenText;
        tok.DropToken();
        if (OnResource) OnResource(*this, resource);
      } else {
        Msgs->AddError(tok.LastTestPos(), kStringExpected);
        DropToBrace(tok);
      }
      break;

    case swDEFINE:
    case swUNDEF:
      if (tok.NextIs(ttNAME)) {
        TSortedStringList& defines = DefinesOf(tok);
        const UnicodeString symbol = tok.CurrentToken()->TokenText;
        tok.DropToken();
        if (sw == swDEFINE) {
          defines.Add(symbol);
        } else {
          // Undefining a symbol that was never defined does nothing.
          const int32_t i = defines.IndexOf(symbol.view());
          if (i >= 0) defines.Delete(i);
        }
      } else {
        Msgs->AddError(tok.LastTestPos(), kNameExpected);
        DropToBrace(tok);
      }
      break;

    case swIFDEF:
    case swIFNDEF:
    case swIF: {
      // The condition stays true after an error in it, so the branch is read and its ENDIF finds
      // an entry on the stack.
      bool condition = true;
      if (sw == swIF) {
        Ref<TTypedExpr> expr;
        {
          TConditionalMark mark(*this);
          expr = ParseExpression(nullptr);
        }
        // Both tests are needed before evaluating: the expression must be constant and Boolean. A
        // constant of another type and a non-constant expression get different messages.
        if (expr && expr->HasConstantValue() && expr->IsOfType(Program->TypBoolean)) {
          condition = AtCompileTime(pos, [&] { return expr->EvaluateBoolean(*CompileExecution); });
        } else if (expr && expr->HasConstantValue()) {
          Msgs->AddError(pos, kBooleanExpected);
        } else {
          Msgs->AddError(pos, kConstantExpected);
        }
      } else if (tok.NextIs(ttNAME)) {
        const bool defined = DefinesOf(tok).IndexOf(tok.CurrentToken()->TokenText.view()) >= 0;
        tok.DropToken();
        condition = sw == swIFDEF ? defined : !defined;
      } else {
        Msgs->AddError(tok.LastTestPos(), kNameExpected);
        DropToBrace(tok);
      }
      // A true condition pushes an entry with InElse 0. A false one skips ahead: if that stops at
      // ELSE, the entry is pushed with InElse 1 since the else branch is now being read; if it
      // stops at ENDIF, the conditional is over and nothing is pushed.
      if (condition)
        tok.ConditionalStack().push_back({0, pos});
      else if (SkipConditional(true, pos))
        tok.ConditionalStack().push_back({1, pos});
      if (!tok.HasMore()) Msgs->AddErrorStop(pos, kUnbalancedConditional);
      break;
    }

    case swELSE: {
      std::vector<TTokenizerConditionalInfo>& stack = tok.ConditionalStack();
      // AddErrorStop must not return here, since back() on an empty stack is undefined.
      if (stack.empty()) Msgs->AddErrorStop(pos, kUnbalancedConditional);
      if (stack.back().InElse == 1) Msgs->AddErrorStop(pos, kUnfinishedConditional);
      // Reaching ELSE in normal reading means the first branch was taken. The entry is popped here
      // because the skip below runs through the matching ENDIF, which then never reaches its own
      // case.
      stack.pop_back();
      SkipConditional(false, pos);
      if (!tok.HasMore()) Msgs->AddErrorStop(pos, kUnbalancedConditional);
      break;
    }

    case swENDIF:
      if (tok.ConditionalStack().empty()) Msgs->AddErrorStop(pos, kUnbalancedConditional);
      tok.ConditionalStack().pop_back();
      DropToBrace(tok);
      break;

    case swHINT:
    case swWARNING:
    case swERROR:
    case swFATAL:
      if (tok.NextIs(ttStrVal)) {
        const UnicodeString text = tok.CurrentToken()->TokenText;
        tok.DropToken();
        if (sw == swHINT)
          Msgs->AddHint(pos, text, hlNormal);
        else if (sw == swWARNING)
          Msgs->AddWarning(pos, text);
        else if (sw == swERROR)
          Msgs->AddError(pos, text, ekCompilerError);
        else
          Msgs->AddErrorStop(pos, text, ekCompilerError);
      } else {
        // A FATAL switch ends the compilation even when its text is missing; the other three
        // report the missing text and go on.
        if (sw == swFATAL) Msgs->AddErrorStop(tok.LastTestPos(), kStringExpected);
        Msgs->AddError(tok.LastTestPos(), kStringExpected);
        DropToBrace(tok);
      }
      break;

    case swHINTS:
    case swWARNINGS: {
      UnicodeString word;
      if (tok.NextIsAnyName()) {
        word = tok.CurrentToken()->TokenText;
        tok.DropToken();
      }
      const std::u16string_view w = word.view();
      bool known = true;
      // ON goes back to the compiler's configured HintsLevel, which need not be normal. NORMAL,
      // STRICT and PEDANTIC apply to hints only, so they are errors after WARNINGS.
      if (SameTextFast(w, u"ON"))
        sw == swHINTS ? Msgs->SetHintsLevel(HintsLevel) : Msgs->SetWarningsDisabled(false);
      else if (SameTextFast(w, u"OFF"))
        sw == swHINTS ? Msgs->SetHintsLevel(hlDisabled) : Msgs->SetWarningsDisabled(true);
      else if (sw == swHINTS && SameTextFast(w, u"NORMAL"))
        Msgs->SetHintsLevel(hlNormal);
      else if (sw == swHINTS && SameTextFast(w, u"STRICT"))
        Msgs->SetHintsLevel(hlStrict);
      else if (sw == swHINTS && SameTextFast(w, u"PEDANTIC"))
        Msgs->SetHintsLevel(hlPedantic);
      else
        known = false;
      if (!known) {
        Msgs->AddError(tok.LastTestPos(), kOnOffExpected);
        DropToBrace(tok);
      }
      break;
    }

    case swUnknown:
      // OnSwitchName lets only known names through.
      AssertionFailure(u"zymCompiler");
  }
  FinishSwitch(tok, *Msgs);
  return true;
}

// Skips a branch that isn't compiled. It returns true at an ELSE of the same level and false at
// the matching ENDIF or the end of input. At ELSE or ENDIF the closing brace is left current, as
// FinishSwitch expects. A second ELSE, where elseAllowed is false, stops with an error.
bool TzymCompiler::SkipConditional(bool elseAllowed, const TScriptPos& opening) {
  TTokenizer& tok = *Tok;
  if (!tok.Accept(ttCRIGHT)) Msgs->AddErrorStop(tok.LastTestPos(), kBraceExpected);
  TBodyHookOff off(tok);
  TScriptPos lastDirective = opening;
  // Counts conditionals opened inside the skipped text. For IFDEF, IFDEF, ENDIF, ENDIF, with the
  // first one being skipped, depth goes 0, 1, 0, and the last ENDIF returns.
  int32_t depth = 0;
  for (;;) {
    if (!tok.HasMore()) return false;
    while (!tok.NextIs(ttSWITCH)) {
      tok.DropToken();
      if (!tok.HasMore()) Msgs->AddErrorStop(lastDirective, kUnbalancedConditional);
    }
    const TScriptPos pos = tok.LastTestPos();
    // Kept so that, if the text runs out, the error points at the last directive seen and not at
    // the end of the input.
    lastDirective = pos;
    const TzymSwitch sw = SwitchIndex(tok.CurrentToken()->TokenText.view());
    tok.DropToken();
    switch (sw) {
      case swIFDEF:
      case swIFNDEF:
      case swIF:
        // The condition of a nested conditional is dropped unread, so a faulty expression in
        // skipped text gives no message from evaluating it.
        DropToBrace(tok);
        ++depth;
        break;
      case swENDIF:
        DropToBrace(tok);
        if (depth == 0) return false;
        --depth;
        break;
      case swELSE:
        if (depth == 0) {
          if (!elseAllowed) Msgs->AddErrorStop(pos, kUnfinishedConditional);
          return true;
        }
        // An ELSE at a deeper level belongs to a nested conditional that is skipped whole, so it
        // changes nothing.
        DropToBrace(tok);
        break;
      default:
        DropToBrace(tok);
        break;
    }
    if (!tok.Accept(ttCRIGHT)) Msgs->AddErrorStop(tok.LastTestPos(), kBraceExpected);
  }
}

}  // namespace zym
