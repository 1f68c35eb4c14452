// The language service as an editor host uses it, through the public
// header only: documents with a unit read through the host's reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <map>

#include <zym/zym.h>

namespace zym {
namespace {

const UnicodeString kMain = u"main.pas";
const UnicodeString kShapes = u"lib/Shapes.pas";

// Line 1 is the first line of each text.
const char16_t kShapesText[] =
    u"unit Shapes;\n"                                       // 1
    u"interface\n"                                          // 2
    u"function Area(w, h: Integer): Integer; overload;\n"   // 3
    u"function Area(side: Integer): Integer; overload;\n"   // 4
    u"implementation\n"                                     // 5
    u"function Area(w, h: Integer): Integer;\n"             // 6
    u"begin\n"                                              // 7
    u"  Result := w * h;\n"                                 // 8
    u"end;\n"                                               // 9
    u"function Area(side: Integer): Integer;\n"             // 10
    u"begin\n"                                              // 11
    u"  Result := side * side;\n"                           // 12
    u"end;\n"                                               // 13
    u"end.\n";

const char16_t kMainText[] =
    u"uses Shapes;\n"                                       // 1
    u"type TBox = record Width: Integer; Height: Integer; end;\n"  // 2
    u"var box: TBox;\n"                                     // 3
    u"var spare: String;\n"                                 // 4
    u"function Twice(n: Integer): Integer;\n"               // 5
    u"begin\n"                                              // 6
    u"  Result := n * 2;\n"                                 // 7
    u"end;\n"                                               // 8
    u"box.Width := Twice(Area(3, 4));\n"                    // 9
    u"PrintLn(box.Width);\n";                               // 10

class CodeInsight : public ::testing::Test {
 protected:
  void SetUp() override {
    insight.SetReader([this](const TInsightRequest& r) -> std::optional<TInsightSource> {
      asked.push_back(r.Name);
      auto it = units.find(r.Name);
      if (it == units.end()) return std::nullopt;
      return TInsightSource{it->second.first, it->second.second};
    });
    units[u"Shapes"] = {kShapes, kShapesText};
  }
  void Open(const UnicodeString& text) { ASSERT_TRUE(insight.Update(kMain, text)); }
  static std::vector<UnicodeString> Names(const std::vector<TInsightCompletion>& items) {
    std::vector<UnicodeString> out;
    for (const auto& i : items) out.push_back(i.Name);
    return out;
  }
  static bool Has(const std::vector<UnicodeString>& names, const UnicodeString& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  }

  TzymCodeInsight insight;
  std::map<UnicodeString, std::pair<UnicodeString, UnicodeString>> units;
  std::vector<UnicodeString> asked;
};

TEST_F(CodeInsight, DiagnosticsCarryTheirDocumentRangeAndSeverity) {
  Open(kMainText);
  std::vector<TInsightDiagnostic> d = insight.Diagnostics(kMain);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].Severity, isHint);
  EXPECT_EQ(d[0].Text, u"Variable \"spare\" declared but not used");
  EXPECT_EQ(d[0].Range, (TInsightRange{{4, 5}, {4, 10}}));
  EXPECT_EQ(asked, std::vector<UnicodeString>{u"Shapes"});

