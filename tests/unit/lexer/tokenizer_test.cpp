// The tokenizer engine: test operations, positions, pushed-back tokens,
// switch hooks, included sources and the rule-set mechanics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer_test_util.h"
#include "zym/util/unifier.h"

using namespace zym;
using namespace zym::testing;

namespace {

// Dropping the only token leaves no current one. At the end of the source further tests are
// harmless: HasMore stays false, and the kind tests answer false or ttNone without recording a
// message.
TEST(Tokenizer, SingleLetterSource) {
  Scanner s(u"x");
  ASSERT_TRUE(s.tk->HasMore());
  TTokenRecord* t = s.tk->CurrentToken();
  EXPECT_EQ(t->Kind, ttNAME);
  EXPECT_EQ(U8(t->TokenText), "x");
  EXPECT_TRUE(t->Pos.SameAs(TScriptPos(s.file, 1, 1)));
  EXPECT_TRUE(s.tk->LastTestPos().SameAs(TScriptPos(s.file, 1, 1)));
  s.tk->DropToken();
  EXPECT_EQ(s.tk->CurrentToken(), nullptr);
  EXPECT_FALSE(s.tk->HasMore());
  EXPECT_FALSE(s.tk->HasMore());
  EXPECT_FALSE(s.tk->NextIs(ttNAME));
  EXPECT_EQ(s.tk->NextIn(TTokenTypes{ttNAME}), ttNone);
  EXPECT_FALSE(s.tk->NextIsName());
  EXPECT_EQ(s.msgs.Count(), 0);
}

TEST(Tokenizer, NoSourceMeansNoTokens) {
  TzymCompileMessageList msgs;
  auto tk = PascalRules().NewTokenizer(&msgs);
  EXPECT_FALSE(tk->HasMore());
}

TEST(Tokenizer, PositionsCountTabsAndCarriageReturnsAsOneColumn) {
  std::vector<Tok> t = Lex(u"a\tb\r\n\tc  d\n\ne\r\n  'x'\t#65 (*\r\n*) f");
  struct Expected {
    const char* text;
    int32_t line, column;
  } expected[] = {{"a", 1, 1}, {"b", 1, 3}, {"c", 2, 2}, {"d", 2, 5}, {"e", 4, 1}, {"x", 5, 3}, {"A", 5, 7}, {"f", 6, 4}};
  ASSERT_EQ(t.size(), std::size(expected));
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(U8(t[i].text), expected[i].text);
    EXPECT_EQ(t[i].line, expected[i].line) << expected[i].text;
    EXPECT_EQ(t[i].column, expected[i].column) << expected[i].text;
  }
}

// The Next tests only look and leave the token current, while the Accept forms drop it on a match.
// LastTestPos keeps the position of the token last tested even after that token has been dropped;
// ScanPos tells how far the scanner has read.
TEST(Tokenizer, TestOperations) {
  Scanner s(u"begin\n  x := 1;\nend");
  TTokenizer& tk = *s.tk;
  EXPECT_TRUE(tk.LastTestPos().SameAs(TScriptPos(s.file, 0, 0)));
  EXPECT_TRUE(tk.ScanPos().SameAs(TScriptPos(s.file, 1, 1)));

  EXPECT_FALSE(tk.Accept(ttEND));  // no match: the token stays
  EXPECT_EQ(tk.CurrentToken()->Kind, ttBEGIN);
  EXPECT_TRUE(tk.Accept(ttBEGIN));
  EXPECT_EQ(tk.CurrentToken(), nullptr);

  EXPECT_TRUE(tk.NextIsName());
  EXPECT_TRUE(tk.LastTestPos().SameAs(TScriptPos(s.file, 2, 3)));
  EXPECT_TRUE(tk.ScanPos().SameAs(TScriptPos(s.file, 2, 4)));  // the blank after x
  tk.DropToken();

  const TTokenTypes assigns{ttASSIGN, ttPLUS_ASSIGN};
  EXPECT_EQ(tk.NextIn(TTokenTypes{ttSEMI}), ttNone);
  // The matching kind is returned, not just true, so a caller can tell which member of the set was
  // found.
  EXPECT_EQ(tk.NextIn(assigns), ttASSIGN);
  EXPECT_NE(tk.CurrentToken(), nullptr);
  EXPECT_EQ(tk.AcceptIn(assigns), ttASSIGN);
  EXPECT_TRUE(tk.LastTestPos().SameAs(TScriptPos(s.file, 2, 5)));

  // A literal has text but is a symbol: no name of either kind.
  EXPECT_TRUE(tk.NextIs(ttIntVal));
  EXPECT_FALSE(tk.NextIsName());
  EXPECT_FALSE(tk.NextIsAnyName());
  EXPECT_EQ(tk.CurrentToken()->IntegerValue, 1);
  tk.DropToken();
  EXPECT_EQ(tk.AcceptIn(TTokenTypes{ttSEMI, ttCOMMA}), ttSEMI);

  // "end" is reserved: not a name, but any name.
  EXPECT_FALSE(tk.NextIsName());
  EXPECT_TRUE(tk.NextIsAnyName());
  EXPECT_TRUE(tk.LastTestPos().SameAs(TScriptPos(s.file, 3, 1)));
  EXPECT_TRUE(tk.Accept(ttEND));
  EXPECT_FALSE(tk.HasMore());
  EXPECT_GE(tk.PoolSize(), 1);  // released records wait for reuse
}

