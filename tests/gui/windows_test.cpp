// The workbench's windows on the offscreen platform: layout, captions and
// commands; Run, Stop and their shortcuts while a run pumps events; the
// find window's cases; open, save, Save Image As and the close prompt with
// their failures; clickable messages; the editor's extras.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <deque>
#include <fstream>
#include <iterator>

#include "core/default_script.h"
#include "core/surface.h"
#include "qt/dialogs.h"
#include "fake_dialogs.h"
#include "qt/editor.h"
#include "qt/find_window.h"
#include "qt/main_window.h"
#include "qt/output_window.h"

using namespace lumarc;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QStringList PaneLines(const TMainWindow& w) {
  return w.ResultPane()->toPlainText().split(u'\n');
}

// An endless script that keeps the window responsive.
constexpr char kEndless[] = "var i := 0;\nwhile i >= 0 do begin PutPixel(1, 1, 255, 0, 0); Pump; end;";

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TFakeDialogs> dialogs_;
  std::unique_ptr<TMainWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;

  QString Path(const char* name) const { return dir_->filePath(QString::fromLatin1(name)); }

 private slots:
  void init() {
    dialogs_ = std::make_unique<TFakeDialogs>();
    w_ = std::make_unique<TMainWindow>(*dialogs_);
    dir_ = std::make_unique<QTemporaryDir>();
    w_->show();
    w_->PlaceWindows();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }
  void cleanup() {
    w_.reset();
    dialogs_.reset();
    dir_.reset();
  }

  void layoutCaptionsAndCommands() {
    QCOMPARE(w_->windowTitle(), QStringLiteral("lumarc"));
    QCOMPARE(w_->Client()->size(), QSize(911, 573));
    QCOMPARE(w_->Editor()->geometry(), QRect(8, 8, 895, 470));
    QCOMPARE(w_->ResultPane()->geometry(), QRect(8, 479, 895, 89));
    // Start-up placement beside the main window.
    const QRect main = w_->frameGeometry();
    QCOMPARE(w_->FindWindow()->pos(), QPoint(main.left() + 20, main.top() + 50));
    QCOMPARE(w_->OutputWindow()->pos(),
             QPoint(main.left() + main.width() - w_->OutputWindow()->frameGeometry().width() - 20, main.top() + 50));

    // Anchors: the editor grows with the window, the pane keeps its height
    // at the bottom.
    w_->resize(w_->width() + 100, w_->height() + 50);
    QTRY_COMPARE(w_->Editor()->geometry(), QRect(8, 8, 995, 520));
    QCOMPARE(w_->ResultPane()->geometry(), QRect(8, 529, 995, 89));

    QStringList menus;
    for (QAction* a : w_->menuBar()->actions()) menus << a->text();
    QCOMPARE(menus.mid(0, 3), (QStringList{"&File", "&Edit", "&Process"}));

    struct TCase {
      QAction* Action;
      const char* Caption;
      QKeySequence Key;
      Qt::ShortcutContext Context;
    } cases[] = {
        {w_->ActRun(), "&Run", QKeySequence(Qt::Key_F9), Qt::ApplicationShortcut},
        {w_->ActStop(), "&Stop", QKeySequence(Qt::CTRL | Qt::Key_F2), Qt::ApplicationShortcut},
        {w_->ActOpen(), "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), Qt::WindowShortcut},
        {w_->ActSave(), "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WindowShortcut},
        {w_->ActSearch(), "&Find", QKeySequence(Qt::CTRL | Qt::Key_F), Qt::WindowShortcut},
        {w_->ActSaveImage(), "Save &Image As...", QKeySequence(Qt::CTRL | Qt::Key_I), Qt::WindowShortcut},
    };
    for (const TCase& c : cases) {
      QCOMPARE(c.Action->text(), QString::fromLatin1(c.Caption));
      QCOMPARE(c.Action->shortcut(), c.Key);
      QCOMPARE(c.Action->shortcutContext(), c.Context);
    }
    QVERIFY(w_->ActRun()->isEnabled());
    QVERIFY(!w_->ActStop()->isEnabled());

    QCOMPARE(w_->OutputWindow()->windowTitle(), QStringLiteral("Visual Output"));
    QCOMPARE(w_->OutputWindow()->size(), QSize(128, 128));
    QCOMPARE(w_->OutputWindow()->View()->size(), QSize(1024, 1024));
    QVERIFY(!w_->OutputWindow()->isVisible());
    TFindWindow* find = w_->FindWindow();
    QCOMPARE(find->windowTitle(), QStringLiteral("Search"));
    QCOMPARE(find->size(), QSize(630, 40));
    QVERIFY(find->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(find->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(find->Edit()->geometry(), QRect(8, 8, 537, 21));
    QCOMPARE(find->SearchButton()->geometry(), QRect(551, 6, 75, 25));
    QCOMPARE(find->SearchButton()->text(), QStringLiteral("&Search"));
    QVERIFY(find->SearchButton()->isDefault());

    // The editor holds the default script and is not modified.
    QCOMPARE(w_->Editor()->text().toUtf8(),
             QByteArray(DefaultScriptSource().data(), qsizetype(DefaultScriptSource().size())));
    QVERIFY(!w_->Document().Modified());
    // It draws its text (dark pixels on its light ground).
    const QImage shot = w_->Editor()->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
    QVERIFY2(dark > 1000, qPrintable(QString::number(dark)));
    // Its lexer knows the dialect's words.
    const QString words = QString::fromLatin1(w_->Editor()->lexer()->keywords(1));
    for (const char* word : {"xor", "lazy", "ensure", "implies", "sar"})
      QVERIFY2(words.split(u' ').contains(QString::fromLatin1(word)), word);
  }

  void aRunShowsStartedAndFinishedAndPaints() {
    // The default script at a small size: the same code, the same pane.
    QString source = w_->Editor()->text();
    QVERIFY(source.contains(QStringLiteral("Engine_Run(64,64, 10)")));
    source.replace(QStringLiteral("Engine_Run(64,64, 10)"), QStringLiteral("Engine_Run(16,16, 1)"));
    w_->Editor()->setText(source);
    w_->Picture().Fill(kWhite);
    QTest::keyClick(w_->Editor(), Qt::Key_F9);
    const QStringList lines = PaneLines(*w_);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("Started: ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("Finished: ")));
    QVERIFY(w_->OutputWindow()->isVisible());
    // The black square, and a rendered pixel that is not black.
    // Rectangle(0,0, 127,127, ...) is centred on the corner: it covers
    // the pixels 0 to 62.
    QCOMPARE(w_->Picture().GetPixel(40, 40), kBlack);
    QCOMPARE(w_->Picture().GetPixel(62, 62), kBlack);
    QCOMPARE(w_->Picture().GetPixel(63, 63), kWhite);
    int lit = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) lit += w_->Picture().GetPixel(x, y) != kBlack;
    QVERIFY2(lit > 30, qPrintable(QString::number(lit)));
    QCOMPARE(w_->StatusProgress()->text(), QStringLiteral("225 pixels"));
    QVERIFY(w_->ActRun()->isEnabled());
  }

  void stopShortcutReachesTheRunFromEveryWindow() {
    // Ctrl+F2 while the script pumps, sent to the picture window, the find
    // window and the editor.
    for (int target = 0; target < 3; ++target) {
      w_->Editor()->setText(QString::fromLatin1(kEndless));
      bool sawRunning = false;
      QTimer::singleShot(50, this, [&] {
        sawRunning = !w_->ActRun()->isEnabled() && w_->ActStop()->isEnabled() && w_->Controller().Running();
        QWidget* to = target == 0   ? static_cast<QWidget*>(w_->OutputWindow())
                      : target == 1 ? static_cast<QWidget*>(w_->FindWindow()->Edit())
                                    : static_cast<QWidget*>(w_->Editor());
        if (target == 1) w_->ShowFind();
        QTest::keyClick(to, Qt::Key_F2, Qt::ControlModifier);
      });
      // A watchdog, so that a lost shortcut fails instead of hanging.
      QTimer watchdog;
      watchdog.setSingleShot(true);
      connect(&watchdog, &QTimer::timeout, this, [&] { w_->StopScript(); });
      watchdog.start(20000);
      QElapsedTimer t;
      t.start();
      QTest::keyClick(w_->Editor(), Qt::Key_F9);
      QVERIFY2(t.elapsed() < 15000, "the stop shortcut did not reach the run");
      QVERIFY(sawRunning);
      const QStringList lines = PaneLines(*w_);
      QCOMPARE(lines.size(), 2);
      QVERIFY(lines[1].startsWith(QStringLiteral("Finished: ")));
      // Nothing about the stop, in the pane or the status bar.
      QCOMPARE(w_->StatusRunError()->text(), QString());
      QVERIFY(w_->ActRun()->isEnabled());
      QVERIFY(!w_->ActStop()->isEnabled());
      QCOMPARE(w_->Picture().GetPixel(1, 1), PackColor(255, 0, 0));
    }
    // F9 from the find window starts a run too.
    w_->Editor()->setText(QStringLiteral("writeln('from find');"));
    QTest::keyClick(w_->FindWindow()->Edit(), Qt::Key_F9);
    QVERIFY(w_->ResultPane()->toPlainText().contains(QStringLiteral("] from find")));
  }

  void runDuringARunStartsItOnceTheFirstHasUnwound() {
    w_->Editor()->setText(QString::fromLatin1(kEndless));
    QTimer::singleShot(50, this, [&] {
      w_->Editor()->setText(QStringLiteral("writeln('second');"));
      w_->RunScript();
      // Still inside the first run's Pump: nothing started yet.
      QVERIFY(!w_->ResultPane()->toPlainText().contains(QStringLiteral("second")));
    });
    w_->RunScript();
    const QStringList lines = PaneLines(*w_);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("Started: ")));
    QVERIFY(lines[1].endsWith(QStringLiteral("] second")));
    QVERIFY(lines[2].startsWith(QStringLiteral("Finished: ")));
    QVERIFY(w_->ActRun()->isEnabled());
    QVERIFY(!w_->ActStop()->isEnabled());
  }

  void messagesKeepTheScriptFromRunningAndAreClickable() {
    w_->Editor()->setText(QStringLiteral("var a := 1;\nwriteln('x');\na := ;\n"));
    w_->RunScript();
    QStringList lines = PaneLines(*w_);
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'|')));
    QVERIFY2(lines[0].contains(QStringLiteral("[line: 3, column: 6]")), qPrintable(lines[0]));
    QVERIFY(lines.last().startsWith(QStringLiteral("Finished: ")));
    QVERIFY(!w_->ResultPane()->toPlainText().contains(QStringLiteral("] x")));
    QVERIFY(w_->Editor()->HasMessageMark(3));
    QVERIFY(!w_->Editor()->HasMessageMark(2));

    // Clicking the message's line puts the caret there.
    w_->Editor()->GoToLineColumn(1, 1);
    QWidget* viewport = w_->ResultPane()->viewport();
    const QRect first = w_->ResultPane()->cursorRect(QTextCursor(w_->ResultPane()->document()->firstBlock()));
    QTest::mouseMove(viewport, first.center() + QPoint(20, 0));
    QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first.center() + QPoint(20, 0));
    QCOMPARE(w_->Editor()->CaretLineColumn(), (std::pair<int, int>{3, 6}));
    QCOMPARE(w_->StatusPosition()->text(), QStringLiteral("Ln 3, Col 6"));
    // The Finished line points nowhere: the caret stays.
    const QRect last = w_->ResultPane()->cursorRect(QTextCursor(w_->ResultPane()->document()->lastBlock()));
    w_->Editor()->GoToLineColumn(1, 2);
    QTest::mouseMove(viewport, last.center() + QPoint(20, 0));
    QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, last.center() + QPoint(20, 0));
    QCOMPARE(w_->Editor()->CaretLineColumn(), (std::pair<int, int>{1, 2}));

    // A warning alone also keeps the script from running.
    w_->Editor()->setText(QStringLiteral("writeln('ran');\nwhile True do Pump;"));
    w_->RunScript();
    lines = PaneLines(*w_);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Warning: ")), qPrintable(lines[0]));
    QVERIFY(lines[1].startsWith(QStringLiteral("Finished: ")));

    // A run-time error stays out of the pane; the status bar links to it.
    w_->Editor()->setText(QStringLiteral("var z := 0;\nwriteln('before');\nwriteln(IntToStr(10 div z));\n"));
    w_->RunScript();
    lines = PaneLines(*w_);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[1].endsWith(QStringLiteral("] before")));
    QVERIFY(w_->Editor()->HasMessageMark(3));
    QLabel* error = w_->StatusRunError();
    QVERIFY2(error->text().contains(QStringLiteral("Division by zero")), qPrintable(error->text()));
    w_->Editor()->GoToLineColumn(1, 1);
    const QString href = error->text().section(u'"', 1, 1);
    emit error->linkActivated(href);
    QCOMPARE(w_->Editor()->CaretLineColumn().first, 3);
  }

  void findWindowCases() {
    TFindWindow* find = w_->FindWindow();
    TSourceEditor* editor = w_->Editor();
    // Characters before the matches take more than one UTF-8 byte each.
    editor->setText(QStringLiteral("\u00E4\u20AC begin\nBEGIN x;\r\nend Begin"));
    w_->ShowFind();
    auto selected = [&] { return editor->selectedText(); };
    auto selection = [&] { return editor->SelectedTextRange(); };

    find->Edit()->setText(QStringLiteral("begin"));
    QTest::mouseClick(find->SearchButton(), Qt::LeftButton);
    QCOMPARE(selected(), QStringLiteral("begin"));
    QCOMPARE(selection(), (std::pair<size_t, size_t>{3, 8}));
    // Enter presses the default button: the next match.
    QTest::keyClick(find->Edit(), Qt::Key_Return);
    QCOMPARE(selected(), QStringLiteral("BEGIN"));
    QCOMPARE(selection().first, size_t(9));
    find->Search();
    QCOMPARE(selected(), QStringLiteral("Begin"));
    QCOMPARE(find->State().MatchCount(), 3);
    // After the last match, the first again.
    find->Search();
    QCOMPARE(selection(), (std::pair<size_t, size_t>{3, 8}));
    QVERIFY(dialogs_->Messages.isEmpty());

    // An edit makes the same pattern a full search: the first match again.
    find->Search();
    QCOMPARE(selection().first, size_t(9));
    editor->insertAt(QStringLiteral("x"), 0, 0);
    QVERIFY(find->State().TextChanged());
    find->Search();
    QCOMPARE(selection(), (std::pair<size_t, size_t>{4, 9}));

    // Not found: the message, and the selection stays; again on each press.
    find->Edit()->setText(QStringLiteral("while"));
    find->Search();
    find->Search();
    QCOMPARE(dialogs_->Messages, (QStringList{"No results found", "No results found"}));
    QCOMPARE(selection(), (std::pair<size_t, size_t>{4, 9}));

    // An empty field after a search: the error box.
    find->Edit()->clear();
    find->Search();
    QCOMPARE(dialogs_->Errors, QStringList{"Pattern is empty"});
  }

  void findFirstPressWithAnEmptyField() {
    w_->FindWindow()->Search();
    QCOMPARE(dialogs_->Messages, QStringList{"No results found"});
    QVERIFY(dialogs_->Errors.isEmpty());
    // Ctrl+F shows the window.
    QTest::keyClick(w_->Editor(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w_->FindWindow()->isVisible());
  }

  void closePromptAnswers_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");  // TSaveAnswer; -1: no prompt expected
    QTest::addColumn<QString>("savePath");  // relative to the test folder; empty: dialog cancelled
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    QTest::newRow("unmodified closes without a prompt") << false << -1 << QString() << true << false;
    QTest::newRow("cancel keeps the window") << true << int(TSaveAnswer::Cancel) << QString() << false << false;
    QTest::newRow("no closes without writing") << true << int(TSaveAnswer::No) << QString() << true << false;
    QTest::newRow("yes with the dialog cancelled stays") << true << int(TSaveAnswer::Yes) << QString() << false << false;
    QTest::newRow("yes writes and closes") << true << int(TSaveAnswer::Yes) << QStringLiteral("closed.pas") << true
                                           << true;
    QTest::newRow("yes with a failed write stays") << true << int(TSaveAnswer::Yes)
                                                   << QStringLiteral("missing/closed.pas") << false << false;
  }

  void closePromptAnswers() {
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(QString, savePath);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    if (edit) w_->Editor()->insertAt(QStringLiteral("// edit\n"), 0, 0);
    QCOMPARE(w_->Document().Modified(), edit);
    if (answer >= 0) dialogs_->PromptAnswers = {TSaveAnswer(answer)};
    dialogs_->SaveAnswers = {savePath.isEmpty() ? QString() : dir_->filePath(savePath)};
    w_->close();
    QCOMPARE(w_->isVisible(), !closes);
    QCOMPARE(dialogs_->Prompts, answer >= 0 ? 1 : 0);
    QCOMPARE(QFile::exists(Path("closed.pas")), written);
    if (written) QVERIFY(ReadAll(Path("closed.pas")).startsWith("// edit\n"));
    if (!closes) QVERIFY(w_->Document().Modified());
    // Only a failed write reports an error.
    QCOMPARE(dialogs_->Errors.size(), savePath.startsWith(QStringLiteral("missing")) ? 1 : 0);
  }

  void closeDuringARunWaitsForItToUnwind() {
    w_->Editor()->setText(QString::fromLatin1(kEndless));
    dialogs_->PromptAnswers = {TSaveAnswer::No};
    QTimer::singleShot(50, this, [&] { w_->close(); });
    w_->RunScript();
    QVERIFY(!w_->Controller().Running());
    QTRY_VERIFY(!w_->isVisible());
    QCOMPARE(dialogs_->Prompts, 1);
  }

  void openLeavesModifiedFalseAndFailuresKeepTheText() {
    WriteAll(Path("a.pas"), "writeln('opened');\r\n");
    dialogs_->OpenAnswers = {Path("a.pas")};
    QTest::keyClick(w_->Editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w_->Editor()->text(), QStringLiteral("writeln('opened');\r\n"));
    QVERIFY(!w_->Document().Modified());
    QVERIFY(w_->FindWindow()->State().TextChanged());
    QCOMPARE(w_->windowTitle(), QStringLiteral("a.pas - lumarc"));
    QCOMPARE(w_->Editor()->eolMode(), QsciScintilla::EolWindows);
    QCOMPARE(w_->RecentFiles().Items().front(), QFileInfo(Path("a.pas")).absoluteFilePath().toStdString());

    // An edit marks the title.
    w_->Editor()->insertAt(QStringLiteral("x"), 0, 0);
    QCOMPARE(w_->windowTitle(), QStringLiteral("*a.pas - lumarc"));
    const QString edited = w_->Editor()->text();

    // A binary file, a missing one and a folder are refused before anything
    // is asked; the text stays.
    WriteAll(Path("bin.pas"), QByteArray("ab\0cd", 5));
    for (const QString& bad : {Path("bin.pas"), Path("none.pas"), dir_->path()}) {
      dialogs_->OpenAnswers = {bad};
      w_->OpenSource();
    }
    QCOMPARE(dialogs_->Errors.size(), 3);
    QVERIFY(dialogs_->Errors[0].contains(QStringLiteral("not a text file")));
    QCOMPARE(dialogs_->Prompts, 0);
    QCOMPARE(w_->Editor()->text(), edited);
    QVERIFY(w_->Document().Modified());

    // A good file over unsaved edits asks first; Cancel keeps them.
    WriteAll(Path("latin.pas"), "writeln('caf\xE9');");
    dialogs_->OpenAnswers = {Path("latin.pas")};
    dialogs_->PromptAnswers = {TSaveAnswer::Cancel};
    w_->OpenSource();
    QCOMPARE(w_->Editor()->text(), edited);
    // No: the file opens, read as Latin-1, saying so.
    dialogs_->OpenAnswers = {Path("latin.pas")};
    dialogs_->PromptAnswers = {TSaveAnswer::No};
    w_->OpenSource();
    QCOMPARE(w_->Editor()->text(), QStringLiteral("writeln('caf\u00E9');"));
    QCOMPARE(dialogs_->Messages.size(), 1);
    QVERIFY(dialogs_->Messages[0].contains(QStringLiteral("Latin-1")));
    QVERIFY(!w_->Document().Modified());

    // Closing right after opening does not prompt.
    const int prompts = dialogs_->Prompts;
    w_->close();
    QVERIFY(!w_->isVisible());
    QCOMPARE(dialogs_->Prompts, prompts);
  }

  void saveWritesTheTextAndFailuresKeepModified() {
    w_->Editor()->setText(QStringLiteral("writeln('\u00E4');\n"));
    QVERIFY(w_->Document().Modified());
    // Cancelled: nothing changes.
    w_->SaveSource();
    QVERIFY(w_->Document().Modified());
    // A folder that does not exist: the error names the cause.
    dialogs_->SaveAnswers = {Path("missing/s.pas")};
    QTest::keyClick(w_->Editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs_->Errors.size(), 1);
    QVERIFY2(dialogs_->Errors[0].contains(QStringLiteral("No such file or directory")), qPrintable(dialogs_->Errors[0]));
    QVERIFY(w_->Document().Modified());
    // A read-only file keeps its contents.
    WriteAll(Path("ro.pas"), "old");
    QFile::setPermissions(Path("ro.pas"), QFile::ReadOwner);
    dialogs_->SaveAnswers = {Path("ro.pas")};
    w_->SaveSource();
    QCOMPARE(dialogs_->Errors.size(), 2);
    QCOMPARE(ReadAll(Path("ro.pas")), QByteArray("old"));
    QVERIFY(w_->Document().Modified());
    // Saved through a link: the link stays, the text lands in its target.
    WriteAll(Path("target.pas"), "old");
    QVERIFY(QFile::link(Path("target.pas"), Path("link.pas")));
    dialogs_->SaveAnswers = {Path("link.pas")};
    QVERIFY(w_->SaveSource());
    QCOMPARE(ReadAll(Path("target.pas")), QByteArray("writeln('\xC3\xA4');\n"));
    QVERIFY(QFileInfo(Path("link.pas")).isSymLink());
    QVERIFY(!w_->Document().Modified());
    QCOMPARE(w_->windowTitle(), QStringLiteral("link.pas - lumarc"));
  }

  void saveImageWritesABitmapWhateverTheExtension() {
    w_->Picture().SetPixel(0, 0, PackColor(10, 20, 30));
    dialogs_->ImageAnswers = {Path("picture.png")};
    QTest::keyClick(w_->Editor(), Qt::Key_I, Qt::ControlModifier);
    const QByteArray data = ReadAll(Path("picture.png"));
    QCOMPARE(data.size(), qsizetype(54 + 1024 * 1024 * 3));
    QVERIFY(data.startsWith("BM"));
    QCOMPARE(quint8(data[28]), quint8(24));
    // Row 0 is stored last: its first pixel as blue, green, red.
    const qsizetype top = 54 + qsizetype(1023) * 1024 * 3;
    QCOMPARE(data.mid(top, 3), QByteArray("\x1E\x14\x0A", 3));
    // A folder that does not exist: the error box.
    dialogs_->ImageAnswers = {Path("missing/p.bmp")};
    w_->SaveImage();
    QCOMPARE(dialogs_->Errors.size(), 1);
  }

  void aDroppedFileOpens() {
    WriteAll(Path("dropped.pas"), "writeln('dropped');");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Path("dropped.pas"))});
    QWidget* viewport = w_->Editor()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QCOMPARE(w_->Editor()->text(), QStringLiteral("writeln('dropped');"));
    QCOMPARE(w_->windowTitle(), QStringLiteral("dropped.pas - lumarc"));
  }

  void recentFilesAreKeptInTheSettings() {
    const QString ini = Path("settings.ini");
    WriteAll(Path("r1.pas"), "writeln(1);");
    {
      QSettings settings(ini, QSettings::IniFormat);
      TMainWindow w(*dialogs_, &settings);
      QVERIFY(w.OpenFile(Path("r1.pas")));
    }
    QSettings settings(ini, QSettings::IniFormat);
    TMainWindow w(*dialogs_, &settings);
    QCOMPARE(w.RecentFiles().Items().size(), size_t(1));
    QCOMPARE(QString::fromStdString(w.RecentFiles().Items()[0]), QFileInfo(Path("r1.pas")).absoluteFilePath());
    // File > Open Recent opens it.
    auto entries = [&w] {
      QCoreApplication::processEvents();
      for (QMenu* m : w.menuBar()->findChildren<QMenu*>())
        if (m->title() == QStringLiteral("Open &Recent")) return m->actions();
      return QList<QAction*>();
    };
    QCOMPARE(entries().size(), 1);
    entries()[0]->trigger();
    QCOMPARE(w.Editor()->text(), QStringLiteral("writeln(1);"));
    QVERIFY(!w.Document().Modified());
    // A recent file that is gone is said so and leaves the list.
    QFile::remove(Path("r1.pas"));
    w.Editor()->setText(QStringLiteral("kept"));
    entries()[0]->trigger();
    QCOMPARE(w.Editor()->text(), QStringLiteral("kept"));
    QVERIFY(w.RecentFiles().Items().empty());
    QVERIFY(entries().isEmpty());
    QCOMPARE(dialogs_->Errors.size(), 1);
  }

  void editorExtras() {
    TSourceEditor* e = w_->Editor();
    QVERIFY(e->marginLineNumbers(0));
    QVERIFY(e->folding() != QsciScintilla::NoFoldStyle);
    QVERIFY(e->autoIndent());
    QVERIFY(e->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE));
    QCOMPARE(e->braceMatching(), QsciScintilla::SloppyBraceMatch);
    const int zoom = int(e->SendScintilla(QsciScintillaBase::SCI_GETZOOM));
    QTest::keyClick(e, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(int(e->SendScintilla(QsciScintillaBase::SCI_GETZOOM)), zoom + 1);
    // Auto-indent: a new line starts under the previous one's text.
    e->setText(QStringLiteral("begin\n  x := 1;"));
    e->GoToLineColumn(2, 10);
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(1), QStringLiteral("  x := 1;\n"));
    QCOMPARE(e->CaretLineColumn(), (std::pair<int, int>{3, 3}));
  }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