  // An error inside the unit names the unit's document.
  units[u"Shapes"].second =
      u"unit Shapes;\ninterface\nfunction Area(w, h: Integer): Integer;\nimplementation\n"
      u"function Area(w, h: Integer): Integer;\nbegin\n  Result := oops;\nend;\nend.\n";
  Open(u"uses Shapes;\nPrintLn(Area(1, 2));\n");
  d = insight.Diagnostics(kMain);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].Document, kShapes);
  EXPECT_EQ(d[0].Severity, isError);
  EXPECT_EQ(d[0].Text, u"Unknown name \"oops\"");
  EXPECT_EQ(d[0].Range, (TInsightRange{{7, 13}, {7, 17}}));
  // ... and says where the script names the unit.
  EXPECT_EQ(d[0].Source, u"Shapes");
  ASSERT_TRUE(d[0].Reached);
  EXPECT_EQ(*d[0].Reached, (TInsightRange{{1, 6}, {1, 12}}));

  // A unit the reader does not give, found by the engine's own search (the
  // script paths), has no document; the script still shows where it leads.
  // One folder per process: other builds may run this test at the same time.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zym-insight-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    std::ofstream file(folder / "Faulty.pas");
    file << "unit Faulty;\ninterface\nconst A = 1;\nconst B = A div 0;\nimplementation\nend.\n";
  }
  insight.Engine().Config().SetScriptPaths({UnicodeString::FromUtf8(folder.string())});
  units[u"Shapes"] = {kShapes, kShapesText};
  Open(u"uses\n  Shapes, Faulty;\nPrintLn(A);\n");
  d = insight.Diagnostics(kMain);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(asked.back(), u"Faulty");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0].Document.IsEmpty());
  EXPECT_EQ(d[0].Source, u"Faulty");
  EXPECT_EQ(d[0].Range.Start.Line, 4);
  ASSERT_TRUE(d[0].Reached);
  EXPECT_EQ(*d[0].Reached, (TInsightRange{{2, 11}, {2, 17}}));
}

TEST_F(CodeInsight, AnIncludeFileIsADocumentOfItsOwn) {
  const UnicodeString part = u"var counter: Integer;\nprocedure Bump;\nbegin\n  counter := counter + 1;\nend;\n";
  units[u"part.inc"] = {u"inc/part.inc", part};
  const UnicodeString main = u"{$I 'part.inc'}\nBump;\nPrintLn(counter);\n";
  Open(main);
  ASSERT_EQ(asked.back(), u"part.inc");
  EXPECT_TRUE(insight.Diagnostics(kMain).empty());
  std::optional<TInsightLocation> to = insight.Definition(kMain, {3, 10});
  ASSERT_TRUE(to);
  EXPECT_EQ(to->Document, u"inc/part.inc");
  EXPECT_EQ(to->Range, (TInsightRange{{1, 5}, {1, 12}}));
  EXPECT_EQ(insight.References(kMain, {3, 10}, true).size(), 4u);
  EXPECT_EQ(insight.SourcesOf(kMain), std::vector<UnicodeString>{u"inc/part.inc"});

  units[u"part.inc"].second = u"var counter: Integer;\nprocedure Bump;\nbegin\n  counter := counter + oops;\nend;\n";
  Open(main);
  std::vector<TInsightDiagnostic> d = insight.Diagnostics(kMain);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].Document, u"inc/part.inc");
  EXPECT_EQ(d[0].Range, (TInsightRange{{4, 24}, {4, 28}}));
}

TEST_F(CodeInsight, AUnitEditedAloneIsCheckedAgainstItsDocumentsName) {
  struct TCase {
    const char16_t* document;
    size_t warnings;
  } cases[] = {{u"lib/Shapes.pas", 0}, {u"C:\\lib\\shapes.PAS", 0}, {u"Shapes", 0}, {u"lib/Forms.pas", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.document).ToUtf8());
    ASSERT_TRUE(insight.Update(c.document, kShapesText));
    std::vector<TInsightDiagnostic> d = insight.Diagnostics(c.document);
    ASSERT_EQ(d.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(d[0].Text, u"Unit name does not match file name");
    }
  }
}