// An injected token becomes current at once and the token it displaces waits behind it. There is
// one waiting place, so a second injection before the first token is dropped fails with an
// assertion.
TEST(Tokenizer, InjectedTokensComeBeforeTheCurrentOne) {
  Scanner s(u"a b");
  TTokenizer& tk = *s.tk;
  ASSERT_TRUE(tk.HasMore());
  TTokenRecord* a = tk.CurrentToken();
  tk.InjectToken(ttSEMI, TScriptPos(s.file, 9, 9));
  EXPECT_EQ(tk.CurrentToken()->Kind, ttSEMI);
  EXPECT_TRUE(tk.CurrentToken()->Pos.SameAs(TScriptPos(s.file, 9, 9)));

  // Only one token can wait.
  try {
    tk.InjectString(NullPos, UnicodeString(u"s"));
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(U8(e.Message()), "Assertion failure (zymTokenizer)");
  }

  EXPECT_TRUE(tk.Accept(ttSEMI));
  ASSERT_TRUE(tk.NextIs(ttNAME));
  // The same record comes back, not a rescanned copy, so the pointer taken before the injection is
  // still good.
  EXPECT_EQ(tk.CurrentToken(), a);
  EXPECT_EQ(U8(a->TokenText), "a");
  tk.DropToken();

  // With no current token, nothing waits behind the injected one.
  tk.InjectName(TScriptPos(s.file, 1, 2), UnicodeString(u"inj"));
  EXPECT_TRUE(tk.NextIsName());
  EXPECT_EQ(U8(tk.CurrentToken()->TokenText), "inj");
  // The tests report the position given with the injected token, not a place the scanner has
  // reached.
  EXPECT_TRUE(tk.LastTestPos().SameAs(TScriptPos(s.file, 1, 2)));
  tk.DropToken();
  tk.InjectString(NullPos, UnicodeString(u"str"));
  EXPECT_TRUE(tk.NextIs(ttStrVal));
  tk.DropToken();
  // Injection has not moved the scanner: the source goes on with b.
  ASSERT_TRUE(tk.HasMore());
  EXPECT_EQ(U8(tk.CurrentToken()->TokenText), "b");
}

// Tokens of one spelling share one (unified) text; the kind still follows the
// spelling (keywords in any case, a forced name stays a name), and a
// string literal after a shared word keeps its own value.
TEST(Tokenizer, RepeatedWordsShareTheirText) {
  Scanner s(u"Count begin Count BEGIN &begin 'Count' count Count");
  std::vector<TTokenType> kinds;
  std::vector<UnicodeString> texts;
  while (s.tk->HasMore()) {
    kinds.push_back(s.tk->CurrentToken()->Kind);
    // The text is copied out before the drop, since a dropped record goes back to the pool and may
    // be filled again.
    texts.push_back(s.tk->CurrentToken()->TokenText);
    s.tk->DropToken();
  }
  ASSERT_EQ(texts.size(), 8u);
  const std::vector<TTokenType> wantKinds = {ttNAME, ttBEGIN, ttNAME, ttBEGIN, ttNAME, ttStrVal, ttNAME, ttNAME};
  EXPECT_EQ(kinds, wantKinds);
  // The ampersand of the forced name is not part of its text, so "&begin" gives "begin". Spelling
  // is kept as written: "begin" and "BEGIN" have the same kind but different texts.
  const char* wantTexts[] = {"Count", "begin", "Count", "BEGIN", "begin", "Count", "count", "Count"};
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(U8(texts[i]), wantTexts[i]) << i;
  EXPECT_TRUE(texts[0].SameInstance(texts[2]));
  EXPECT_TRUE(texts[0].SameInstance(texts[7]));
  EXPECT_TRUE(texts[1].SameInstance(texts[4]));  // the forced name meets the keyword's text
  EXPECT_TRUE(texts[0].SameInstance(ShareString(std::u16string_view(u"Count"))));  // the unified instance
  // Several strings hold this instance by now and the count still reads -1: a unified text is not
  // counted.
  EXPECT_EQ(texts[0].Rep()->refs.load(), -1);
  // Equal characters are not enough to share: the string literal has an instance of its own, and
  // "count" differs from "Count" by case.
  EXPECT_FALSE(texts[0].SameInstance(texts[5]));
  EXPECT_FALSE(texts[0].SameInstance(texts[6]));
  EXPECT_EQ(s.msgs.Count(), 0);
}

