// The smart editor on the offscreen platform, over a small code-insight
// service of the test's own: the live compile waits for a pause in typing
// and for the end of a run and underlines its messages by severity; hover
// shows a message and a declaration; the completion popup opens after "."
// and on Ctrl+Space and puts the chosen name in; F12 and Ctrl+click jump
// to a definition, Alt+Left and Alt+Right go back and forward, and a
// unit's definition is named; the outline lists and jumps; Rename Symbol
// changes every occurrence as one undo step and refuses bad names.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/engine_insight.h"
#include "fake_dialogs.h"
#include "qt/code_assist.h"
#include "qt/editor.h"
#include "qt/main_window.h"
#include "qt/outline_pane.h"

using namespace lumarc;

namespace {

QString Q(const std::u16string& s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

// A service that reads a toy script: "var NAME" declares NAME, "procedure
// NAME" declares a routine (an outline entry), "unit.NAME" uses a name of
// another file, "oops" is an error, "careful" a warning and "unused" a
// hint. Members after "." are Alpha and Beta; a rename to Tally is refused;
// "Tally(" opens a call of two parameters.
class TToyInsight final : public ICodeInsight {
 public:
  QStringList Compiled;
  // Where "unit." names are declared.
  QString UnitFile;

  // While Hold is set a compile waits, until it is cancelled or released.
  std::atomic<bool> Hold{false};
  std::atomic<int> Started{0}, Cancelled{0};

  bool Compile(const std::u16string& text) override {
    cancel_ = false;
    ++Started;
    while (Hold && !cancel_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (cancel_) {
      ++Cancelled;
      return false;
    }
    Compiled << Q(text);
    lines_ = Q(text).split(u'\n');
    return true;
  }
  void Cancel() noexcept override { cancel_ = true; }
  std::vector<TInsightMessage> Messages() const override {
    std::vector<TInsightMessage> out;
    const struct {
      const char* Word;
      TInsightSeverity Severity;
    } kinds[] = {{"oops", TInsightSeverity::Error}, {"careful", TInsightSeverity::Warning},
                 {"unused", TInsightSeverity::Hint}};
    for (const auto& k : kinds)
      for (const TSourceRange& r : Words(QString::fromLatin1(k.Word)))
        out.push_back({k.Severity, r, u"Message about " + U(QString::fromLatin1(k.Word))});
    return out;
  }
  std::optional<TInsightLocation> Definition(int line, int column) const override {
    const QString name = NameAt(line, column);
    if (name.isEmpty()) return std::nullopt;
    if (const auto d = Declaration(name)) return TInsightLocation{{}, *d};
    if (line >= 1 && line <= lines_.size() && lines_[line - 1].contains(QStringLiteral("unit.") + name))
      return TInsightLocation{U(UnitFile), {12, 3, 12, 3 + int(name.size())}};
    return std::nullopt;
  }
  std::u16string Hover(int line, int column) const override {
    const QString name = NameAt(line, column);
    return Declaration(name) ? U(QStringLiteral("var %1: Integer").arg(name)) : std::u16string();
  }
  std::vector<TInsightCompletion> Completions(int line, int column) const override {
    const QString before = lines_.value(line - 1).left(column - 1);
    if (before.contains(QRegularExpression(QStringLiteral("\\.\\w*$"))))
      return {{u"Beta", TInsightKind::Field, {}}, {u"Alpha", TInsightKind::Field, {}}};
    std::vector<TInsightCompletion> out;
    for (const QString& name : Declared()) out.push_back({U(name), TInsightKind::Variable, {}});
    out.push_back({u"writeln", TInsightKind::Routine, {}});
    return out;
  }
  std::optional<TInsightSignature> Signature(int line, int column) const override {
    const QString before = lines_.value(line - 1).left(column - 1);
    const qsizetype open = before.lastIndexOf(QStringLiteral("Tally("));
    if (open < 0 || before.indexOf(u')', open) >= 0) return std::nullopt;
    const bool second = before.indexOf(u',', open) >= 0;
    return TInsightSignature{u"procedure Tally(a: Integer; b: Integer)", second ? 28 : 16, second ? 38 : 26, 2};
  }
  std::vector<TInsightOutlineItem> Outline() const override {
    std::vector<TInsightOutlineItem> out;
    for (int i = 0; i < lines_.size(); ++i) {
      const auto m = QRegularExpression(QStringLiteral("procedure (\\w+)")).match(lines_[i]);
      if (!m.hasMatch()) continue;
      TInsightOutlineItem item{U(m.captured(1)), TInsightKind::Routine, {i + 1, 1, i + 1, 1}, {}};
      item.Children.push_back({u"Local", TInsightKind::Variable, {i + 2, 3, i + 2, 3}, {}});
      out.push_back(std::move(item));
    }
    return out;
  }
  TInsightRename Rename(int line, int column, const std::u16string& newName) const override {
    const QString name = NameAt(line, column);
    if (!Declaration(name)) return {{}, U(QStringLiteral("\"%1\" is not declared by a script").arg(name))};
    if (newName == u"Tally") return {{}, u"Tally is taken"};
    return {Words(name), {}};
  }

 private:
  QString NameAt(int line, int column) const {
    const QString text = lines_.value(line - 1);
    int start = column - 1, end = column - 1;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_')) ++end;
    return start < end ? text.mid(start, end - start) : QString();
  }
  std::vector<TSourceRange> Words(const QString& word) const {
    std::vector<TSourceRange> out;
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(word));
    for (int i = 0; i < lines_.size(); ++i)
      for (auto it = re.globalMatch(lines_[i]); it.hasNext();) {
        const auto m = it.next();
        out.push_back({i + 1, int(m.capturedStart()) + 1, i + 1, int(m.capturedEnd()) + 1});
      }
    return out;
  }
  QStringList Declared() const {
    QStringList out;
    for (const QString& line : lines_)
      for (auto it = QRegularExpression(QStringLiteral("var (\\w+)")).globalMatch(line); it.hasNext();)
        out << it.next().captured(1);
    return out;
  }
  std::optional<TSourceRange> Declaration(const QString& name) const {
    for (int i = 0; i < lines_.size(); ++i) {
      const auto m = QRegularExpression(QStringLiteral("var (%1)\\b").arg(name)).match(lines_[i]);
      if (m.hasMatch()) return TSourceRange{i + 1, int(m.capturedStart(1)) + 1, i + 1, int(m.capturedEnd(1)) + 1};
    }
    return std::nullopt;
  }
  QStringList lines_;
  std::atomic<bool> cancel_{false};
};

constexpr char kScript[] =
    "var total: Integer;\n"       // 1
    "var count: Integer;\n"       // 2
    "procedure Tally;\n"          // 3
    "  var unused: Integer;\n"    // 4
    "begin\n"                     // 5
    "  total := total + count;\n" // 6
    "  oops;\n"                   // 7
    "  careful;\n"                // 8
    "  unit.Circle;\n"            // 9
    "end;\n";                     // 10

}  // namespace

class SmartEditorTest final : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeDialogs> dialogs_;
  std::unique_ptr<TMainWindow> w_;
  TToyInsight* insight_ = nullptr;