TEST_F(CodeInsight, DefinitionReferencesAndHoverReachIntoUnits) {
  // A host's options without the dictionary and the map do not take them away.
  insight.Engine().Config().SetCompilerOptions(TCompilerOptions());
  Open(kMainText);
  // The call of Area on line 9 goes to the unit's two-parameter overload.
  std::optional<TInsightLocation> to = insight.Definition(kMain, {9, 21});
  ASSERT_TRUE(to);
  EXPECT_EQ(to->Document, kShapes);
  EXPECT_EQ(to->Range.Start.Line, 6);
  EXPECT_EQ(to->Range, (TInsightRange{{6, 10}, {6, 14}}));
  // A parameter's use goes to the parameter.
  to = insight.Definition(kMain, {7, 13});
  ASSERT_TRUE(to);
  EXPECT_EQ(to->Document, kMain);
  EXPECT_EQ(to->Range, (TInsightRange{{5, 16}, {5, 17}}));
  // Between names there is nothing.
  EXPECT_FALSE(insight.Definition(kMain, {9, 11}));
  EXPECT_FALSE(insight.Definition(u"other.pas", {1, 1}));

  std::vector<TInsightLocation> refs = insight.References(kMain, {3, 5}, true);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].Range.Start, (TInsightPos{3, 5}));
  EXPECT_EQ(refs[1].Range.Start, (TInsightPos{9, 1}));
  EXPECT_EQ(refs[2].Range.Start, (TInsightPos{10, 9}));
  EXPECT_EQ(insight.References(kMain, {3, 5}, false).size(), 2u);
  // The unit's routine: its declarations in the unit and the call.
  refs = insight.References(kMain, {9, 21}, true);
  ASSERT_GE(refs.size(), 3u);
  EXPECT_EQ(std::count_if(refs.begin(), refs.end(), [](const TInsightLocation& l) { return l.Document == kShapes; }),
            std::ptrdiff_t(refs.size() - 1));

  std::optional<TInsightHover> hover = insight.Hover(kMain, {3, 6});
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->Declaration, u"box: TBox");
  EXPECT_EQ(hover->Type, u"TBox");
  EXPECT_EQ(hover->Range, (TInsightRange{{3, 5}, {3, 8}}));
  hover = insight.Hover(kMain, {9, 15});
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->Declaration, u"function Twice(n: Integer): Integer");
  EXPECT_EQ(hover->Type, u"Integer");
}

TEST_F(CodeInsight, PastAnErrorTheLastCompileWithoutErrorsAnswers) {
  Open(u"var box: Integer;\nbox := 1;\nPrintLn(box);\n");
  // Two lines typed after the first: an unknown name there stops the
  // compile, which then knows nothing of the lines below.
  Open(u"var box: Integer;\nPrintLn(nothing);\nvar extra := 2;\nbox := 1;\nPrintLn(box);\n");
  ASSERT_EQ(insight.Diagnostics(kMain).size(), 1u);
  std::optional<TInsightHover> hover = insight.Hover(kMain, {5, 9});
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->Declaration, u"box: Integer");
  EXPECT_EQ(hover->Range, (TInsightRange{{5, 9}, {5, 12}}));
  std::optional<TInsightLocation> to = insight.Definition(kMain, {5, 9});
  ASSERT_TRUE(to);
  EXPECT_EQ(to->Range.Start, (TInsightPos{1, 5}));
  std::vector<TInsightLocation> refs = insight.References(kMain, {4, 1}, true);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].Range.Start, (TInsightPos{1, 5}));
  EXPECT_EQ(refs[1].Range.Start, (TInsightPos{4, 1}));
  EXPECT_EQ(refs[2].Range.Start, (TInsightPos{5, 9}));
  // The changed lines themselves have no earlier answers.
  EXPECT_FALSE(insight.Hover(kMain, {3, 6}));
  EXPECT_FALSE(insight.Definition(kMain, {2, 10}));

  // Once it compiles again, its own answers count; the earlier ones are gone.
  Open(u"var box := 1;\nvar extra := 2;\nPrintLn(extra + box);\n");
  EXPECT_TRUE(insight.Diagnostics(kMain).empty());
  EXPECT_FALSE(insight.Hover(kMain, {4, 1}));
  ASSERT_TRUE(insight.Hover(kMain, {3, 9}));
  EXPECT_EQ(insight.Hover(kMain, {3, 9})->Declaration, u"extra: Integer");
}