// Doubling stops at 1024, the first step that holds the 1000 characters of the string. The buffer
// does not shrink for the short token after it.
TEST(Tokenizer, LongTokensGrowTheBufferByDoubling) {
  EXPECT_EQ(Scanner(u"").tk->Buffer().Capacity(), TTokenBuffer::kInitialCapacity);
  std::u16string body(1000, u'q');
  Scanner s(u"'" + body + u"' short");
  std::vector<Tok> t = s.All();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, body);
  EXPECT_EQ(U8(t[1].text), "short");
  EXPECT_EQ(s.tk->Buffer().Capacity(), 1024);
}

// The number takes a record from the pool before the letter after its digits stops the scan. The
// pool must be back at its former size after the exception, and no half-built token may be left as
// the current one.
TEST(Tokenizer, StopErrorReleasesTheTokenUnderConstruction) {
  Scanner s(u"ok 12a");
  ASSERT_TRUE(s.tk->HasMore());
  s.tk->DropToken();
  const int32_t pooled = s.tk->PoolSize();
  EXPECT_THROW(s.tk->HasMore(), ECompileError);
  EXPECT_EQ(s.tk->CurrentToken(), nullptr);
  EXPECT_EQ(s.tk->PoolSize(), pooled);  // taken for the number, given back
}

// ---- switch hooks ----

struct HookLog {
  TTokenizer* tk = nullptr;
  std::vector<std::string> names;   // as the hooks received them
  std::vector<std::string> seen;    // texts of the tokens the hooks dropped
  std::vector<TScriptPos> testPos;  // LastTestPos when a hook was called
  bool keep = true;
};

// A name hook that only records. Returning true keeps the switch as a token, and since nothing is
// dropped here, its parameters and closing brace follow as ordinary tokens.
bool KeepSwitch(void* ctx, const UnicodeString& name) {
  auto* log = static_cast<HookLog*>(ctx);
  // The name is stored as UTF-8 so that the logs can be compared with plain string literals.
  log->names.push_back(name.ToUtf8());
  log->testPos.push_back(log->tk->LastTestPos());
  return log->keep;
}

// An unknown switch: drop tokens until the closing brace has gone.
bool SkipSwitch(void* ctx, const UnicodeString& name) {
  auto* log = static_cast<HookLog*>(ctx);
  log->names.push_back(name.ToUtf8());
  log->testPos.push_back(log->tk->LastTestPos());
  // The hook calls HasMore while the tokenizer is itself inside HasMore. The switch is already the
  // current token, so the first pass logs and drops it. A switch without a closing brace ends the
  // loop at the end of the source.
  while (log->tk->HasMore()) {
    TTokenRecord* t = log->tk->CurrentToken();
    // The kind must be read before DropToken, after which the record no longer belongs to this
    // loop.
    const bool brace = t->Kind == ttCRIGHT;
    log->seen.push_back(t->TokenText.ToUtf8());
    log->tk->DropToken();
    if (brace) break;
  }
  // False tells the tokenizer that the switch is gone, and it scans on for the next token.
  return false;
}

// A switch done with: its parameters are read, the brace becomes ";".
bool ConsumeSwitch(void* ctx, const UnicodeString& name) {
  auto* log = static_cast<HookLog*>(ctx);
  TTokenizer& tk = *log->tk;
  log->names.push_back(name.ToUtf8());
  // The body hook runs after the name hook has kept the switch, so the switch is still current and
  // has to be dropped before its parameters can be read.
  EXPECT_EQ(tk.CurrentToken()->Kind, ttSWITCH);
  tk.DropToken();
  // The loop leaves the closing brace as the current token, because that record is turned into the
  // semicolon below.
  while (tk.HasMore() && !tk.NextIs(ttCRIGHT)) {
    log->seen.push_back(tk.CurrentToken()->TokenText.ToUtf8());
    tk.DropToken();
  }
  // There is no current token if the source ended before the brace. Otherwise the semicolon marks
  // the end of the switch for the tokenizer, which drops it when the hook returns true, so the
  // caller never sees it.
  if (tk.CurrentToken()) tk.CurrentToken()->Kind = ttSEMI;
  return true;
}

