// The debugger in the main window on the offscreen platform: the margin
// toggles breakpoints, a debug run pauses at one with the line marked and
// the call stack and variables shown (a record expands to its fields, a
// caller's frame shows its own scope, watches are evaluated), steps and
// continues, the default script renders under it as it does without it,
// Pause stops a running script, Step Into starts one paused at entry where
// a new breakpoint takes effect at once, and Stop or closing the window at
// a pause ends the run cleanly. Commands given at a pause are queued from
// the nested loop, as a user's clicks would arrive there.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QtTest>

#include <functional>
#include <vector>

#include "core/default_script.h"
#include "qt/debug_panes.h"
#include "qt/dialogs.h"
#include "qt/editor.h"
#include "qt/main_window.h"

using namespace lumarc;

namespace {

class TQuietDialogs final : public IWorkbenchDialogs {
 public:
  QStringList Errors;
  QString AskOpenSource(QWidget*) override { return {}; }
  QString AskSaveSource(QWidget*, const QString&) override { return {}; }
  QString AskSaveImage(QWidget*) override { return {}; }
  TSaveAnswer AskSaveChanges(QWidget*) override { return TSaveAnswer::No; }
  void ShowMessage(QWidget*, const QString&) override {}
  void ShowError(QWidget*, const QString& text) override { Errors << text; }
  QString AskNewName(QWidget*, const QString&) override { return {}; }
};

// Line 3 is the first statement of Mark, line 4 the next; 9 calls it.
constexpr char kScript[] =
    "type TP = record X, Y: Integer; end;\n"
    "procedure Mark(x: Integer);\n"
    "begin\n"
    "  PutPixel(x, 0, 255, 0, 0);\n"
    "  writeln('mark ' + IntToStr(x));\n"
    "end;\n"
    "var p: TP;\n"
    "var i: Integer;\n"
    "p.X := 7; p.Y := 8;\n"
    "for i := 0 to 1 do Mark(i);\n"
    "writeln('done');\n";
constexpr int kMarkFirst = 4;
constexpr int kMarkSecond = 5;
constexpr QRgb kRed = 0x0000FFu;

// An endless script that keeps the window responsive.
constexpr char kEndless[] = "var i := 0;\nwhile i >= 0 do begin\n  i := i + 1;\n  Pump;\nend;";

QPoint MarginPoint(TSourceEditor& e, int line) {
  const long pos = e.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line - 1);
  const int y = int(e.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + e.textHeight(line - 1) / 2;
  return {e.marginWidth(0) + e.marginWidth(TSourceEditor::kMarkerMargin) / 2, y};
}

}  // namespace

class DebuggerTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TQuietDialogs> dialogs_;
  std::unique_ptr<TMainWindow> w_;
  // What to do at each pause, in order; each runs from the nested loop.
  std::vector<std::function<void()>> atPause_;
  size_t pauses_ = 0;

 private slots:
  void init() {
    dialogs_ = std::make_unique<TQuietDialogs>();
    w_ = std::make_unique<TMainWindow>(*dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->Editor()->setText(QString::fromLatin1(kScript));
    atPause_.clear();
    pauses_ = 0;
    connect(w_.get(), &TMainWindow::DebugPaused, this, [this](int) {
      const size_t n = pauses_++;
      QTimer::singleShot(0, this, [this, n] {
        if (n < atPause_.size()) atPause_[n]();
        else QFAIL("an unexpected pause");
        // A failed check leaves the run paused: it is stopped, so the
        // test ends instead of waiting in the pause forever.
        if (QTest::currentTestFailed() && w_->Paused()) w_->ActStop()->trigger();
      });
    });
  }
  void cleanup() {
    w_.reset();
    dialogs_.reset();
  }

  void marginClickTogglesABreakpoint() {
    TSourceEditor& e = *w_->Editor();
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, MarginPoint(e, kMarkFirst));
    QVERIFY(e.HasBreakpoint(kMarkFirst));
    QCOMPARE(e.BreakpointLines(), std::vector<int>{kMarkFirst});
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, MarginPoint(e, 2));
    QCOMPARE(e.BreakpointLines(), (std::vector<int>{2, kMarkFirst}));
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, MarginPoint(e, kMarkFirst));
    QVERIFY(!e.HasBreakpoint(kMarkFirst));
    QCOMPARE(e.BreakpointLines(), std::vector<int>{2});
    // A click in the text is no toggle.
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, MarginPoint(e, 3) + QPoint(200, 0));
    QCOMPARE(e.BreakpointLines(), std::vector<int>{2});
  }

  void breakpointStepAndContinue() {
    TSourceEditor& e = *w_->Editor();
    e.ToggleBreakpoint(kMarkFirst);
    QCOMPARE(w_->ActDebug()->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(w_->ActStepOver()->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(w_->ActStepInto()->shortcut(), QKeySequence(Qt::Key_F7));
    QCOMPARE(w_->ActStepOut()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    QString firstFrame, x, pX, watchValue, watchError;
    int childFields = -1;
    bool stepEnabled = false, runEnabled = true, callerHasX = true, callerHasP = false;
    atPause_ = {
        [&] {
          QCOMPARE(e.CurrentLine(), kMarkFirst);
          firstFrame = w_->CallStackPane()->item(0)->text();
          QCOMPARE(w_->CallStackPane()->count(), 2);
          if (QTreeWidgetItem* item = w_->VariablesPane()->Find(QStringLiteral("Locals"), QStringLiteral("x")))
            x = item->text(1);
          if (QTreeWidgetItem* p = w_->VariablesPane()->Find(QStringLiteral("Globals"), QStringLiteral("p"))) {
            p->setExpanded(true);
            childFields = p->childCount();
            for (int i = 0; i < p->childCount(); ++i) {
              QTreeWidgetItem* field = p->child(i);
              if (field->text(0).compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0) pX = field->text(1);
            }
          }
          // The caller's frame: x is Mark's, out of its scope; p stays.
          w_->CallStackPane()->setCurrentRow(1);
          callerHasX = w_->VariablesPane()->Find(QStringLiteral("Locals"), QStringLiteral("x")) != nullptr;
          callerHasP = w_->VariablesPane()->Find(QStringLiteral("Globals"), QStringLiteral("p")) != nullptr;
          w_->CallStackPane()->setCurrentRow(0);
          QVERIFY(w_->VariablesPane()->Find(QStringLiteral("Locals"), QStringLiteral("x")));
          // Watches: evaluated in the shown frame, a failure shown as such.
          for (const char* watch : {"x * 10 + p.Y", "nosuch"}) {
            w_->WatchEdit()->setText(QString::fromLatin1(watch));
            QTest::keyClick(w_->WatchEdit(), Qt::Key_Return);
          }
          if (QTreeWidgetItem* a = w_->VariablesPane()->Find(QStringLiteral("Watches"), QStringLiteral("x * 10 + p.Y")))
            watchValue = a->text(1);
          if (QTreeWidgetItem* b = w_->VariablesPane()->Find(QStringLiteral("Watches"), QStringLiteral("nosuch")))
            watchError = b->text(1);
          stepEnabled = w_->ActStepOver()->isEnabled();
          runEnabled = w_->ActRun()->isEnabled();
          // The picture is untouched: the pause is before the PutPixel.
          QCOMPARE(w_->Picture().GetPixel(0, 0) & 0xFFFFFFu, kWhite & 0xFFFFFFu);
          w_->ActStepOver()->trigger();
        },
        [&] {
          QCOMPARE(e.CurrentLine(), kMarkSecond);
          QCOMPARE(w_->Picture().GetPixel(0, 0), kRed);
          w_->ActContinue()->trigger();
        },
        [&] {
          QCOMPARE(e.CurrentLine(), kMarkFirst);
          QVERIFY(w_->ResultPane()->toPlainText().contains(QStringLiteral("mark 0")));
          e.ToggleBreakpoint(kMarkFirst);  // removed during the run
          w_->ActDebug()->trigger();       // F5 at a pause continues
        },
    };
    w_->ActDebug()->trigger();
    QCOMPARE(pauses_, size_t(3));
    QCOMPARE(firstFrame, QStringLiteral("Mark (line %1)").arg(kMarkFirst));
    QCOMPARE(x, QStringLiteral("0"));
    QCOMPARE(childFields, 2);
    QCOMPARE(pX, QStringLiteral("7"));
    QVERIFY(stepEnabled);
    QVERIFY(!runEnabled);
    QVERIFY(!callerHasX);
    QVERIFY(callerHasP);
    QCOMPARE(watchValue, QStringLiteral("8"));
    QVERIFY2(watchError.contains(QStringLiteral("nosuch")), qPrintable(watchError));
    QVERIFY(w_->ResultPane()->toPlainText().contains(QStringLiteral("done")));
    QCOMPARE(w_->Picture().GetPixel(1, 0), kRed);
    QCOMPARE(e.CurrentLine(), 0);
    QVERIFY(!w_->Paused());
    QVERIFY(w_->ActRun()->isEnabled());
    QCOMPARE(w_->CallStackPane()->count(), 0);
    QVERIFY(dialogs_->Errors.isEmpty());
  }

  void stopOrCloseAtAPauseEndsTheRun_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("stop") << false;
    QTest::newRow("close") << true;
  }
  void stopOrCloseAtAPauseEndsTheRun() {
    QFETCH(bool, close);
    w_->Editor()->ToggleBreakpoint(kMarkFirst);
    atPause_ = {[&] {
      if (close)
        w_->close();
      else
        w_->ActStop()->trigger();
    }};
    w_->ActDebug()->trigger();
    QCOMPARE(pauses_, size_t(1));
    QVERIFY(!w_->Paused());
    QVERIFY(!w_->ResultPane()->toPlainText().contains(QStringLiteral("done")));
    QCOMPARE(w_->Picture().GetPixel(0, 0) & 0xFFFFFFu, kWhite & 0xFFFFFFu);
    if (close) QTRY_VERIFY(!w_->isVisible());
    else QVERIFY(w_->isVisible());
  }

  // The default script, made small: a breakpoint in Radiance shows the
  // ray's fields, a few steps over go down its body, and after Continue
  // the picture is the one a plain Run draws.
  void defaultScriptBreaksInRadianceAndRendersAsBefore() {
    QString source = QString::fromUtf8(DefaultScriptSource().data(), qsizetype(DefaultScriptSource().size()));
    const QString call = QStringLiteral("Engine_Run(64,64, 10);");
    QVERIFY(source.contains(call));
    source.replace(call, QStringLiteral("SetRandSeed(1);\nEngine_Run(16,16, 2);"));
    TSourceEditor& e = *w_->Editor();
    e.setText(source);
    w_->ActRun()->trigger();
    std::vector<TColor> plain;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) plain.push_back(w_->Picture().GetPixel(x, y));
    w_->Picture().Fill(kWhite);

    const int radiance = int(source.left(source.indexOf(QStringLiteral("PROCEDURE Radiance("))).count(u'\n')) + 1;
    e.ToggleBreakpoint(radiance);
    QStringList rayFields;
    std::vector<int> lines;
    auto step = [&] {
      lines.push_back(e.CurrentLine());
      w_->ActStepOver()->trigger();
    };
    atPause_ = {
        [&] {
          lines.push_back(e.CurrentLine());
          QVERIFY(w_->CallStackPane()->item(0)->text().startsWith(QStringLiteral("Radiance (line")));
          QTreeWidgetItem* r = w_->VariablesPane()->Find(QStringLiteral("Locals"), QStringLiteral("r"));
          QVERIFY(r);
          r->setExpanded(true);
          for (int i = 0; i < r->childCount(); ++i) rayFields << r->child(i)->text(0) + u' ' + r->child(i)->text(2);
          w_->ActStepOver()->trigger();
        },
        step, step,
        [&] {
          lines.push_back(e.CurrentLine());
          e.ToggleBreakpoint(radiance);
          w_->ActContinue()->trigger();
        },
    };
    w_->ActDebug()->trigger();
    QCOMPARE(pauses_, size_t(4));
    QCOMPARE(rayFields, (QStringList{QStringLiteral("Origin TVector"), QStringLiteral("Direction TVector")}));
    QCOMPARE(lines.size(), size_t(4));
    QVERIFY2(lines[0] > radiance, "the header moves to the body's first statement");
    for (size_t i = 1; i < lines.size(); ++i) QVERIFY(lines[i] > lines[i - 1]);
    std::vector<TColor> debugged;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) debugged.push_back(w_->Picture().GetPixel(x, y));
    QVERIFY(debugged == plain);
    QVERIFY(std::count(plain.begin(), plain.end(), kWhite) < int(plain.size()));
  }

  // Pause stops a running script at its next statement; Step Into from an
  // idle window starts a run paused at the first statement, where a
  // breakpoint set takes effect in that run.
  void pauseAndStepIntoFromIdle() {
    w_->Editor()->setText(QString::fromLatin1(kEndless));
    int pausedAt = 0;
    atPause_ = {[&] {
      pausedAt = w_->Editor()->CurrentLine();
      QVERIFY(!w_->ActPause()->isEnabled());
      w_->ActStop()->trigger();
    }};
    QTimer::singleShot(20, this, [this] {
      if (w_->ActPause()->isEnabled()) w_->ActPause()->trigger();
      else {
        w_->ActStop()->trigger();
        QFAIL("Pause is disabled during a debug run");
      }
    });
    w_->ActDebug()->trigger();
    QCOMPARE(pauses_, size_t(1));
    QVERIFY2(pausedAt >= 2 && pausedAt <= 4, qPrintable(QString::number(pausedAt)));

    w_->Editor()->setText(QString::fromLatin1(kScript));
    pauses_ = 0;
    // A breakpoint set at the entry pause takes effect in the same run.
    std::vector<int> lines;
    auto record = [&] {
      lines.push_back(w_->Editor()->CurrentLine());
      if (lines.size() == 1) w_->Editor()->ToggleBreakpoint(kMarkSecond);
      w_->ActContinue()->trigger();
    };
    atPause_ = {record, record, record};
    w_->ActStepInto()->trigger();
    QCOMPARE(pauses_, size_t(3));
    QCOMPARE(lines, (std::vector<int>{9, kMarkSecond, kMarkSecond}));
    QVERIFY(w_->ResultPane()->toPlainText().contains(QStringLiteral("done")));
  }
};

QTEST_MAIN(DebuggerTest)
#include "debugger_test.moc"