TEST_F(CodeInsight, OutlineListsTheDocumentsRoutinesAndTypes) {
  Open(u"type TBox = record W: Integer; end;\n"
       u"procedure Outer;\n"
       u"begin\n"
       u"end;\n"
       u"function Two: Integer;\n"
       u"begin\n"
       u"  Result := 2;\n"
       u"end;\n"
       u"Outer;\n");
  std::vector<TInsightOutlineItem> items = insight.Outline(kMain);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Name, u"TBox");
  EXPECT_EQ(items[0].Kind, ikRecord);
  EXPECT_EQ(items[0].NameRange, (TInsightRange{{1, 6}, {1, 10}}));
  EXPECT_EQ(items[1].Name, u"Outer");
  EXPECT_EQ(items[1].Kind, ikFunction);
  EXPECT_EQ(items[1].Range.Start, (TInsightPos{2, 1}));
  EXPECT_EQ(items[1].Range.End.Line, 4);
  EXPECT_EQ(items[1].NameRange, (TInsightRange{{2, 11}, {2, 16}}));
  EXPECT_EQ(items[2].Name, u"Two");
  EXPECT_EQ(items[2].Range.Start.Line, 5);
  EXPECT_EQ(items[2].Range.End.Line, 8);
  // The body is no entry of its own.
  EXPECT_TRUE(items[2].Children.empty());
}

TEST_F(CodeInsight, OutlineShowsAClassWithItsMembersAndItsMethodsByTheirFullNames) {
  Open(u"type TShape = class\n"
       u"  Name: String;\n"
       u"  function Scaled(f: Float): Float;\n"
       u"  property Title: String read Name;\n"
       u"end;\n"
       u"function TShape.Scaled(f: Float): Float;\n"
       u"begin\n"
       u"  Result := f;\n"
       u"end;\n");
  std::vector<TInsightOutlineItem> items = insight.Outline(kMain);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Name, u"TShape");
  EXPECT_EQ(items[0].Kind, ikClass);
  struct TMember {
    const char16_t* name;
    TInsightKind kind;
    int32_t line;
  } members[] = {{u"Name", ikField, 2}, {u"Scaled", ikMethod, 3}, {u"Title", ikProperty, 4}};
  ASSERT_EQ(items[0].Children.size(), std::size(members));
  for (size_t i = 0; i < std::size(members); ++i) {
    EXPECT_EQ(items[0].Children[i].Name, members[i].name);
    EXPECT_EQ(items[0].Children[i].Kind, members[i].kind);
    EXPECT_EQ(items[0].Children[i].NameRange.Start.Line, members[i].line);
  }
  EXPECT_EQ(items[1].Name, u"TShape.Scaled");
  EXPECT_EQ(items[1].Kind, ikMethod);
  EXPECT_EQ(items[1].NameRange, (TInsightRange{{6, 17}, {6, 23}}));
  EXPECT_EQ(items[1].Range.End.Line, 9);
}