// A switch that stands for a value: "{$file}" becomes the string "main".
bool ValueSwitch(void* ctx, const UnicodeString& name) {
  auto* log = static_cast<HookLog*>(ctx);
  TTokenizer& tk = *log->tk;
  log->names.push_back(name.ToUtf8());
  tk.DropToken();
  // Accepting the brace also makes its position the last tested one, which the injected string
  // then takes over.
  EXPECT_TRUE(tk.Accept(ttCRIGHT));
  tk.InjectString(tk.LastTestPos(), UnicodeString(u"main"));
  // With false the injected string stays current and reaches the caller in place of the switch.
  return false;
}

bool ThrowingSwitch(void*, const UnicodeString&) { throw ECompileError(UnicodeString(u"stop")); }

std::vector<std::string> Texts(const std::vector<Tok>& toks) {
  std::vector<std::string> out;
  for (const Tok& t : toks) out.push_back(U8(t.text));
  return out;
}

// The switch name gives a token of kind ttNone without text, at column 3 where the name starts.
// The parameter and the brace are scanned as usual, which makes four tokens with the final a.
TEST(TokenizerSwitches, WithoutHooksASwitchIsAnEmptyToken) {
  std::vector<Tok> t = Lex(u"{$define X} a");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].kind, ttNone);
  EXPECT_EQ(U8(t[0].text), "");
  EXPECT_EQ(t[0].column, 3);
  EXPECT_EQ(t[1].kind, ttNAME);
  EXPECT_EQ(t[2].kind, ttCRIGHT);
}

// The hook gets the same upper-cased name as the token carries. The last tested position is
// already that of the name when the hook runs, so a hook can use it for its messages.
TEST(TokenizerSwitches, NameHookKeepsTheSwitchAsAToken) {
  Scanner s(u"  {$Define_2 X} a");
  HookLog log;
  log.tk = s.tk.get();
  s.tk->SetOnSwitchName(KeepSwitch, &log);
  std::vector<Tok> t = s.All();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].kind, ttSWITCH);
  EXPECT_EQ(U8(t[0].text), "DEFINE_2");  // upper-cased
  EXPECT_EQ(t[0].column, 5);             // the position of the name
  EXPECT_EQ(t[1].kind, ttNAME);
  EXPECT_EQ(t[2].kind, ttCRIGHT);
  EXPECT_EQ(U8(t[3].text), "a");
  EXPECT_EQ(log.names, std::vector<std::string>{"DEFINE_2"});
  ASSERT_EQ(log.testPos.size(), 1u);
  EXPECT_TRUE(log.testPos[0].SameAs(TScriptPos(s.file, 1, 5)));
}

// Both switches vanish within HasMore. The second one is the last thing in the source, so the
// tokenizer must also find, after the hook has emptied it, that nothing is left and answer false.
TEST(TokenizerSwitches, NameHookConsumingTheSwitchRestartsScanning) {
  Scanner s(u"{$foo bar 'baz'} a {$x}");
  HookLog log;
  log.tk = s.tk.get();
  s.tk->SetOnSwitchName(SkipSwitch, &log);
  std::vector<Tok> t = s.All();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(U8(t[0].text), "a");
  EXPECT_EQ(t[0].column, 18);
  EXPECT_EQ(log.names, (std::vector<std::string>{"FOO", "X"}));
  // The switch itself is the first token the hook drops.
  EXPECT_EQ(log.seen, (std::vector<std::string>{"FOO", "bar", "baz", "}", "X", "}"}));
}

