// Positions, message texts and message lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/lexer/messages.h"
#include "zym/lexer/script_pos.h"

using namespace zym;

namespace {

// Comparing as UTF-8 lets the test framework print both texts readably when they differ.
std::string U8(const UnicodeString& s) { return s.ToUtf8(); }

// Counts occurrences that do not overlap, by resuming behind each match: "\r\n" in "a\r\nb\r\n"
// gives 2. The text searched for must not be empty, or the position would never advance.
int CountOf(std::u16string_view text, std::u16string_view what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The list must come first, because the initializers of the three pointers call it. The list holds
// the files, so the pointers are used only while it lives.
struct Files {
  TSourceList list;
  TSourceFile* main = list.Add(UnicodeString(kMainModuleName), UnicodeString(u"code"));
  TSourceFile* utils = list.Add(UnicodeString(u"Utils"), UnicodeString(u""), skUnit);
  TSourceFile* lib = list.Add(UnicodeString(u"lib"), UnicodeString(u""), skIncludeFile);
};

// A line or column of 0 counts as not set and is left out, and the file name appears only outside
// the main script. For {lib, 0, 4} the line is dropped and the other two remain, giving " [column:
// 4, file: lib]". The leading space lets the text be appended directly to a message.
TEST(ScriptPos, LocationTextShowsTheSetParts) {
  Files f;
  struct Case {
    TScriptPos pos;
    std::string text;
  } cases[] = {
      {{f.main, 12, 5}, " [line: 12, column: 5]"},
      {{f.utils, 3, 1}, " [line: 3, column: 1, file: Utils]"},
      {{f.main, 0, 0}, ""},
      {{f.main, 7, 0}, " [line: 7]"},
      {{f.main, 0, 9}, " [column: 9]"},
      {{f.lib, 0, 0}, " [file: lib]"},
      {{f.lib, 0, 4}, " [column: 4, file: lib]"},
      {{nullptr, 4, 3}, ""},  // no source file: nothing, whatever line and column say
      {NullPos, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(c.pos.LocationText()), c.text);
}

TEST(ScriptPos, Predicates) {
  Files f;
  // This file is created outside a list, because a list ignores case when it looks up names. The
  // main-script test does not, so this spelling must not pass.
  auto lookalike = MakeRef<TSourceFile>(UnicodeString(u"*mainmodule*"), UnicodeString());
  // A position without a file counts as being in the main script, although it is not set.
  EXPECT_TRUE(NullPos.InMainScript());
  EXPECT_TRUE(TScriptPos(f.main, 1, 1).InMainScript());
  EXPECT_FALSE(TScriptPos(f.utils, 1, 1).InMainScript());
  EXPECT_FALSE(TScriptPos(lookalike.get(), 1, 1).InMainScript());  // the name is compared exactly

  // A position is set when it has a file and at least one of line and column is not 0; a file
  // alone or numbers alone are not enough.
  EXPECT_FALSE(NullPos.IsSet());
  EXPECT_FALSE(TScriptPos(nullptr, 3, 4).IsSet());
  EXPECT_FALSE(TScriptPos(f.main, 0, 0).IsSet());
  EXPECT_TRUE(TScriptPos(f.main, 0, 2).IsSet());
  EXPECT_TRUE(TScriptPos(f.main, 2, 0).IsSet());

  // Two positions are the same when file, line and column all agree; each of the following cases
  // changes exactly one of them.
  EXPECT_TRUE(TScriptPos(f.main, 2, 3).SameAs(TScriptPos(f.main, 2, 3)));
  EXPECT_FALSE(TScriptPos(f.main, 2, 3).SameAs(TScriptPos(f.utils, 2, 3)));
  EXPECT_FALSE(TScriptPos(f.main, 2, 3).SameAs(TScriptPos(f.main, 2, 4)));
  EXPECT_FALSE(TScriptPos(f.main, 2, 3).SameAs(TScriptPos(f.main, 1, 3)));
}

TEST(SourceList, RegisteringAListedNameAnswersTheExistingFile) {
  TSourceList list;
  TSourceFile* a = list.Add(UnicodeString(u"Unit1"), UnicodeString(u"first"), skUnit);
  // The name differs only in case, so nothing is added: the first file comes back and the text
  // passed here is ignored. A caller cannot replace a source by registering it again.
  TSourceFile* b = list.Add(UnicodeString(u"UNIT1"), UnicodeString(u"second"), skIncludeFile);
  EXPECT_EQ(a, b);
  EXPECT_EQ(U8(b->Code), "first");
  EXPECT_EQ(list.Count(), 1);
  // An ordinary unit does not become the main script, even as the first entry; only the file with
  // the main module's name does.
  EXPECT_EQ(list.MainScript(), nullptr);
  TSourceFile* m = list.Add(UnicodeString(kMainModuleName), UnicodeString(u"main"));
  EXPECT_EQ(list.MainScript(), m);
  EXPECT_EQ(list.Find(u"unit1"), a);
  EXPECT_EQ(list.Find(u"other"), nullptr);
  // Clearing must also forget the main script, which would otherwise point to a file no longer
  // listed. The file pointers taken above are not used after this.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.MainScript(), nullptr);
}

// The prefix follows the kind of message, and an error without a stated kind is a syntax error.
// The order of the calls matters, because the checks further down address the messages by index.
TEST(Messages, DescribeFormats) {
  Files f;
  TzymCompileMessageList msgs;
  const TScriptPos at(f.main, 4, 3);
  EXPECT_EQ(U8(msgs.AddHint(at, UnicodeString(u"h"))->Describe()), "Hint: h [line: 4, column: 3]");
  EXPECT_EQ(U8(msgs.AddWarning(at, UnicodeString(u"w"))->Describe()), "Warning: w [line: 4, column: 3]");
  EXPECT_EQ(U8(msgs.AddError(at, UnicodeString(u"Unknown name \"x\""))->Describe()),
            "Syntax Error: Unknown name \"x\" [line: 4, column: 3]");
  EXPECT_EQ(U8(msgs.AddError(at, UnicodeString(u"c"), ekCompilerError)->Describe()),
            "Compile Error: c [line: 4, column: 3]");
  EXPECT_EQ(U8(msgs.AddError(TScriptPos(f.utils, 3, 1), UnicodeString(u"u"))->Describe()),
            "Syntax Error: u [line: 3, column: 1, file: Utils]");
  EXPECT_EQ(U8(msgs.AddError(NullPos, UnicodeString(u"boom"))->Describe()), "Syntax Error: boom");
  // A line and column without a source file give no location, so the text equals that of NullPos.
  EXPECT_EQ(U8(msgs.AddError(TScriptPos(nullptr, 9, 9), UnicodeString(u"boom"))->Describe()),
            "Syntax Error: boom");

  // The classes as created, and a plain TErrorMessage shows no prefix.
  EXPECT_TRUE(IsExactly<THintMessage>(*msgs.Msgs(0)));
  // The error kind selects the class of the message object: index 2 was added with the default
  // kind, index 3 as a compiler error.
  EXPECT_TRUE(IsExactly<TSyntaxErrorMessage>(*msgs.Msgs(2)));
  EXPECT_TRUE(IsExactly<TCompilerErrorMessage>(*msgs.Msgs(3)));
  EXPECT_TRUE(msgs.Msgs(3)->Class().InheritsFrom(TErrorMessage::StaticClass()));
  EXPECT_EQ(msgs.Msgs(0)->Owner(), &msgs);
  // The message is given the list as its owner but is not added to it.
  auto plain = MakeRef<TErrorMessage>(&msgs, UnicodeString(u"plain"), at);
  EXPECT_EQ(U8(plain->Describe()), "plain [line: 4, column: 3]");
}

TEST(Messages, FmtVariantsFormatTheirArguments) {
  Files f;
  TzymCompileMessageList msgs;
  const TScriptPos at(f.main, 1, 2);
  EXPECT_EQ(U8(msgs.AddHintFmt(at, u"%s is %d", {u"x", 5})->Text()), "x is 5");
  EXPECT_EQ(U8(msgs.AddWarningFmt(at, u"%s!", {u"careful"})->Text()), "careful!");
  // Covers the overload taking a span, for arguments collected beforehand; the other calls pass a
  // braced list. The doubled percent sign comes out as one, so "y" and 7 give "y=7%".
  const FormatArg args[] = {FormatArg(u"y"), FormatArg(7)};
  EXPECT_EQ(U8(msgs.AddErrorFmt(at, u"%s=%d%%", std::span<const FormatArg>(args))->Describe()),
            "Syntax Error: y=7% [line: 1, column: 2]");
  EXPECT_EQ(U8(msgs.AddErrorFmt(at, u"%s", {u"k"}, ekCompilerError)->Describe()),
            "Compile Error: k [line: 1, column: 2]");
}

// Runs every list level against every hint level. A hint is kept when the list's level is at least
// its own, so the lists end with 0, 2, 4 and 6 messages from hlDisabled to hlPedantic.
TEST(Messages, HintsAreKeptFromTheirLevelUpward) {
  const TzymHintsLevel levels[] = {hlDisabled, hlNormal, hlStrict, hlPedantic};
  const TzymHintsLevel hintLevels[] = {hlNormal, hlStrict, hlPedantic};
  for (TzymHintsLevel listLevel : levels) {
    TzymCompileMessageList msgs;
    msgs.SetHintsLevel(listLevel);
    int kept = 0;
    for (TzymHintsLevel hintLevel : hintLevels) {
      THintMessage* h = msgs.AddHint(NullPos, UnicodeString(u"h"), hintLevel);
      // The formatting variant has to apply the same filter as the plain one. A dropped hint is
      // answered with null, so callers must be ready for that before using the result.
      THintMessage* hf = msgs.AddHintFmt(NullPos, u"%s", {u"h"}, hintLevel);
      const bool keep = listLevel >= hintLevel;
      EXPECT_EQ(h != nullptr, keep) << int(listLevel) << " " << int(hintLevel);
      EXPECT_EQ(hf != nullptr, keep) << int(listLevel) << " " << int(hintLevel);
      // Two messages are counted because both variants add one when the hint is kept.
      kept += keep ? 2 : 0;
    }
    EXPECT_EQ(msgs.Count(), kept);
  }
  TzymCompileMessageList normal;  // hlNormal by default: a strict hint is dropped
  EXPECT_EQ(normal.AddHint(NullPos, UnicodeString(u"h"), hlStrict), nullptr);
  EXPECT_EQ(normal.Count(), 0);
}

// A suppressed warning gives null and leaves no trace in the list. The switch affects later calls
// only, so warnings are created again once it is reset.
TEST(Messages, DisabledWarningsAreNotCreated) {
  TzymCompileMessageList msgs;
  msgs.SetWarningsDisabled(true);
  EXPECT_EQ(msgs.AddWarning(NullPos, UnicodeString(u"w")), nullptr);
  EXPECT_EQ(msgs.AddWarningFmt(NullPos, u"%s", {u"w"}), nullptr);
  EXPECT_EQ(msgs.Count(), 0);
  msgs.SetWarningsDisabled(false);
  EXPECT_NE(msgs.AddWarning(NullPos, UnicodeString(u"w")), nullptr);
}

TEST(MessageList, ErrorsFoundOnlyWithErrorsAndClearResetsIt) {
  TzymCompileMessageList msgs;
  // Five hints and five warnings must not set the error flag. The single error then sets it and
  // brings the count to 11.
  for (int i = 0; i < 5; ++i) {
    msgs.AddHint(NullPos, UnicodeString(u"h"));
    msgs.AddWarning(NullPos, UnicodeString(u"w"));
  }
  EXPECT_FALSE(msgs.ErrorsFound());
  msgs.AddError(NullPos, UnicodeString(u"e"));
  EXPECT_TRUE(msgs.ErrorsFound());
  EXPECT_EQ(msgs.Count(), 11);
  msgs.Clear();
  EXPECT_FALSE(msgs.ErrorsFound());
  EXPECT_EQ(msgs.Count(), 0);
  EXPECT_EQ(U8(msgs.Describe()), "");
}

TEST(MessageList, DescribeListsMessagesInOrderOfAddition) {
  Files f;
  TzymCompileMessageList msgs;
  msgs.AddHint(TScriptPos(f.main, 9, 1), UnicodeString(u"late hint"));
  msgs.AddError(TScriptPos(f.main, 2, 1), UnicodeString(u"early error"));
  const UnicodeString text = msgs.Describe();
  EXPECT_EQ(U8(text), "Hint: late hint [line: 9, column: 1]\r\nSyntax Error: early error [line: 2, column: 1]\r\n");
  EXPECT_EQ(CountOf(text, u"\r\n"), 2);
  // Counting bare line feeds as well shows that both belong to a "\r\n" pair. The last message
  // ends with a line break too.
  EXPECT_EQ(CountOf(text, u"\n"), 2);
}

// The message is stored first and the exception only ends the compilation. A handler therefore has
// nothing to record again; doing so would list the error twice.
TEST(MessageList, AddErrorStopRecordsThenRaises) {
  Files f;
  TzymCompileMessageList msgs;
  try {
    msgs.AddErrorStop(TScriptPos(f.main, 3, 8), UnicodeString(u"\";\" expected."));
    FAIL() << "no exception";
  } catch (const ECompileError& e) {
    EXPECT_EQ(U8(e.Message()), "\";\" expected.");
    EXPECT_TRUE(e.Pos().SameAs(NullPos));
    EXPECT_TRUE(e.InheritsFrom(ECompileException::StaticClass()));
  }
  ASSERT_EQ(msgs.Count(), 1);
  EXPECT_TRUE(msgs.ErrorsFound());
  EXPECT_EQ(U8(msgs.Msgs(0)->Describe()), "Syntax Error: \";\" expected. [line: 3, column: 8]");

  // The formatting variant also records before it throws, and passes the error kind on, which
  // shows in the prefix below.
  EXPECT_THROW(msgs.AddErrorStopFmt(NullPos, u"Unknown %s", {u"x"}, ekCompilerError), ECompileError);
  ASSERT_EQ(msgs.Count(), 2);
  EXPECT_EQ(U8(msgs.Msgs(1)->Describe()), "Compile Error: Unknown x");
}

TEST(MessageList, CompileExceptionCarriesItsPosition) {
  Files f;
  // Wraps another exception together with a position. The message text is kept, but the class
  // becomes ECompileException, so the original class name is no longer visible.
  const ECompileException e = ECompileException::FromException(
      EDivByZero(UnicodeString(u"Division by zero")), TScriptPos(f.main, 5, 6));
  EXPECT_EQ(U8(e.Message()), "Division by zero");
  EXPECT_TRUE(e.Pos().SameAs(TScriptPos(f.main, 5, 6)));
  EXPECT_EQ(std::u16string_view(e.ClassName()), u"ECompileException");
}

TEST(RuntimeMessages, ShortFormHasNoPosition) {
  TzymRuntimeMessageList msgs;
  // The returned pointer belongs to the list and is used here to look at the entry just added.
  TRuntimeErrorMessage* m = msgs.AppendRuntimeError(UnicodeString(u"Script stopped"));
  EXPECT_TRUE(msgs.ErrorsFound());
  EXPECT_TRUE(m->Pos().SameAs(NullPos));
  // A single message has no line break at its end; the list's own text adds one after it.
  EXPECT_EQ(U8(m->Describe()), "Runtime Error: Script stopped");
  EXPECT_EQ(U8(msgs.Describe()), "Runtime Error: Script stopped\r\n");
}

// The error text takes its routine name from the last entry's third field, here "TFoo.Inner". One
// line per entry follows, made of the second field and the location.
TEST(RuntimeMessages, CallStackText) {
  Files f;
  TzymRuntimeMessageList msgs;
  // The entries run from the outermost call to the innermost. The first has an empty second field,
  // so its line in the text begins with the space of the location.
  std::vector<TzymCallStackEntry> stack = {
      {TScriptPos(f.main, 20, 3), UnicodeString(), UnicodeString(u"Outer")},
      {TScriptPos(f.utils, 7, 5), UnicodeString(u"Outer"), UnicodeString(u"TFoo.Inner")},
  };
  // An object handed over with the error; the message must give back the same one through
  // KeepAlive.
  auto keep = MakeRef<TSourceFile>();
  TRuntimeErrorMessage* m =
      msgs.AppendRuntimeError(TScriptPos(f.utils, 11, 9), UnicodeString(u"Division by zero"), stack, keep);
  EXPECT_EQ(U8(m->Describe()),
            "Runtime Error: Division by zero in TFoo.Inner [line: 11, column: 9, file: Utils]\r\n"
            " [line: 20, column: 3]\r\n"
            "Outer [line: 7, column: 5, file: Utils]");
  EXPECT_EQ(m->KeepAlive().get(), keep.get());

  // Without a set position only the call stack follows the routine name.
  TRuntimeErrorMessage* n = msgs.AppendRuntimeError(TScriptPos(f.main, 0, 0), UnicodeString(u"Oops"),
                                                    {{TScriptPos(f.main, 2, 1), UnicodeString(), UnicodeString(u"F")}});
  // The unset position leaves nothing between the routine name and the line break.
  EXPECT_EQ(U8(n->Describe()), "Runtime Error: Oops in F\r\n [line: 2, column: 1]");
}

TEST(RuntimeMessages, MessageOutlivesItsSourceFile) {
  // Declared outside the block, so that this reference is the one that keeps the message alive
  // when its list is destroyed.
  Ref<TzymMessage> kept;
  {
    TzymCompileMessageList msgs;
    TSourceList files;
    TSourceFile* unit = files.Add(UnicodeString(u"Gone"), UnicodeString(u"x"), skUnit);
    // Making a Ref from the raw pointer adds a reference beside the list's own. The position
    // inside the message must in turn keep the source file alive, or Describe would read a
    // destroyed name.
    kept = Ref<TzymMessage>(msgs.AddError(TScriptPos(unit, 1, 2), UnicodeString(u"late")));
  }  // the source list and the list are gone; the message still reads its file
  EXPECT_EQ(U8(kept->Describe()), "Syntax Error: late [line: 1, column: 2, file: Gone]");
}

TEST(OptimizationMessages, ForwardToTheCompileList) {
  TzymCompileMessageList compile;
  TzymOptimizationMessageList opt(&compile);
  // One call puts the same message object into both lists, not a copy, and marks the compile list
  // as having errors. A runtime error found while optimizing thus counts against the compilation.
  TRuntimeErrorMessage* m = opt.AppendRuntimeError(UnicodeString(u"Division by zero"));
  EXPECT_EQ(opt.Count(), 1);
  ASSERT_EQ(compile.Count(), 1);
  EXPECT_EQ(compile.Msgs(0), m);
  EXPECT_TRUE(compile.ErrorsFound());
  EXPECT_EQ(U8(compile.Describe()), "Runtime Error: Division by zero\r\n");

  // A plain append forwards too; the compile list keeps ErrorsFound once set.
  TzymCompileMessageList compile2;
  TzymOptimizationMessageList opt2(&compile2);
  opt2.Append(MakeRef<THintMessage>(&opt2, UnicodeString(u"h"), NullPos));
  EXPECT_EQ(compile2.Count(), 1);
  // Forwarding a hint must not by itself mark the target as having errors.
  EXPECT_FALSE(compile2.ErrorsFound());
  opt2.SetErrorsFound(true);
  // Once the flag is set on the forwarding list, compile2 reports errors after this append
  // although it holds nothing but hints. Code reading the flag cannot conclude that an error
  // message is present.
  opt2.Append(MakeRef<THintMessage>(&opt2, UnicodeString(u"h2"), NullPos));
  EXPECT_TRUE(compile2.ErrorsFound());
}

// Records what a fix does to its target. The index starts at 10 and grows with each request, so
// the recorded lines show whether a position was asked for anew per line.
struct RecordingTarget : TzymAutoFixTarget {
  int32_t next = 10;
  std::vector<std::pair<int32_t, std::string>> lines;
  int changed = 0;
  int32_t InsertionIndex() override { return next++; }
  void InsertLine(int32_t index, const UnicodeString& line) override { lines.push_back({index, line.ToUtf8()}); }
  void Changed() override { ++changed; }
};

// The first "()" is replaced by a space and a semicolon is appended. In the second case that space
// joins the one already there, hence two before the colon, while the "()" of the result type
// stays. A list with parameters contains no "()" and is left as it is.
TEST(AutoFix, MissingImplementationText) {
  EXPECT_EQ(U8(MissingImplementationText(u"procedure Foo()")), "\r\nprocedure Foo ;\r\nbegin\r\n\t|\r\nend\r\n");
  EXPECT_EQ(U8(MissingImplementationText(u"function TA.F() : TProc()")),
            "\r\nfunction TA.F  : TProc();\r\nbegin\r\n\t|\r\nend\r\n");
  EXPECT_EQ(U8(MissingImplementationText(u"procedure P(a : Integer)")),
            "\r\nprocedure P(a : Integer);\r\nbegin\r\n\t|\r\nend\r\n");
}

TEST(AutoFix, AddImplementationAppliesLineByLine) {
  TzymCompileMessageList msgs;
  TScriptMessage* hint = msgs.AddHint(NullPos, UnicodeString(u"not implemented"));
  TzymAFAAddImplementation* fix = AddImplementationFix(hint, u"procedure Foo()");
  ASSERT_NE(fix, nullptr);
  // The message and its action refer to each other: the message answers the action as its fix, and
  // the action answers the message it belongs to.
  EXPECT_EQ(hint->AutoFix(), fix);
  EXPECT_EQ(fix->Msg(), hint);
  EXPECT_EQ(U8(fix->Caption()), "Add implementation");

  RecordingTarget target;
  fix->Apply(target);
  // The text is split at its line breaks. The break at the start yields the empty line at 10, and
  // the one at the end yields no further line, which makes five lines from 10 to 14.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {10, ""}, {11, "procedure Foo ;"}, {12, "begin"}, {13, "\t|"}, {14, "end"}};
  EXPECT_EQ(target.lines, expected);
  // The target is notified once for the whole text, not after each line.
  EXPECT_EQ(target.changed, 1);

  // A filtered message gets no action.
  msgs.SetHintsLevel(hlDisabled);
  // With hints disabled AddHint returns null, and that null is passed straight on.
  // AddImplementationFix must accept it, so callers need not check whether the hint was kept.
  EXPECT_EQ(AddImplementationFix(msgs.AddHint(NullPos, UnicodeString(u"x")), u"procedure X()"), nullptr);
}

// A new action is put in front of the existing one, so the message answers the newest and Next
// leads to the older.
TEST(AutoFix, ChainHeadIsTheNewestAndDetachCutsTheChain) {
  TzymCompileMessageList msgs;
  TScriptMessage* w = msgs.AddWarning(NullPos, UnicodeString(u"w"));
  TzymAFAAddImplementation* first = AddImplementationFix(w, u"procedure A()");
  TzymAFAAddImplementation* second = AddImplementationFix(w, u"procedure B()");
  EXPECT_EQ(w->AutoFix(), second);
  EXPECT_EQ(second->Next(), first);

  // Detaching moves ownership from the message to the caller. The result must be kept while second
  // is still in use, since destroying it would leave that pointer dangling.
  std::unique_ptr<TzymAutoFixAction> owned = second->Detach();
  EXPECT_EQ(owned.get(), second);
  // The message is left without any action, because the head was detached and the older one hangs
  // from it.
  EXPECT_EQ(w->AutoFix(), nullptr);
  // The link back to the message is cut too, so a detached action no longer depends on the
  // message's lifetime.
  EXPECT_EQ(second->Msg(), nullptr);
  EXPECT_EQ(second->Next(), first);  // the rest of the chain goes with it
  EXPECT_EQ(second->Detach(), nullptr);  // already detached
}

}  // namespace