TEST_F(CodeInsight, CompletionOffersScopeNamesAndMembersEvenPastAnError) {
  Open(kMainText);
  // Inside Twice after "n": the parameter; at the top level it is gone.
  std::vector<UnicodeString> names = Names(insight.Completion(kMain, {7, 14}));
  EXPECT_TRUE(Has(names, u"n"));
  names = Names(insight.Completion(kMain, {10, 1}));
  EXPECT_TRUE(Has(names, u"box"));
  EXPECT_TRUE(Has(names, u"Twice"));
  EXPECT_TRUE(Has(names, u"Area"));  // from the unit
  EXPECT_FALSE(Has(names, u"n"));
  // After "box.W": the field that starts so, not the other one.
  names = Names(insight.Completion(kMain, {9, 6}));
  EXPECT_EQ(names, std::vector<UnicodeString>{u"Width"});

  // After a unit's name: its own names, not the units it uses.
  Open(u"uses Shapes;\nvar a := Shapes.Ar\n");
  EXPECT_EQ(Names(insight.Completion(kMain, {2, 19})), std::vector<UnicodeString>{u"Area"});
  Open(u"uses Shapes;\nvar a := Shapes.\n");
  EXPECT_EQ(Names(insight.Completion(kMain, {2, 17})), std::vector<UnicodeString>{u"Area"});

  // A dot just typed breaks the compile there; the members still come.
  Open(u"type TBox = record Width: Integer; Height: Integer; end;\nvar box: TBox;\nbox.\n");
  EXPECT_FALSE(insight.Diagnostics(kMain).empty());
  names = Names(insight.Completion(kMain, {3, 5}));
  EXPECT_TRUE(Has(names, u"Width"));
  EXPECT_TRUE(Has(names, u"Height"));
  EXPECT_FALSE(Has(names, u"box"));
}

TEST_F(CodeInsight, SignatureHelpListsOverloadsAndTheArgumentAtTheCursor) {
  // The cursor positions below point into the text on line 2 (a column
  // is the character the cursor stands before).
  Open(u"uses Shapes;\n"
       u"var s := IntToStr(Area(StrToInt('a,('), 4));\n");
  struct TCase {
    int32_t column;
    const char16_t* routine;  // the active signature starts so; none: no help
    int32_t parameter;
  } cases[] = {
      {19, u"function IntToStr(", 0},         // before "Area"
      {24, u"function Area(w: Integer", 0},   // after "Area(": the overload the call resolved to
      {34, u"function StrToInt(", 0},         // inside the string, which is open at the cursor
      {41, u"function Area(w: Integer", 1},   // after the string with its comma and bracket
      {44, nullptr, 0},                       // after the whole call
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.column);
    std::optional<TInsightSignatureHelp> help = insight.SignatureHelp(kMain, {2, c.column});
    if (!c.routine) {
      EXPECT_FALSE(help);
      continue;
    }
    ASSERT_TRUE(help);
    ASSERT_LT(size_t(help->ActiveSignature), help->Signatures.size());
    const UnicodeString& label = help->Signatures[size_t(help->ActiveSignature)].Label;
    EXPECT_EQ(label.view().substr(0, std::u16string_view(c.routine).size()), std::u16string_view(c.routine))
        << label.ToUtf8();
    EXPECT_EQ(help->ActiveParameter, c.parameter);
  }
  // Both overloads of Area, each with its parameters marked in the label.
  std::optional<TInsightSignatureHelp> help = insight.SignatureHelp(kMain, {2, 24});
  ASSERT_TRUE(help);
  ASSERT_EQ(help->Signatures.size(), 2u);
  for (const TInsightSignature& sig : help->Signatures)
    for (const TInsightParameter& p : sig.Parameters) {
      ASSERT_GT(p.End, p.Start);
      EXPECT_EQ(sig.Label.view().substr(size_t(p.Start), size_t(p.End - p.Start)), p.Label.view());
    }
  EXPECT_EQ(help->Signatures[0].Parameters.size() + help->Signatures[1].Parameters.size(), 3u);
}