// Two switches in a row are consumed in one search for the next token, so y follows x directly.
// Its column, 27, still counts the characters of both switches.
TEST(TokenizerSwitches, BodyHookReplacesTheSwitchByWhatFollows) {
  Scanner s(u"x {$define A B}{$undef A} y");
  HookLog log;
  log.tk = s.tk.get();
  s.tk->SetOnSwitchName(KeepSwitch, &log);
  s.tk->SetOnSwitchBody(ConsumeSwitch, &log);
  std::vector<Tok> t = s.All();
  EXPECT_EQ(Texts(t), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t[1].column, 27);
  // Both hooks write to the same log, name hook first, so each switch name appears twice.
  EXPECT_EQ(log.names, (std::vector<std::string>{"DEFINE", "DEFINE", "UNDEF", "UNDEF"}));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"A", "B", "A"}));

  // Without the body hook (as while a false branch is skipped) the switch
  // reaches the caller.
  Scanner s2(u"{$else} z");
  HookLog log2;
  log2.tk = s2.tk.get();
  s2.tk->SetOnSwitchName(KeepSwitch, &log2);
  s2.tk->SetOnSwitchBody(ConsumeSwitch, &log2);
  // A null function takes the body hook off again while the name hook stays in place.
  s2.tk->SetOnSwitchBody(nullptr, nullptr);
  std::vector<Tok> t2 = s2.All();
  ASSERT_EQ(t2.size(), 3u);
  EXPECT_EQ(t2[0].kind, ttSWITCH);
  EXPECT_EQ(U8(t2[0].text), "ELSE");
}

// The body hook's result decides what happens to the token it leaves behind: after true a
// semicolon is swallowed, after false the token is handed out. In "a {$file} b" the brace stands
// at column 9, and the string gets that position.
TEST(TokenizerSwitches, BodyHookMayHandAnInjectedTokenToTheCaller) {
  Scanner s(u"a {$file} b");
  HookLog log;
  log.tk = s.tk.get();
  s.tk->SetOnSwitchName(KeepSwitch, &log);
  s.tk->SetOnSwitchBody(ValueSwitch, &log);
  std::vector<Tok> t = s.All();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].kind, ttStrVal);
  EXPECT_EQ(U8(t[1].text), "main");
  EXPECT_EQ(t[1].column, 9);  // where the brace was tested
  EXPECT_EQ(U8(t[2].text), "b");
}

// The switch was the current token when the hook threw. It must not stay current, or a later test
// would find the token of a switch that was never finished.
TEST(TokenizerSwitches, ExceptionFromAHookPropagates) {
  Scanner s(u"{$x} y");
  HookLog log;
  log.tk = s.tk.get();
  s.tk->SetOnSwitchName(KeepSwitch, &log);
  s.tk->SetOnSwitchBody(ThrowingSwitch, nullptr);
  EXPECT_THROW(s.tk->HasMore(), ECompileError);
  EXPECT_EQ(s.tk->CurrentToken(), nullptr);
}

// ---- included sources ----

struct IncludeHost {
  TTokenizer* tk = nullptr;
  TSourceList* sources = nullptr;
  std::vector<std::pair<std::u16string, std::u16string>> files;  // name, code
  std::vector<std::string> ended;                                 // in order
  std::vector<int32_t> endLines;                                  // ScanPos line at the end
};

// Only this one switch is kept. The comparison is with upper case because the tokenizer passes the
// name upper-cased. The context is not used, so the tests register the hook with a null one.
bool IncludeName(void*, const UnicodeString& name) { return name == u"INCLUDE"; }

// Reads "{$include 'name'}", then opens that file; the ";" injected for the
// brace is dropped by the tokenizer.
bool IncludeBody(void* ctx, const UnicodeString&) {
  auto* host = static_cast<IncludeHost*>(ctx);
  TTokenizer& tk = *host->tk;
  tk.DropToken();
  EXPECT_TRUE(tk.NextIs(ttStrVal));
  // The name is copied because the token that holds it is dropped before the file is looked up.
  const UnicodeString name = tk.CurrentToken()->TokenText;
  tk.DropToken();
  // The brace has to be taken from the including file before another source is opened; otherwise
  // it would still be waiting there when the included text has ended.
  EXPECT_TRUE(tk.Accept(ttCRIGHT));
  for (const auto& [fileName, code] : host->files) {
    if (name == fileName) {
      // Opening a source suspends the current one, which goes on behind the switch once the new
      // one has been read. A name that is not in the list opens nothing, and the switch is
      // consumed all the same.
      tk.OpenSource(host->sources->Add(UnicodeString(fileName), UnicodeString(code), skIncludeFile));
    }
  }
  tk.InjectToken(ttSEMI, tk.LastTestPos());
  return true;
}

// Called while the ended source is still the scanned one, so ScanPos gives the line on which that
// source ended and not a place in the including file.
void SourceEnded(void* ctx, TSourceFile* file) {
  auto* host = static_cast<IncludeHost*>(ctx);
  host->ended.push_back(file->FileName.ToUtf8());
  host->endLines.push_back(host->tk->ScanPos().Line);
}