  TSourceEditor* E() const { return w_->Editor(); }
  // Puts the script in and waits for its live compile.
  void Load(const char* text) {
    E()->setText(QString::fromUtf8(text));
    const int before = w_->Assist().Compiles();
    QTRY_COMPARE(w_->Assist().Compiles(), before + 1);
  }
  std::pair<int, int> Caret() const { return E()->CaretLineColumn(); }
  QPoint PointOf(int line, int column) const {
    const long pos = E()->PositionOf(line, column);
    return {int(E()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
            int(E()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) + 4};
  }
  bool ListShown() const { return E()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE) != 0; }

 private slots:
  void init() {
    dialogs_ = std::make_unique<TFakeDialogs>();
    w_ = std::make_unique<TMainWindow>(*dialogs_);
    auto insight = std::make_unique<TToyInsight>();
    insight_ = insight.get();
    w_->Assist().SetInsight(std::move(insight));
    w_->show();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    E()->setFocus();
  }
  void cleanup() {
    w_.reset();
    dialogs_.reset();
  }

  void commandsInTheirMenusWithTheirKeys() {
    auto menuOf = [this](QAction* a) {
      for (QAction* m : w_->menuBar()->actions())
        if (m->menu() && m->menu()->actions().contains(a)) return m->text();
      return QString();
    };
    QAction* outline = w_->OutlineDock()->toggleViewAction();
    const struct {
      QAction* Action;
      const char* Caption;
      QKeySequence Key;
      const char* Menu;
    } cases[] = {
        {w_->ActComplete(), "&Complete", QKeySequence(Qt::CTRL | Qt::Key_Space), "&Edit"},
        {w_->ActParameterInfo(), "&Parameter Info", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space), "&Edit"},
        {w_->ActRename(), "Re&name Symbol...", QKeySequence(Qt::Key_F2), "&Edit"},
        {w_->ActGoToDefinition(), "Go to &Definition", QKeySequence(Qt::Key_F12), "&Search"},
        {w_->ActBack(), "&Back", QKeySequence(Qt::ALT | Qt::Key_Left), "&Search"},
        {w_->ActForward(), "&Forward", QKeySequence(Qt::ALT | Qt::Key_Right), "&Search"},
        {outline, "&Outline", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), "&View"},
    };
    for (const auto& c : cases) {
      QCOMPARE(c.Action->text(), QString::fromLatin1(c.Caption));
      QCOMPARE(c.Action->shortcut(), c.Key);
      QCOMPARE(menuOf(c.Action), QString::fromLatin1(c.Menu));
    }
    // Nothing to go back or forward to yet; the outline starts hidden, so
    // the window keeps its layout.
    QVERIFY(!w_->ActBack()->isEnabled());
    QVERIFY(!w_->ActForward()->isEnabled());
    QVERIFY(!w_->OutlineDock()->isVisible());
    QTest::keyClick(E(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w_->OutlineDock()->isVisible());
  }

  void liveCompileWaitsForAPauseAndUnderlines() {
    Load(kScript);
    QCOMPARE(insight_->Compiled.last(), QString::fromUtf8(kScript));
    // Keystrokes in quick succession: one compile, a quiet period after
    // the last of them.
    const int before = w_->Assist().Compiles();
    E()->GoToLineColumn(7, 8);
    QElapsedTimer typing;
    typing.start();
    qint64 longestGap = 0;
    for (const char c : {' ', 'x', 'y'}) {
      const qint64 at = typing.elapsed();
      QTest::keyClick(E(), c);
      QTest::qWait(100);
      longestGap = std::max(longestGap, typing.elapsed() - at);
    }
    // (A machine too busy to keep the keystrokes apart by less than the
    // quiet period may compile in between: only then is that allowed.)
    if (longestGap < TLiveCompileSchedule::kQuietMs) QCOMPARE(w_->Assist().Compiles(), before);
    QVERIFY(w_->Assist().CompileScheduled());
    QTRY_COMPARE(w_->Assist().Compiles(), before + 1);
    QVERIFY(insight_->Compiled.last().contains(QStringLiteral("oops; xy")));
    QVERIFY(!w_->Assist().CompileScheduled());

    // Each severity in its own style, and only over the message's range.
    const struct {
      int Line, Column;
      int Indicator;
    } under[] = {{7, 3, TSourceEditor::kErrorIndicator}, {7, 6, TSourceEditor::kErrorIndicator},
                 {8, 3, TSourceEditor::kWarningIndicator}, {4, 7, TSourceEditor::kHintIndicator}};
    for (const auto& u : under) QCOMPARE(E()->IndicatorsAt(u.Line, u.Column), 1u << u.Indicator);
    for (const auto& [line, column] : {std::pair{7, 7}, {7, 2}, {6, 3}, {1, 1}}) QCOMPARE(E()->IndicatorsAt(line, column), 0u);
    QCOMPARE(E()->MessageUnderlines().size(), size_t(3));
    // The messages pane stays for explicit compiles and runs.
    QVERIFY(w_->ResultPane()->toPlainText().isEmpty());

    // A fixed error loses its underline at the next compile.
    E()->setSelection(6, 2, 6, 6);
    E()->removeSelectedText();
    QTRY_COMPARE(E()->IndicatorsAt(7, 3), 0u);
    QCOMPARE(E()->IndicatorsAt(8, 3), 1u << TSourceEditor::kWarningIndicator);
  }

  void aNewerEditCancelsTheCompileInFlight() {
    Load(kScript);
    const int before = w_->Assist().Compiles();
    insight_->Hold = true;
    E()->GoToLineColumn(7, 8);
    QTest::keyClick(E(), 'a');
    // The compile runs on its own thread: the window goes on meanwhile.
    QTRY_COMPARE(insight_->Started.load(), before + 1);
    QVERIFY(w_->Assist().Compiling());
    QTest::keyClick(E(), 'b');
    QTRY_COMPARE(insight_->Cancelled.load(), 1);
    insight_->Hold = false;
    // The newer text is compiled; the cancelled one never answered.
    QTRY_COMPARE(w_->Assist().Compiles(), before + 1);
    QVERIFY(insight_->Compiled.last().contains(QStringLiteral("oops;ab")));
    QVERIFY(std::none_of(insight_->Compiled.begin(), insight_->Compiled.end(),
                         [](const QString& t) { return t.contains(QStringLiteral("oops;a\n")); }));
    QTRY_VERIFY(!w_->Assist().Compiling());
    QCOMPARE(E()->IndicatorsAt(7, 3), 1u << TSourceEditor::kErrorIndicator);

    // A command during a compile waits for it, then answers about the text.
    insight_->Hold = true;
    QTest::keyClick(E(), 'c');
    QTRY_VERIFY(w_->Assist().Compiling());
    std::thread release([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      insight_->Hold = false;
    });
    QCOMPARE(w_->Assist().HoverTextAt(6, 5), QStringLiteral("var total: Integer"));
    release.join();
    QVERIFY(!w_->Assist().Compiling());
    QVERIFY(insight_->Compiled.last().contains(QStringLiteral("oops;abc")));

    // A run cancels the compile in flight, and its text is compiled after.
    insight_->Hold = true;
    const int cancelled = insight_->Cancelled;
    E()->setText(QStringLiteral("var i := 0;\nwhile i >= 0 do begin\n  i := i + 1;\n  Pump;\nend;\n"));
    // (The run may come before the compile has begun: its cancel holds.)
    QTRY_VERIFY(w_->Assist().Compiling());
    // Rename waits for the run to end.
    QString renameDuringRun;
    QTimer::singleShot(50, this, [this, &renameDuringRun] {
      w_->ActRename()->trigger();
      renameDuringRun = w_->statusBar()->currentMessage();
      w_->StopScript();
    });
    w_->RunScript();
    QCOMPARE(insight_->Cancelled.load(), cancelled + 1);
    QCOMPARE(renameDuringRun, QStringLiteral("Rename Symbol is available once the script has stopped"));
    insight_->Hold = false;
    QTRY_VERIFY(insight_->Compiled.last().startsWith(QStringLiteral("var i := 0;")));
  }

  void noLiveCompileWhileAScriptRuns() {
    Load("var i := 0;\nwhile i >= 0 do begin\n  i := i + 1;\n  Pump;\nend;\n");
    const int before = w_->Assist().Compiles();
    bool checked = false;
    QTimer::singleShot(50, this, [&] {
      E()->append(QStringLiteral("// edited during the run\n"));
      QTimer::singleShot(2 * TLiveCompileSchedule::kQuietMs, this, [&] {
        checked = w_->Controller().Running() && w_->Assist().Compiles() == before;
        w_->StopScript();
      });
    });
    w_->RunScript();
    QVERIFY2(checked, "compiled while the script ran");
    // Once the run is over, the edit made during it is compiled.
    QTRY_COMPARE(w_->Assist().Compiles(), before + 1);
    QVERIFY(insight_->Compiled.last().endsWith(QStringLiteral("// edited during the run\n")));
  }

  void hoverShowsTheMessageAndTheDeclaration() {
    Load(kScript);
    QCOMPARE(w_->Assist().HoverTextAt(6, 5), QStringLiteral("var total: Integer"));
    QCOMPARE(w_->Assist().HoverTextAt(7, 4), QStringLiteral("Message about oops"));
    // Both, when a message stands on a declared name.
    QCOMPARE(w_->Assist().HoverTextAt(4, 9), QStringLiteral("Message about unused\nvar unused: Integer"));
    QCOMPARE(w_->Assist().HoverTextAt(5, 1), QString());
    // The mouse resting on a name shows a call tip; leaving hides it.
    emit E()->HoverStarted(6, 12);
    QVERIFY(E()->CallTipShown());
    emit E()->HoverEnded();
    QVERIFY(!E()->CallTipShown());
    emit E()->HoverStarted(5, 2);
    QVERIFY2(!E()->CallTipShown(), "nothing to say about begin");
    // An underline moves with the text, and its message with it, before
    // the next compile has come.
    E()->insertAt(QStringLiteral("\n"), 0, 0);
    QCOMPARE(w_->Assist().HoverTextAt(8, 4), QStringLiteral("Message about oops"));
    QCOMPARE(w_->Assist().HoverTextAt(7, 4), QStringLiteral("var total: Integer"));
    // A text changed since the last compile is compiled before it answers.
    E()->setText(QStringLiteral("var fresh: Integer;\nfresh;"));
    QCOMPARE(w_->Assist().HoverTextAt(2, 2), QStringLiteral("var fresh: Integer"));
  }

  void completionAfterADotAndOnDemand() {
    Load(kScript);
    // After ".", the members open by themselves; the first is put in.
    E()->GoToLineColumn(6, 26);
    QTest::keyClicks(E(), QStringLiteral(" p."));
    QVERIFY(ListShown());
    E()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QVERIFY(!ListShown());
    QCOMPARE(Q(E()->LineText16(6)), QStringLiteral("  total := total + count; p.Alpha"));
    QCOMPARE(Caret(), (std::pair{6, 34}));

    // Not after a number, in a comment or in a string.
    for (const char* typed : {" x := 1.", " // p.", " { p.", " s := 'p."}) {
      E()->GoToLineColumn(5, 6);
      const int compiles = w_->Assist().Compiles();
      QTest::keyClicks(E(), QString::fromLatin1(typed));
      QVERIFY2(!ListShown(), typed);
      QCOMPARE(w_->Assist().Compiles(), compiles);
      E()->setSelection(4, 5, 4, 5 + int(strlen(typed)));
      E()->removeSelectedText();
    }
    QCOMPARE(Q(E()->LineText16(5)), QStringLiteral("begin"));

    // Ctrl+Space lists the names that start with what is typed, ignoring
    // case; the choice replaces the typed part with the name as declared.
    E()->GoToLineColumn(10, 5);
    QTest::keyClick(E(), Qt::Key_Return);
    QTest::keyClicks(E(), QStringLiteral("TO"));
    QTest::keyClick(E(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(ListShown());
    E()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QCOMPARE(Q(E()->LineText16(11)), QStringLiteral("total"));
    // Nothing starts with "zz": no popup, and the status bar says so.
    QTest::keyClicks(E(), QStringLiteral(" zz"));
    QTest::keyClick(E(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!ListShown());
    QCOMPARE(w_->statusBar()->currentMessage(), QStringLiteral("No completions"));
  }

  void callTipsFollowTheArguments() {
    Load(kScript);
    E()->GoToLineColumn(10, 5);
    QTest::keyClick(E(), Qt::Key_Return);
    QTest::keyClicks(E(), QStringLiteral("Tally("));
    QVERIFY(E()->CallTipShown());
    QCOMPARE(E()->CallTipText(), QStringLiteral("procedure Tally(a: Integer; b: Integer)  (2 overloads)"));
    QCOMPARE(E()->CallTipHighlight(), (std::pair{16, 26}));
    QTest::keyClicks(E(), QStringLiteral("1,"));
    QVERIFY(E()->CallTipShown());
    QCOMPARE(E()->CallTipHighlight(), (std::pair{28, 38}));
    // The mouse moving on keeps a call's tip.
    emit E()->HoverEnded();
    QVERIFY(E()->CallTipShown());
    QTest::keyClicks(E(), QStringLiteral(" 2)"));
    QVERIFY(!E()->CallTipShown());
    // Not in a comment.
    QTest::keyClicks(E(), QStringLiteral(" // Tally("));
    QVERIFY(!E()->CallTipShown());
    E()->setSelection(10, 11, 10, 21);
    E()->removeSelectedText();
    QCOMPARE(Q(E()->LineText16(11)), QStringLiteral("Tally(1, 2)"));
    // On demand, with the caret back inside the call.
    QTest::keyClick(E(), Qt::Key_Left);
    QTest::keyClick(E(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(E()->CallTipShown());
    QCOMPARE(E()->CallTipHighlight(), (std::pair{28, 38}));
  }

  void goToDefinitionBackAndForward() {
    QTemporaryDir dir;
    insight_->UnitFile = dir.filePath(QStringLiteral("shapes.pas"));
    {
      QFile unit(insight_->UnitFile);
      QVERIFY(unit.open(QIODevice::WriteOnly));
      for (int i = 1; i < 12; ++i) unit.write("//\n");
      unit.write("  procedure Circle;\n");
    }
    Load(kScript);
    E()->GoToLineColumn(6, 14);
    QTest::keyClick(E(), Qt::Key_F12);
    QCOMPARE(Caret(), (std::pair{1, 5}));
    QVERIFY(w_->ActBack()->isEnabled());
    // Ctrl+click on count jumps too, from where the click was.
    QTest::mouseClick(E()->viewport(), Qt::LeftButton, Qt::ControlModifier, PointOf(6, 22));
    QCOMPARE(Caret(), (std::pair{2, 5}));
    QTest::keyClick(E(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Caret(), (std::pair{1, 5}));
    QTest::keyClick(E(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Caret(), (std::pair{6, 14}));
    QVERIFY(!w_->ActBack()->isEnabled());
    QTest::keyClick(E(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Caret(), (std::pair{1, 5}));
    QVERIFY(w_->ActForward()->isEnabled());

    // A definition in a unit is named in the status bar; the caret stays.
    // The unit's file shows, read-only, at the declaration.
    E()->GoToLineColumn(9, 10);
    QVERIFY(!w_->DeclarationDock()->isVisible());
    QTest::keyClick(E(), Qt::Key_F12);
    QCOMPARE(Caret(), (std::pair{9, 10}));
    QCOMPARE(w_->statusBar()->currentMessage(),
             QStringLiteral("\"Circle\" is declared in %1 [line: 12, column: 3]").arg(insight_->UnitFile));
    QVERIFY(w_->DeclarationDock()->isVisible());
    QCOMPARE(w_->DeclarationDock()->windowTitle(), QStringLiteral("Declaration: shapes.pas"));
    QVERIFY(w_->DeclarationView()->isReadOnly());
    QCOMPARE(Q(w_->DeclarationView()->LineText16(12)), QStringLiteral("  procedure Circle;"));
    QCOMPARE(w_->DeclarationView()->CaretLineColumn(), (std::pair{12, 3}));
    // A unit file that cannot be read is only named.
    w_->DeclarationDock()->hide();
    QFile::remove(insight_->UnitFile);
    QTest::keyClick(E(), Qt::Key_F12);
    QVERIFY(w_->statusBar()->currentMessage().startsWith(QStringLiteral("\"Circle\" is declared in")));
    QVERIFY(!w_->DeclarationDock()->isVisible());
    // A name without a declaration says so.
    E()->GoToLineColumn(5, 2);
    QTest::keyClick(E(), Qt::Key_F12);
    QCOMPARE(Caret(), (std::pair{5, 2}));
    QCOMPARE(w_->statusBar()->currentMessage(), QStringLiteral("No declaration found for \"begin\""));
    // A new file forgets the way back.
    w_->Assist().NoteNewText();
    QVERIFY(!w_->ActBack()->isEnabled());
  }

  void outlineListsAndJumps() {
    Load("var a: Integer;\nprocedure First;\n  var x: Integer;\nbegin end;\nprocedure Second;\nbegin end;\n");
    w_->OutlineDock()->show();
    TOutlinePane* tree = w_->Outline();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("First"));
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("routine"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Second"));
    QTreeWidgetItem* local = tree->Find({QStringLiteral("First"), QStringLiteral("Local")});
    QVERIFY(local);
    // A click on an entry puts the caret at it.
    tree->scrollToItem(local);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(local).center());
    QCOMPARE(Caret(), (std::pair{3, 3}));
    QTreeWidgetItem* second = tree->topLevelItem(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(second).center());
    QCOMPARE(Caret(), (std::pair{5, 1}));
    // A recompile keeps what the user folded, and follows the text.
    tree->topLevelItem(0)->setExpanded(false);
    E()->append(QStringLiteral("procedure Third;\nbegin end;\n"));
    QTRY_COMPARE(tree->topLevelItemCount(), 3);
    QVERIFY(!tree->topLevelItem(0)->isExpanded());
    QVERIFY(tree->topLevelItem(1)->isExpanded());
  }

  // What a user does, over the engine's own service: an error underlined
  // as it is typed, a hover, a member completed after ".", a jump to a
  // definition and back, a variable renamed.
  void withTheEngine() {
    w_->Assist().SetInsight(std::make_unique<TEngineInsight>());
    insight_ = nullptr;
    Load("type TPoint = record X, Y: Integer; end;\n"  // 1
         "var p: TPoint;\n"                           // 2
         "p.X := 3;\n"                                // 3
         "PutPixel(p.X, 0, 255, 0, 0);\n");           // 4
    QCOMPARE(E()->MessageUnderlines().size(), size_t(0));
    E()->GoToLineColumn(4, 29);
    QTest::keyClick(E(), Qt::Key_Return);
    QTest::keyClicks(E(), QStringLiteral("p.Z := 1;"));
    QTRY_COMPARE(E()->IndicatorsAt(5, 3), 1u << TSourceEditor::kErrorIndicator);
    QVERIFY2(w_->Assist().HoverTextAt(5, 3).contains(u'Z'), qPrintable(w_->Assist().HoverTextAt(5, 3)));
    QVERIFY(w_->ResultPane()->toPlainText().isEmpty());

    QCOMPARE(w_->Assist().HoverTextAt(2, 5), QStringLiteral("p: TPoint"));
    // Completing the member after ".": the list holds the fields.
    E()->setSelection(4, 0, 4, 9);
    E()->removeSelectedText();
    QTest::keyClicks(E(), QStringLiteral("p."));
    QVERIFY(ListShown());
    QTest::keyClicks(E(), QStringLiteral("y"));
    E()->SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QCOMPARE(Q(E()->LineText16(5)), QStringLiteral("p.Y"));
    QTest::keyClicks(E(), QStringLiteral(" := p.X;"));
    QTRY_VERIFY(E()->MessageUnderlines().empty());
    // A call being written shows its routine, the argument's parameter
    // highlighted.
    QTest::keyClick(E(), Qt::Key_Return);
    QTest::keyClicks(E(), QStringLiteral("PutPixel(1, "));
    QVERIFY(E()->CallTipShown());
    const auto [from, to] = E()->CallTipHighlight();
    QVERIFY2(E()->CallTipText().contains(QStringLiteral("PutPixel(")), qPrintable(E()->CallTipText()));
    QCOMPARE(E()->CallTipText().mid(from, to - from), QStringLiteral("y: Integer"));
    E()->setSelection(5, 0, 6, 20);
    E()->removeSelectedText();

    // F12 on the use of p goes to its declaration; Alt+Left comes back.
    E()->GoToLineColumn(3, 1);
    QTest::keyClick(E(), Qt::Key_F12);
    QCOMPARE(Caret(), (std::pair{2, 5}));
    QTest::keyClick(E(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Caret(), (std::pair{3, 1}));

    // The outline shows the record.
    QVERIFY(w_->Outline()->Find({QStringLiteral("TPoint")}));

    // Rename p to pt: every place, one undo step.
    dialogs_->NameAnswers = {QStringLiteral("pt")};
    QTest::keyClick(E(), Qt::Key_F2);
    QCOMPARE(E()->text(), QStringLiteral("type TPoint = record X, Y: Integer; end;\nvar pt: TPoint;\npt.X := 3;\n"
                                         "PutPixel(pt.X, 0, 255, 0, 0);\npt.Y := pt.X;\n"));
    E()->undo();
    QVERIFY(E()->text().startsWith(QStringLiteral("type TPoint = record X, Y: Integer; end;\nvar p: TPoint;")));
    // An engine routine is not the script's to rename.
    E()->GoToLineColumn(4, 3);
    QTest::keyClick(E(), Qt::Key_F2);
    QCOMPARE(dialogs_->Messages.size(), 1);
  }

  void renameChangesEveryOccurrenceAsOneUndoStep() {
    Load(kScript);
    const QString original = E()->text();
    E()->GoToLineColumn(6, 5);
    dialogs_->NameAnswers = {QStringLiteral("sum")};
    QTest::keyClick(E(), Qt::Key_F2);
    QCOMPARE(dialogs_->NamesAsked, QStringList{QStringLiteral("total")});
    QCOMPARE(Q(E()->LineText16(1)), QStringLiteral("var sum: Integer;"));
    QCOMPARE(Q(E()->LineText16(6)), QStringLiteral("  sum := sum + count;"));
    QCOMPARE(E()->text().count(QStringLiteral("total")), 0);
    E()->undo();
    QCOMPARE(E()->text(), original);

    // A bad name or a cancelled dialog changes nothing.
    const struct {
      const char* Answer;
      const char* Error;
    } refused[] = {{"2nd", "\"2nd\" is not a valid name."},
                   {"begin", "\"begin\" is a reserved word."},
                   {"Tally", "Tally is taken"},
                   {"", nullptr}};
    for (const auto& r : refused) {
      dialogs_->Errors.clear();
      dialogs_->NameAnswers = {QString::fromLatin1(r.Answer)};
      w_->ActRename()->trigger();
      QCOMPARE(E()->text(), original);
      QCOMPARE(dialogs_->Errors, r.Error ? QStringList{QString::fromLatin1(r.Error)} : QStringList{});
    }
    // What the script does not declare is not renamed, and no name is asked.
    dialogs_->NamesAsked.clear();
    E()->GoToLineColumn(7, 3);
    w_->ActRename()->trigger();
    QVERIFY(dialogs_->NamesAsked.isEmpty());
    QCOMPARE(dialogs_->Messages, QStringList{QStringLiteral("\"oops\" is not declared by a script")});
    QCOMPARE(E()->text(), original);
  }
};

QTEST_MAIN(SmartEditorTest)
#include "smart_editor_test.moc"