TEST_F(CodeInsight, RenameEditsTheDocumentAndItsUnitsOrSaysWhyNot) {
  Open(kMainText);
  TInsightRename r = insight.Rename(kMain, {9, 20}, u"Surface");
  ASSERT_TRUE(r.Error.IsEmpty()) << r.Error.ToUtf8();
  std::map<UnicodeString, int> perDocument;
  for (const TInsightEdit& e : r.Edits) {
    ++perDocument[e.Document];
    EXPECT_EQ(e.NewText, u"Surface");
    EXPECT_EQ(e.Range.End.Column - e.Range.Start.Column, 4);
  }
  EXPECT_EQ(perDocument[kMain], 1);
  EXPECT_EQ(perDocument[kShapes], 2);  // the interface declaration and the implementation
  // In document order within each document.
  for (size_t i = 1; i < r.Edits.size(); ++i) {
    if (r.Edits[i].Document == r.Edits[i - 1].Document) {
      EXPECT_LT(r.Edits[i - 1].Range.Start.Line, r.Edits[i].Range.Start.Line);
    }
  }

  // A global of the document: its three places. A name that only the
  // system declares and no one uses may be taken.
  r = insight.Rename(kMain, {3, 5}, u"crate");
  EXPECT_EQ(r.Edits.size(), 3u);
  r = insight.Rename(kMain, {3, 5}, u"Sqrt");
  EXPECT_TRUE(r.Error.IsEmpty()) << r.Error.ToUtf8();
  EXPECT_EQ(r.Edits.size(), 3u);

  struct TRefusal {
    TInsightPos at;
    const char16_t* newName;
    const char16_t* error;
  } refusals[] = {
      {{10, 3}, u"Show", u"\"PrintLn\" is not declared by a script and cannot be renamed"},
      {{3, 5}, u"begin", u"\"begin\" is not a valid identifier"},
      {{3, 5}, u"2box", u"\"2box\" is not a valid identifier"},
      {{3, 5}, u"", u"\"\" is not a valid identifier"},
      {{3, 5}, u"a b", u"\"a b\" is not a valid identifier"},
      {{9, 11}, u"x", u"No symbol to rename at this place"},
      {{1, 6}, u"Forms", u"The unit \"Shapes\" is named after its file and cannot be renamed here"},
      // A global the script declares, a routine of the unit, a parameter
      // of the same routine.
      {{3, 5}, u"spare", u"\"spare\" is already declared where \"box\" is used"},
      {{3, 5}, u"Area", u"\"Area\" is already declared where \"box\" is used"},
      {{7, 13}, u"Result", u"\"Result\" is already declared where \"n\" is used"},
      {{3, 5}, u"PrintLn", u"\"PrintLn\" is already declared where \"box\" is used"},  // called on line 10
  };
  for (const TRefusal& c : refusals) {
    SCOPED_TRACE(UnicodeString(c.newName).ToUtf8());
    r = insight.Rename(kMain, c.at, c.newName);
    EXPECT_TRUE(r.Edits.empty());
    EXPECT_EQ(r.Error, c.error);
  }

  // An unknown name stops the compile: the uses of box after it are not
  // known, so renaming the ones before would break the script.
  Open(u"var box := 1;\nbox := box + 1;\nPrintLn(nothing);\nPrintLn(box);\n");
  ASSERT_TRUE(insight.Definition(kMain, {2, 1}));
  r = insight.Rename(kMain, {2, 1}, u"crate");
  EXPECT_TRUE(r.Edits.empty());
  EXPECT_EQ(r.Error, u"The script has errors: a rename needs all of its places, fix them first");
}

// The unit open as a document of its own, beside the script that uses it:
// asked in the unit, the script's places count too.
TEST_F(CodeInsight, FromAUnitTheOpenScriptsUsingItAreReferencedAndRenamed) {
  ASSERT_TRUE(insight.Update(kShapes, kShapesText));
  Open(kMainText);
  // Area's two-parameter overload, at its implementation in the unit.
  std::vector<TInsightLocation> refs = insight.References(kShapes, {6, 11}, false);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].Document, kMain);
  EXPECT_EQ(refs[0].Range.Start, (TInsightPos{9, 20}));
  EXPECT_EQ(insight.References(kShapes, {6, 11}, true).size(), 3u);

  TInsightRename r = insight.Rename(kShapes, {6, 11}, u"Surface");
  ASSERT_TRUE(r.Error.IsEmpty()) << r.Error.ToUtf8();
  std::vector<std::pair<UnicodeString, int32_t>> places;
  for (const TInsightEdit& e : r.Edits) places.emplace_back(e.Document, e.Range.Start.Line);
  const std::vector<std::pair<UnicodeString, int32_t>> expected = {{kShapes, 3}, {kShapes, 6}, {kMain, 9}};
  EXPECT_EQ(places, expected);
  // The one-parameter overload is another symbol: the script does not call it.
  EXPECT_EQ(insight.References(kShapes, {10, 11}, true).size(), 2u);

  // A script that does not compile is not edited behind its back.
  Open(u"uses Shapes;\nPrintLn(Area(1, 2) + missing);\n");
  r = insight.Rename(kShapes, {6, 11}, u"Surface");
  EXPECT_TRUE(r.Edits.empty());
  EXPECT_EQ(r.Error, u"The script has errors: a rename needs all of its places, fix them first");
}