TEST(TokenizerIncludes, IncludedTokensComeBeforeTheRestOfTheIncludingFile) {
  Scanner s(u"a {$include 'inc'} b\r\nc");
  IncludeHost host;
  host.tk = s.tk.get();
  host.sources = &s.sources;
  host.files = {{u"inc", u"x\r\n  {$include 'deeper'} y"}, {u"deeper", u"z"}};
  s.tk->SetOnSwitchName(IncludeName, nullptr);
  s.tk->SetOnSwitchBody(IncludeBody, &host);
  s.tk->SetOnSourceEnd(SourceEnded, &host);

  struct Expected {
    const char* text;
    const char* file;
    int32_t line, column;
    int32_t depth;  // sources suspended while the token is current
  } expected[] = {
      {"a", "*MainModule*", 1, 1, 0}, {"x", "inc", 1, 1, 1},           {"z", "deeper", 1, 1, 2},
      {"y", "inc", 2, 23, 1},         {"b", "*MainModule*", 1, 20, 0}, {"c", "*MainModule*", 2, 1, 0},
  };
  for (const Expected& e : expected) {
    ASSERT_TRUE(s.tk->HasMore()) << e.text;
    TTokenRecord* t = s.tk->CurrentToken();
    EXPECT_EQ(U8(t->TokenText), e.text);
    ASSERT_NE(t->Pos.SourceFile, nullptr);
    EXPECT_EQ(U8(t->Pos.SourceFile->FileName), e.file) << e.text;
    EXPECT_EQ(t->Pos.Line, e.line) << e.text;
    EXPECT_EQ(t->Pos.Column, e.column) << e.text;
    EXPECT_EQ(s.tk->SourceStackDepth(), e.depth) << e.text;
    // The current file and the token's file agree because a source is not left before its last
    // token has been handed out.
    EXPECT_EQ(s.tk->CurrentSourceFile(), t->Pos.SourceFile) << e.text;
    s.tk->DropToken();
  }
  EXPECT_FALSE(s.tk->HasMore());
  EXPECT_EQ(host.ended, (std::vector<std::string>{"deeper", "inc"}));
  // Each file ends on the line after its text (the CR LF appended to it).
  EXPECT_EQ(host.endLines, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(s.msgs.Count(), 0);
}

// What is still open when an included file ends (a comment, a string)
// is an error in that file, and the including file goes on after the
// switch as if the included text had been complete.
TEST(TokenizerIncludes, WhatIsOpenAtTheEndOfAnIncludedFileEndsThere) {
  struct Case {
    const char16_t* included;
    const char* message;
  } cases[] = {
      {u"x { open", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3, file: inc]\r\n"},
      {u"x\r\n(* open", "Syntax Error: End of comment not found (end of file) [line: 2, column: 1, file: inc]\r\n"},
      {u"x /* open *", "Syntax Error: End of comment not found (end of file) [line: 1, column: 3, file: inc]\r\n"},
      {u"x #'open", "Syntax Error: End of string constant not found (end of file) [line: 2, column: 1, file: inc]\r\n"},
      {u"x \"open", "Syntax Error: End of string constant not found (end of file) [line: 2, column: 1, file: inc]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.included));
    // The lone closing brace is a probe. If the open "{" comment ran on into this file, it would
    // swallow b and end at this brace; both must come out as tokens instead.
    Scanner s(u"a {$include 'inc'} b }\r\nc");
    IncludeHost host;
    host.tk = s.tk.get();
    host.sources = &s.sources;
    host.files = {{u"inc", c.included}};
    s.tk->SetOnSwitchName(IncludeName, nullptr);
    s.tk->SetOnSwitchBody(IncludeBody, &host);
    s.tk->SetOnSourceEnd(SourceEnded, &host);
    std::vector<std::string> texts;
    while (s.tk->HasMore()) {
      texts.push_back(U8(s.tk->CurrentToken()->TokenText));
      s.tk->DropToken();
    }
    // The unfinished string gives no token: x is followed directly by b.
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "x", "b", "}", "c"}));
    EXPECT_EQ(U8(s.msgs.Describe()), c.message);
  }
}

// ---- rule-set mechanics, on a tiny language of lower-case words ----