TEST_F(CodeInsight, ACancelledUpdateKeepsThePreviousAnswers) {
  Open(kMainText);
  ASSERT_EQ(insight.Diagnostics(kMain).size(), 1u);
  // A unit long enough that the compile polls the flag after the reader
  // (standing in for another thread) asked to stop.
  UnicodeString big = u"unit Big;\ninterface\nimplementation\nprocedure P;\nvar x: Integer;\nbegin\n";
  for (int i = 0; i < 3000; ++i) big = big + u"  x := x + 1;\n";
  big = big + u"end;\nend.\n";
  units[u"Big"] = {u"Big.pas", big};
  insight.SetReader([this](const TInsightRequest& r) -> std::optional<TInsightSource> {
    insight.Cancel();
    return TInsightSource{units[r.Name].first, units[r.Name].second};
  });
  EXPECT_FALSE(insight.Update(kMain, u"uses Big;\nPrintLn(nothing);\n"));
  // The answers are still those of the last finished compile.
  ASSERT_NE(insight.Text(kMain), nullptr);
  EXPECT_EQ(*insight.Text(kMain), UnicodeString(kMainText));
  ASSERT_EQ(insight.Diagnostics(kMain).size(), 1u);
  EXPECT_TRUE(insight.Hover(kMain, {3, 6}));

  // A cancel before an update starts does not stop it.
  insight.SetReader({});
  insight.Cancel();
  EXPECT_TRUE(insight.Update(kMain, u"PrintLn(1);\n"));
  EXPECT_TRUE(insight.Diagnostics(kMain).empty());
  insight.Close(kMain);
  EXPECT_FALSE(insight.IsOpen(kMain));
  EXPECT_TRUE(insight.Diagnostics(kMain).empty());
}

}  // namespace
}  // namespace zym

namespace zym {
namespace {

// The engine's own hook beneath Cancel: a flag the compiler polls.
TEST(CompileCancelFlag, ASetFlagStopsTheCompileWhereItReads) {
  std::u16string source = u"var x: Integer;\n";
  for (int i = 0; i < 3000; ++i) source += u"x := x + 1;\n";
  auto engine = MakeRef<TZymScript>();
  std::atomic<bool> cancel{true};
  engine->Config().SetCompileCancelFlag(&cancel);
  Ref<IzymProgram> program = engine->Compile(UnicodeString(source));
  ASSERT_EQ(program->Msgs().Count(), 1);
  EXPECT_EQ(program->Msgs().GetMsg(0)->Text(), u"Compilation cancelled");
  EXPECT_TRUE(program->Msgs().ErrorsFound());
  // A short script ends before the first poll; a cleared flag stops nothing.
  EXPECT_EQ(engine->Compile(u"PrintLn(1);")->Msgs().Count(), 0);
  cancel = false;
  EXPECT_EQ(engine->Compile(UnicodeString(source))->Msgs().Count(), 0);
  engine->Config().SetCompileCancelFlag(nullptr);
  cancel = true;
  EXPECT_EQ(engine->Compile(UnicodeString(source))->Msgs().Count(), 0);
}

}  // namespace
}  // namespace zym