class WordRules : public TTokenizerRules {
 public:
  // Two states are enough: start_ skips blanks and begins a word, word_ collects letters until
  // another character ends the word through the check transition. The rules are left unsealed so
  // that a test can look at the table before and after Seal.
  WordRules() {
    start_ = NewState();
    word_ = NewState();
    auto first = MakeRef<TConsumeTransition>(word_, kStartsToken);
    // Kept to compare by identity, which shows that the later mapping of a and b did not replace
    // this transition.
    first_ = first.get();
    start_->MapChars(TCharSet().AddRange(u'a', u'z'), first);
    start_->MapChars(TCharSet(u"ab"), MakeRef<TSeekTransition>(start_));  // a, b already taken
    // Entry 127 gets a transition unlike that of its neighbours, because characters above 127 are
    // looked up there too.
    start_->MapChars(TCharSet().Add(127), MakeRef<TConsumeTransition>(word_, kStartsToken));
    start_->MapChars(TCharSet(u" "), MakeRef<TSeekTransition>(start_));
    start_->MapOtherChars(MakeRef<TErrorTransition>(UnicodeString(u"Bad")));
    word_->MapChars(TCharSet().AddRange(u'a', u'z').Add(127), MakeRef<TConsumeTransition>(word_));
    // An error of its own at character 0, so that a test can see Seal leave it in place.
    word_->MapChars(TCharSet().Add(0), MakeRef<TErrorTransition>(UnicodeString(u"Cut")));
    word_->MapOtherChars(MakeRef<TCheckTransition>(start_, kEndsToken, actWord));
  }
  TState* InitialState() const override { return start_; }
  TState* start_;
  TState* word_;
  const TTransition* first_;
};

// Characters beyond the table share the entry of 127, as é and FFFF show. Character 0 stays empty
// until Seal gives it the common end-of-input transition, whose message is empty, and a tokenizer
// cannot be made before that.
TEST(TokenizerRules, FirstRegistrationWinsAndSealFillsCharacterZero) {
  auto rules = MakeRef<WordRules>();
  TState* start = rules->start_;
  EXPECT_EQ(start->Transition(u'a'), rules->first_);
  EXPECT_EQ(start->Transition(u'b'), rules->first_);
  EXPECT_EQ(start->Transition(u'\0'), nullptr);  // MapOtherChars leaves 0 alone
  EXPECT_EQ(start->Transition(u'é'), start->Transition(127));
  EXPECT_EQ(start->Transition(u'\uFFFF'), start->Transition(127));

  TzymCompileMessageList msgs;
  EXPECT_THROW(rules->NewTokenizer(&msgs), EAssertionFailed);  // not sealed yet
  rules->Seal();
  EXPECT_EQ(start->Transition(u'\0'), rules->EndOfInput());
  EXPECT_TRUE(rules->EndOfInput()->Message().IsEmpty());
  // An error already at 0 stays.
  EXPECT_EQ(static_cast<const TErrorTransition*>(rules->word_->Transition(u'\0'))->Message().ToUtf8(), "Cut");
  // A consuming transition is also a check transition by inheritance. Code that tells the two
  // apart must therefore compare the exact class, as a test for the base class matches both.
  EXPECT_TRUE(IsExactly<TConsumeTransition>(*start->Transition(u'z')));
  EXPECT_TRUE(start->Transition(u'z')->Class().InheritsFrom(TCheckTransition::StaticClass()));
}

// The state maps the letter a and nothing else, with no MapOtherChars to cover the rest. Seal
// refuses it, so a gap in the table shows up when the rules are built and not in the middle of a
// scan.
TEST(TokenizerRules, SealRejectsAStateWithUnmappedCharacters) {
  struct Holey : TTokenizerRules {
    Holey() {
      s_ = NewState();
      s_->MapChars(TCharSet(u"a"), MakeRef<TSeekTransition>(s_));
    }
    TState* InitialState() const override { return s_; }
    TState* s_;
  };
  auto rules = MakeRef<Holey>();
  EXPECT_THROW(rules->Seal(), EAssertionFailed);
}

TEST(TokenizerRules, ANulInsideTheCodeAndErrorRowsStop) {
  auto rules = MakeRef<WordRules>();
  rules->Seal();
  TzymCompileMessageList msgs;
  TSourceList sources;
  auto tk = rules->NewTokenizer(&msgs);
  // A NUL inside the code is refused whatever the state's own error at 0
  // says: that one is for the end of the text.
  tk->OpenSource(sources.Add(UnicodeString(kMainModuleName), UnicodeString(u"ab cd\0ef", 8)));
  ASSERT_TRUE(tk->HasMore());
  EXPECT_EQ(U8(tk->CurrentToken()->TokenText), "ab");
  tk->DropToken();
  EXPECT_THROW(tk->HasMore(), ECompileError);
  EXPECT_EQ(U8(msgs.Describe()), "Syntax Error: Invalid character (found #0) [line: 1, column: 6]\r\n");

  // Any other character of an error row stops.
  TzymCompileMessageList msgs2;
  auto tk2 = rules->NewTokenizer(&msgs2);
  tk2->OpenSource(sources.Add(UnicodeString(u"second"), UnicodeString(u"ok 1")));
  ASSERT_TRUE(tk2->HasMore());
  tk2->DropToken();
  EXPECT_THROW(tk2->HasMore(), ECompileError);
  // The error text of the transition is completed with the character found. The file is named here
  // because "second" is not the main module; the message above has no file part.
  EXPECT_EQ(U8(msgs2.Describe()), "Syntax Error: Bad (found \"1\") [line: 1, column: 4, file: second]\r\n");
}

// Words of letters, digits and dots, each converted by one action: reaches
// the conversion failures that the Pascal rules never let through.
class OneActionRules : public TTokenizerRules {
 public:
  // The action is a parameter, so one simple word pattern can feed any conversion. Text such as
  // "1.5.2" or "12x" reaches the action as one word, and the conversion itself has to refuse it.
  // Sealing here lets a test ask for a tokenizer at once.
  explicit OneActionRules(TScanAction action) {
    start_ = NewState();
    TState* body = NewState();
    const TCharSet word = TCharSet().AddRange(u'a', u'z').AddRange(u'0', u'9').Add(u'.');
    // The line break has to be skipped as well, since one is appended to the source text.
    start_->MapChars(TCharSet(u" \r\n"), MakeRef<TSeekTransition>(start_));
    start_->MapChars(word, MakeRef<TConsumeTransition>(body, kStartsToken));
    start_->MapOtherChars(MakeRef<TErrorTransition>(UnicodeString(u"Bad")));
    body->MapChars(word, MakeRef<TConsumeTransition>(body));
    body->MapOtherChars(MakeRef<TCheckTransition>(start_, kEndsToken, action));
    Seal();
  }
  TState* InitialState() const override { return start_; }
  TState* start_;
};

// The reported column is the one behind the word, where the scan stood when the conversion ran:
// "1.5.2" fills columns 3 to 7, so the error is at 8. In "1x." the dot is missing from the quoted
// text but still counts for the column, which is 4.
TEST(TokenizerRules, ConversionFailuresStopAtTheScanPosition) {
  struct Case {
    TScanAction action;
    const char16_t* code;
    const char* describe;
  } cases[] = {
      {actRealNumber, u"  1.5.2", "Syntax Error: Invalid floating point constant \"1.5.2\" [line: 1, column: 8]\r\n"},
      {actRealNumber, u"abc", "Syntax Error: Invalid floating point constant \"abc\" [line: 1, column: 4]\r\n"},
      {actDecNumber, u"12x", "Syntax Error: Invalid integer constant \"12x\" [line: 1, column: 4]\r\n"},
      {actDecNumber, u"1x.", "Syntax Error: Invalid integer constant \"1x\" [line: 1, column: 4]\r\n"},
  };
  for (const Case& c : cases) {
    auto rules = MakeRef<OneActionRules>(c.action);
    TzymCompileMessageList msgs;
    TSourceList sources;
    auto tk = rules->NewTokenizer(&msgs);
    tk->OpenSource(sources.Add(UnicodeString(kMainModuleName), UnicodeString(c.code)));
    EXPECT_THROW(tk->HasMore(), ECompileError) << U8(c.code);
    EXPECT_EQ(U8(msgs.Describe()), c.describe);
  }
  // The fast path takes one or two digits; a trailing dot is dropped.
  auto rules = MakeRef<OneActionRules>(actDecNumber);
  TzymCompileMessageList msgs;
  TSourceList sources;
  auto tk = rules->NewTokenizer(&msgs);
  // The words cover one digit, two digits, two digits with a dot and three digits. The last is too
  // long for the fast path and also shows that leading zeros do not change the value: 007 gives 7.
  tk->OpenSource(sources.Add(UnicodeString(kMainModuleName), UnicodeString(u"7 42 42. 007")));
  std::vector<int64_t> values;
  while (tk->HasMore()) {
    EXPECT_EQ(tk->CurrentToken()->Kind, ttIntVal);
    values.push_back(tk->CurrentToken()->IntegerValue);
    tk->DropToken();
  }
  EXPECT_EQ(values, (std::vector<int64_t>{7, 42, 42, 7}));
}

}  // namespace
