/*
 * Builds the workbench's main window and wires editor, result pane, docks and two floating windows
 * to one run controller and one debugger. A run takes place inside RunScript, on the GUI thread;
 * Pump lets events through meanwhile, so commands can arrive in the middle of it. A debug pause is
 * a nested event loop in OnPaused, which Resume ends with the command to go on with. Local guard
 * objects reset the run and debug state on the way out. Closing during a run is put off until
 * RunScript has finished.
 */
#include "qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/bmp.h"
#include "core/default_script.h"
#include "core/engine_insight.h"
#include "core/message_position.h"
#include "qt/code_assist.h"
#include "qt/debug_panes.h"
#include "qt/dialogs.h"
#include "qt/editor.h"
#include "qt/find_window.h"
#include "qt/outline_pane.h"
#include "qt/output_window.h"

namespace lumarc {

namespace {

// The design layout of the client area: memSource fills it but for the
// margins and the result pane, which keeps its height at the bottom.
constexpr QRect kSourceRect(8, 8, 895, 470);
constexpr QRect kResultRect(8, 479, 895, 89);
// The status bar refreshes its run figures at most this often.
constexpr qint64 kStatusIntervalMs = 100;
constexpr char kRecentFilesKey[] = "recentFiles";

QString ToQString(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}
QString ToQString(const zym::UnicodeString& s) { return ToQString(s.view()); }
zym::UnicodeString ToUnicode(const QString& s) {
  return zym::UnicodeString(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
}
std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(QFile::encodeName(s).toStdString()); }

// The client area, which keeps its two controls anchored as it resizes.
class TClientArea final : public QWidget {
 public:
  TClientArea(QWidget* parent) : QWidget(parent) {}
  QWidget* Source = nullptr;
  QWidget* Result = nullptr;
  QSize sizeHint() const override { return {kMainClientWidth, kMainClientHeight}; }

 protected:
  // Each difference between the design client size and a design rectangle is a fixed margin. A
  // window 100 pixels wider than the design widens both controls by 100; one 100 pixels taller
  // makes Source taller and moves Result down. Source and Result must be set before the first
  // resize event arrives.
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    const int w = width(), h = height();
    // Anchored to all four sides.
    Source->setGeometry(kSourceRect.left(), kSourceRect.top(), std::max(0, w - (kMainClientWidth - kSourceRect.width())),
                        std::max(0, h - (kMainClientHeight - kSourceRect.height())));
    // Anchored left, right and bottom.
    Result->setGeometry(kResultRect.left(), h - (kMainClientHeight - kResultRect.top()),
                        std::max(0, w - (kMainClientWidth - kResultRect.width())), kResultRect.height());
  }
};

}  // namespace

TResultPane::TResultPane(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("memResult"));
  setReadOnly(true);
  setLineWrapMode(NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // In a scroll area the mouse events go to the viewport, so the filter sits there. Tracking makes
  // it report moves with no button held, which the link cursor needs.
  viewport()->installEventFilter(this);
  viewport()->setMouseTracking(true);
}

// Searches the whole line of text under the point, so a click anywhere on a message's line finds
// its position, not only one on the numbers.
std::optional<TMessagePosition> TResultPane::PositionAt(const QPoint& point) const {
  const QString line = cursorForPosition(point).block().text();
  return FindMessagePosition(std::u16string_view(reinterpret_cast<const char16_t*>(line.utf16()), size_t(line.size())));
}

void TResultPane::Clear() { clear(); }

void TResultPane::AddLine(const zym::UnicodeString& line) { appendPlainText(ToQString(line)); }

// Turns CR LF into LF before looking for a break at the end, then drops just one. "a\r\nb\r\n"
// becomes two lines and a later AddLine makes the third; with the last break kept, an empty line
// would stand between them.
void TResultPane::SetText(const zym::UnicodeString& text) {
  QString t = ToQString(text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // A line added later starts its own line, as in the memo.
  if (t.endsWith(u'\n')) t.chop(1);
  setPlainText(t);
}

bool TResultPane::eventFilter(QObject* watched, QEvent* e) {
  if (watched == viewport() && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    // A drag that selected text is no click.
    if (me->button() == Qt::LeftButton && !textCursor().hasSelection()) {
      if (const auto pos = PositionAt(me->position().toPoint())) emit PositionClicked(pos->Line, pos->Column);
    }
  } else if (watched == viewport() && e->type() == QEvent::MouseMove) {
    // A line that leads somewhere looks like a link.
    const bool link = PositionAt(static_cast<QMouseEvent*>(e)->position().toPoint()).has_value();
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
  }
  return QPlainTextEdit::eventFilter(watched, e);
}

// The build steps follow their dependencies. BuildActions comes first because later steps connect
// or list its actions. BuildCodeAssist makes the outline dock that BuildMenus takes an entry from,
// and the assist_ that SetRunning calls. BuildMenus makes the menu that RebuildRecentMenu fills.
// settings may be null; the recent files are then neither read nor stored.
TMainWindow::TMainWindow(IWorkbenchDialogs& dialogs, QSettings* settings, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), settings_(settings) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QString::fromLatin1(kMainCaption));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  auto* client = new TClientArea(this);
  client_ = client;
  setCentralWidget(client_);
  memSource_ = new TSourceEditor(client_);
  memSource_->setObjectName(QStringLiteral("memSource"));
  memResult_ = new TResultPane(client_);
  client->Source = memSource_;
  client->Result = memResult_;

  output_ = std::make_unique<TOutputWindow>(surface_);
  find_ = std::make_unique<TFindWindow>(*memSource_, dialogs_);

  TRunControllerHost host;
  host.Pump = [this] { Pump(); };
  host.ShowOutput = [this] {
    output_->show();
    output_->raise();
  };
  controller_ = std::make_unique<TRunController>(*memResult_, surface_, std::move(host));
  debugger_ = zym::MakeRef<zym::TzymDebugger>();
  debugger_->Handler = [this](zym::TzymDebugger&, const zym::TDebugPause& pause) { return OnPaused(pause); };

  memSource_->setText(QString::fromUtf8(DefaultScriptSource().data(), qsizetype(DefaultScriptSource().size())));
  // Connected after the default script went in, so Modified starts false.
  connect(memSource_, &QsciScintilla::textChanged, this, [this] {
    document_.NoteEdited();
    find_->NoteTextChanged();
    UpdateTitle();
  });
  connect(memSource_, &QsciScintilla::cursorPositionChanged, this, &TMainWindow::UpdateCaretStatus);
  connect(memSource_, &TSourceEditor::FileDropped, this, [this](const QString& path) { OpenFile(path); });
  connect(memResult_, &TResultPane::PositionClicked, this, &TMainWindow::GoToMessage);
  connect(memSource_, &TSourceEditor::BreakpointToggled, this, [this](int line, bool set) {
    // A debug run picks the change up at once; others get the editor's
    // breakpoints when they start.
    if (!debugging_) return;
    if (set)
      debugger_->SetBreakpoint(zym::UnicodeString(), line);
    else
      debugger_->RemoveBreakpoint(zym::UnicodeString(), line);
  });

  BuildActions();
  BuildDebugPanes();
  BuildCodeAssist();
  BuildMenus();
  BuildStatusBar();
  SetRunning(false);
  if (settings_) {
    std::vector<std::string> items;
    for (const QString& f : settings_->value(kRecentFilesKey).toStringList()) items.push_back(f.toStdString());
    recent_.Assign(items);
  }
  RebuildRecentMenu();
  resize(kMainClientWidth, kMainClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

TMainWindow::~TMainWindow() {
  // The live compile ends first, so the engine is busy on one thread only;
  // the controller ends a run left running; the windows it paints go after.
  assist_.reset();
  controller_.reset();
  // The handler captures this window, and the debugger is held by a counted reference, so another
  // holder could keep it past this point; it must not call back by then.
  debugger_->Handler = nullptr;
}

void TMainWindow::BuildActions() {
  // A null slot leaves the connecting to the caller: for SaveSource, which returns a value, for
  // debug commands, which pass an argument, and for the editing actions, whose receiver assist_
  // does not exist yet.
  auto make = [this](const char* name, const char* caption, const QKeySequence& key, void (TMainWindow::*slot)()) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    if (slot) connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    addAction(a);
    return a;
  };
  actRun_ = make("actRun", "&Run", QKeySequence(Qt::Key_F9), &TMainWindow::RunScript);
  actStop_ = make("actStop", "&Stop", QKeySequence(Qt::CTRL | Qt::Key_F2), &TMainWindow::StopScript);
  actOpen_ = make("actOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), &TMainWindow::OpenSource);
  actSave_ = make("actSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), nullptr);
  connect(actSave_, &QAction::triggered, this, [this] { SaveSource(); });
  actSearch_ = make("actSearch", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F), &TMainWindow::ShowFind);
  actSaveImage_ = make("actSaveImage", "Save &Image As...", QKeySequence(Qt::CTRL | Qt::Key_I), &TMainWindow::SaveImage);
  // Run and Stop work from every window of the application: while a script
  // runs, the picture window usually has the focus.
  actRun_->setShortcutContext(Qt::ApplicationShortcut);
  actStop_->setShortcutContext(Qt::ApplicationShortcut);

  actDebug_ = make("actDebug", "&Debug", QKeySequence(Qt::Key_F5), &TMainWindow::DebugScript);
  actStepInto_ = make("actStepInto", "Step &Into", QKeySequence(Qt::Key_F7), nullptr);
  actStepOver_ = make("actStepOver", "Step &Over", QKeySequence(Qt::Key_F8), nullptr);
  actStepOut_ = make("actStepOut", "Step O&ut", QKeySequence(Qt::SHIFT | Qt::Key_F8), nullptr);
  actContinue_ = make("actContinue", "&Continue", QKeySequence(), nullptr);
  actPause_ = make("actPause", "&Pause", QKeySequence(), &TMainWindow::PauseScript);
  connect(actStepInto_, &QAction::triggered, this, [this] { DebugCommand(zym::dcStepInto); });
  connect(actStepOver_, &QAction::triggered, this, [this] { DebugCommand(zym::dcStepOver); });
  connect(actStepOut_, &QAction::triggered, this, [this] { DebugCommand(zym::dcStepOut); });
  connect(actContinue_, &QAction::triggered, this, [this] { DebugCommand(zym::dcContinue); });
  for (QAction* a : {actDebug_, actStepInto_, actStepOver_, actStepOut_, actContinue_, actPause_})
    a->setShortcutContext(Qt::ApplicationShortcut);

  actComplete_ = make("actComplete", "&Complete", QKeySequence(Qt::CTRL | Qt::Key_Space), nullptr);
  actParameterInfo_ =
      make("actParameterInfo", "&Parameter Info", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space), nullptr);
  actRename_ = make("actRename", "Re&name Symbol...", QKeySequence(Qt::Key_F2), nullptr);
  actGoToDefinition_ = make("actGoToDefinition", "Go to &Definition", QKeySequence(Qt::Key_F12), nullptr);
  actBack_ = make("actBack", "&Back", QKeySequence(Qt::ALT | Qt::Key_Left), nullptr);
  actForward_ = make("actForward", "&Forward", QKeySequence(Qt::ALT | Qt::Key_Right), nullptr);
}

void TMainWindow::BuildCodeAssist() {
  outline_ = new TOutlinePane(this);
  outlineDock_ = new QDockWidget(QStringLiteral("Outline"), this);
  outlineDock_->setObjectName(QStringLiteral("dockOutline"));
  outlineDock_->setWidget(outline_);
  addDockWidget(Qt::LeftDockWidgetArea, outlineDock_);
  // Shown from the View menu, so the window starts with its own layout.
  outlineDock_->hide();
  assist_ = std::make_unique<TCodeAssist>(*memSource_, *outline_, dialogs_, this);
  assist_->SetInsight(std::make_unique<TEngineInsight>());
  connect(actComplete_, &QAction::triggered, assist_.get(), &TCodeAssist::Complete);
  connect(actParameterInfo_, &QAction::triggered, assist_.get(), &TCodeAssist::ShowSignature);
  connect(actRename_, &QAction::triggered, assist_.get(), &TCodeAssist::RenameSymbol);
  connect(actGoToDefinition_, &QAction::triggered, assist_.get(), &TCodeAssist::GoToDefinition);
  connect(actBack_, &QAction::triggered, assist_.get(), &TCodeAssist::GoBack);
  connect(actForward_, &QAction::triggered, assist_.get(), &TCodeAssist::GoForward);
  connect(assist_.get(), &TCodeAssist::Note, this, [this](const QString& text) { statusBar()->showMessage(text, 5000); });
  declarationView_ = new TSourceEditor(this);
  declarationView_->setObjectName(QStringLiteral("memDeclaration"));
  declarationView_->setReadOnly(true);
  // Breakpoints are the script's; a file dropped here opens as on the editor.
  declarationView_->setMarginSensitivity(TSourceEditor::kMarkerMargin, false);
  connect(declarationView_, &TSourceEditor::FileDropped, this, [this](const QString& path) { OpenFile(path); });
  declarationDock_ = new QDockWidget(QStringLiteral("Declaration"), this);
  declarationDock_->setObjectName(QStringLiteral("dockDeclaration"));
  declarationDock_->setWidget(declarationView_);
  addDockWidget(Qt::BottomDockWidgetArea, declarationDock_);
  declarationDock_->hide();
  connect(assist_.get(), &TCodeAssist::DeclaredInFile, this, &TMainWindow::ShowDeclaration);
  auto history = [this] {
    actBack_->setEnabled(assist_->CanGoBack());
    actForward_->setEnabled(assist_->CanGoForward());
  };
  connect(assist_.get(), &TCodeAssist::HistoryChanged, this, history);
  history();
}

void TMainWindow::BuildDebugPanes() {
  callStack_ = new TCallStackPane(this);
  variables_ = new TVariablesPane(this);
  auto dock = [this](QDockWidget*& d, const char* name, const char* caption, QWidget* pane) {
    d = new QDockWidget(QString::fromLatin1(caption), this);
    d->setObjectName(QString::fromLatin1(name));
    d->setWidget(pane);
    addDockWidget(Qt::RightDockWidgetArea, d);
    // Shown by the first debug run, so the window keeps its layout until then.
    d->hide();
  };
  // The variables pane with the line that adds a watch above it.
  auto* values = new QWidget(this);
  auto* layout = new QVBoxLayout(values);
  layout->setContentsMargins(0, 0, 0, 0);
  watchEdit_ = new QLineEdit(values);
  watchEdit_->setObjectName(QStringLiteral("edtWatch"));
  watchEdit_->setPlaceholderText(QStringLiteral("Add watch"));
  connect(watchEdit_, &QLineEdit::returnPressed, this, [this] {
    variables_->AddWatch(watchEdit_->text());
    watchEdit_->clear();
  });
  layout->addWidget(watchEdit_);
  layout->addWidget(variables_);
  dock(callStackDock_, "dockCallStack", "Call Stack", callStack_);
  dock(variablesDock_, "dockVariables", "Variables", values);
  connect(callStack_, &TCallStackPane::FrameSelected, this, [this](int frame) {
    if (Paused()) variables_->Show(*debugger_, frame);
  });
}

// Shows a declaration from another file in the read-only second editor, leaving the script and its
// caret alone. The file is loaded before any widget is touched, so a failed load leaves the
// earlier declaration in place.
void TMainWindow::ShowDeclaration(const QString& file, int line, int column) {
  TSourceText source;
  try {
    source = LoadSourceFile(ToPath(file));
  } catch (const ESourceFileError&) {
    // The status bar has said where it is; there is nothing to show.
    return;
  }
  declarationView_->setReadOnly(false);
  declarationView_->setText(ToQString(source.Text));
  declarationView_->setReadOnly(true);
  declarationDock_->setWindowTitle(QStringLiteral("Declaration: %1").arg(QFileInfo(file).fileName()));
  declarationDock_->show();
  declarationView_->GoToLineColumn(line, column);
  declarationView_->setFirstVisibleLine(std::max(0, line - 3));
}

void TMainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(actOpen_);
  recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
  file->addAction(actSave_);
  file->addAction(actSaveImage_);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(actSearch_);
  edit->addSeparator();
  edit->addAction(actComplete_);
  edit->addAction(actParameterInfo_);
  edit->addAction(actRename_);
  QMenu* process = menuBar()->addMenu(QStringLiteral("&Process"));
  process->addAction(actRun_);
  process->addAction(actStop_);
  QMenu* debug = menuBar()->addMenu(QStringLiteral("&Debug"));
  for (QAction* a : {actDebug_, actStepInto_, actStepOver_, actStepOut_, actContinue_, actPause_}) debug->addAction(a);
  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  for (QAction* a : {actGoToDefinition_, actBack_, actForward_}) search->addAction(a);
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  // The dock's own toggle action is used, so its check mark follows the dock when the user closes
  // it by its title bar.
  QAction* showOutline = outlineDock_->toggleViewAction();
  showOutline->setText(QStringLiteral("&Outline"));
  showOutline->setObjectName(QStringLiteral("actOutline"));
  showOutline->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  view->addAction(showOutline);
  view->addSeparator();
  view->addAction(QStringLiteral("Zoom &In"), QKeySequence::ZoomIn, memSource_, [this] { memSource_->zoomIn(); });
  view->addAction(QStringLiteral("Zoom &Out"), QKeySequence::ZoomOut, memSource_, [this] { memSource_->zoomOut(); });
  view->addAction(QStringLiteral("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), memSource_,
                  [this] { memSource_->zoomTo(0); });
}

void TMainWindow::BuildStatusBar() {
  statusPosition_ = new QLabel(QStringLiteral("Ln 1, Col 1"), this);
  statusProgress_ = new QLabel(this);
  statusElapsed_ = new QLabel(this);
  statusRunError_ = new QLabel(this);
  // ShowRunOutcome writes a link of the form line:column, say 12:5, and the handler below splits
  // it at the colon into GoToMessage(12, 5). Rich text is set outright, so a message without a
  // link also gets its escapes turned back into characters.
  statusRunError_->setTextFormat(Qt::RichText);
  statusRunError_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(statusRunError_, &QLabel::linkActivated, this, [this](const QString& link) {
    const QStringList parts = link.split(u':');
    if (parts.size() == 2) GoToMessage(parts[0].toInt(), parts[1].toInt());
  });
  statusBar()->addWidget(statusPosition_);
  statusBar()->addWidget(statusRunError_, 1);
  statusBar()->addPermanentWidget(statusProgress_);
  statusBar()->addPermanentWidget(statusElapsed_);
}

// Works from frame geometry, so title bars and borders count. With the main window at left 100 and
// 900 wide, an output window 400 wide goes to 100 + 900 - 400 - 20 = 580, which leaves 20 pixels
// at the right.
void TMainWindow::PlaceWindows() {
  const QRect main = frameGeometry();
  find_->move(main.left() + 20, main.top() + 50);
  output_->move(main.left() + main.width() - output_->frameGeometry().width() - 20, main.top() + 50);
}

// Called by the controller during a run. processEvents delivers clicks, keys and close requests,
// so StopScript, OpenFile or closeEvent can be entered from here while RunScript is still on the
// stack; changes to those methods have to allow for that.
void TMainWindow::Pump() {
  output_->Refresh();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  const qint64 now = runTimer_.elapsed();
  if (now - lastStatusUpdate_ >= kStatusIntervalMs) {
    lastStatusUpdate_ = now;
    UpdateRunStatus();
  }
}

void TMainWindow::SetRunning(bool running) {
  running_ = running;
  // The live compile waits while a script runs.
  if (running)
    assist_->NoteRunStarted();
  else
    assist_->NoteRunEnded();
  actRun_->setEnabled(!running);
  actStop_->setEnabled(running);
  UpdateDebugActions();
}

// Three states decide. Idle enables Debug, Step Into and Step Over; running without a pause
// enables only Pause, and that only for a debug run; paused enables everything but Pause.
void TMainWindow::UpdateDebugActions() {
  const bool running = running_;
  const bool paused = Paused();
  // Debug continues a paused run; the steps start a run paused at entry.
  actDebug_->setEnabled(!running || paused);
  actStepInto_->setEnabled(!running || paused);
  actStepOver_->setEnabled(!running || paused);
  actStepOut_->setEnabled(paused);
  actContinue_->setEnabled(paused);
  actPause_->setEnabled(running && debugging_ && !paused);
}

void TMainWindow::DebugScript() {
  if (Paused()) {
    Resume(zym::dcContinue);
  } else if (!controller_->Running()) {
    StartDebugRun(false);
  }
}

// While paused, the command is passed on to the run. With no run, only Step Into and Step Over do
// something: they start one that breaks at entry. In a run that is not paused, nothing happens.
void TMainWindow::DebugCommand(zym::TDebugCommand command) {
  if (Paused()) {
    Resume(command);
  } else if (!controller_->Running() && (command == zym::dcStepInto || command == zym::dcStepOver)) {
    StartDebugRun(true);
  }
}

void TMainWindow::PauseScript() {
  if (debugging_ && !Paused()) debugger_->Pause();
}

// Sets the debugger up from the editor's state and stays in RunScript until the run is over.
// Breakpoints are copied afresh on each start, since toggles outside a debug run reach only the
// editor.
void TMainWindow::StartDebugRun(bool breakOnEntry) {
  // The live compile ends before the debugger is set up for the run.
  assist_->NoteRunStarted();
  debugger_->ClearBreakpoints();
  for (int line : memSource_->BreakpointLines()) debugger_->SetBreakpoint(zym::UnicodeString(), line);
  debugger_->SetBreakOnEntry(breakOnEntry);
  callStackDock_->show();
  variablesDock_->show();
  controller_->SetDebugger(debugger_.get());
  debugging_ = true;
  // Puts things back on every way out of RunScript, an exception included, so the next plain run
  // starts without the debugger and without a break at entry.
  struct TDebugEnd {
    TMainWindow* w;
    ~TDebugEnd() {
      w->debugging_ = false;
      w->controller_->SetDebugger(nullptr);
      w->debugger_->SetBreakOnEntry(false);
      w->UpdateDebugActions();
    }
  } debugEnd{this};
  RunScript();
}

// The debugger calls this from within the running script and goes on with the command it returns.
// The nested loop keeps the windows responsive meanwhile; Resume stores the command and ends the
// loop.
zym::TDebugCommand TMainWindow::OnPaused(const zym::TDebugPause& pause) {
  // Only the main script's lines are in the editor; a pause in a unit
  // shows its frames and values without a line mark.
  memSource_->MarkCurrentLine(pause.Pos.InMainScript() ? pause.Pos.Line : 0);
  callStack_->Show(debugger_->CallStack());
  variables_->Show(*debugger_, 0);
  output_->Refresh();
  UpdateRunStatus();
  QEventLoop loop;
  // Points at a local, so it is cleared as soon as exec returns; from then on Resume finds no
  // pause and does nothing.
  pauseLoop_ = &loop;
  // What the run goes on with if the loop ends without Resume, for instance when the application
  // quits.
  resumeWith_ = zym::dcContinue;
  UpdateDebugActions();
  emit DebugPaused(pause.Pos.Line);
  loop.exec();
  pauseLoop_ = nullptr;
  variables_->ClearValues();
  callStack_->ClearFrames();
  memSource_->MarkCurrentLine(0);
  UpdateDebugActions();
  return resumeWith_;
}

// Does nothing without a pause, so StopScript can call it for any run. quit only asks the loop to
// end: the script goes on once control is back in OnPaused.
void TMainWindow::Resume(zym::TDebugCommand command) {
  if (!pauseLoop_) return;
  resumeWith_ = command;
  pauseLoop_->quit();
}

void TMainWindow::UpdateTitle() { setWindowTitle(QString::fromStdString(document_.Title())); }

// Subtracts the count noted when the run began, so only this run's pixels show; 0 leaves the label
// empty. An elapsed time of 12345 ms reads 12.3 s.
void TMainWindow::UpdateRunStatus() {
  const uint64_t pixels = controller_->PixelsDrawn() - pixelsAtStart_;
  statusProgress_->setText(pixels ? QStringLiteral("%1 pixels").arg(pixels) : QString());
  statusElapsed_->setText(QStringLiteral("%1 s").arg(double(runTimer_.elapsed()) / 1000.0, 0, 'f', 1));
}

// Returns only when the run is over. Meanwhile it can be entered again through Pump or a pause;
// that inner call takes the first branch and leaves, and the outer call does the finishing work.
void TMainWindow::RunScript() {
  if (controller_->Running()) {
    // A paused run must go on to see the stop.
    Resume(zym::dcStop);
    // Only reached from code: the command is disabled during a run. The
    // controller stops the running script and starts this one once it
    // has unwound.
    controller_->Run(ToUnicode(memSource_->text()));
    return;
  }
  memSource_->ClearMessageMarks();
  statusRunError_->clear();
  pixelsAtStart_ = controller_->PixelsDrawn();
  runTimer_.start();
  // runTimer_ has just restarted from 0, so the time of the last run's final update, perhaps far
  // larger, would hold back the labels.
  lastStatusUpdate_ = 0;
  SetRunning(true);
  // The guard runs at the very end, after the outcome is shown, and also if an exception of
  // another type escapes, so Run cannot stay disabled.
  struct TRunEnd {
    TMainWindow* w;
    ~TRunEnd() { w->SetRunning(false); }
  } runEnd{this};
  try {
    controller_->Run(ToUnicode(memSource_->text()));
  } catch (const zym::Exception& e) {
    dialogs_.ShowError(this, ToQString(e.Message()));
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  output_->Refresh();
  UpdateRunStatus();
  ShowRunOutcome();
  // closeEvent refused to close during the run and left this note. The close is queued so that it
  // happens after this method and its guard are done, and closeConfirmed_ spares the user the same
  // question again.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    closeConfirmed_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TMainWindow::ShowRunOutcome() {
  MarkMessageLines();
  // A run-time error stays out of the result pane (which shows only what
  // the script wrote); the status bar shows it, as a link to its line. A
  // stop the user asked for is no error and shows nothing.
  zym::IzymProgramExecution* run = controller_->CurrentExecution();
  if (!run || run->Msgs().Count() == 0 || run->ProgramState() == zym::psStopRequested) return;
  // Trimming before the first line is taken drops leading breaks, which would otherwise make that
  // line empty.
  QString text = ToQString(run->Msgs().Describe()).trimmed();
  text = text.section(u'\n', 0, 0).trimmed();
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
  if (const auto pos = FindMessagePosition(view)) {
    memSource_->MarkMessageLine(pos->Line);
    // The message goes in last: arg replaces the lowest-numbered marker left, so a %1 inside the
    // message text is out of its reach. Escaping keeps an angle bracket in the message from being
    // read as a tag.
    statusRunError_->setText(QStringLiteral("<a href=\"%1:%2\">%3</a>")
                                 .arg(pos->Line)
                                 .arg(pos->Column)
                                 .arg(text.toHtmlEscaped()));
  } else {
    statusRunError_->setText(text.toHtmlEscaped());
  }
}

// Reads the positions back out of the pane's text with the same FindMessagePosition as the click
// handler, so the lines it marks are the ones the pane's links lead to.
void TMainWindow::MarkMessageLines() {
  for (QTextBlock b = memResult_->document()->firstBlock(); b.isValid(); b = b.next()) {
    const QString line = b.text();
    const std::u16string_view view(reinterpret_cast<const char16_t*>(line.utf16()), size_t(line.size()));
    if (const auto pos = FindMessagePosition(view)) memSource_->MarkMessageLine(pos->Line);
  }
}

void TMainWindow::UpdateCaretStatus() {
  const auto [line, column] = memSource_->CaretLineColumn();
  statusPosition_->setText(QStringLiteral("Ln %1, Col %2").arg(line).arg(column));
}

void TMainWindow::GoToMessage(int line, int column) {
  memSource_->GoToLineColumn(line, column);
  // The editor reports caret moves once it repaints; the status shows the
  // new place at once.
  UpdateCaretStatus();
  memSource_->setFocus();
  activateWindow();
}

// Stop comes before Resume, so the run is already told to stop when a paused script goes on.
// Without Resume, a paused run would stay in OnPaused's loop and not get to see the request.
void TMainWindow::StopScript() {
  controller_->Stop();
  Resume(zym::dcStop);
}

void TMainWindow::OpenSource() {
  const QString path = dialogs_.AskOpenSource(this);
  if (!path.isEmpty()) OpenFile(path);
}

// True means the text may go. A Yes counts only if SaveSource succeeds; a cancelled file dialog or
// a failed write returns false and keeps the edits.
bool TMainWindow::MayReplaceText() {
  if (!document_.Modified()) return true;
  switch (dialogs_.AskSaveChanges(this)) {
    case TSaveAnswer::Cancel:
      return false;
    case TSaveAnswer::No:
      return true;
    case TSaveAnswer::Yes:
      return SaveSource();
  }
  return false;
}

// Loads first and asks second, so a file that cannot be read brings no question about unsaved
// edits. Returns false with the editor's text untouched if the load fails or the user backs out;
// from setText on, the old text is gone.
bool TMainWindow::OpenFile(const QString& path) {
  TSourceText source;
  try {
    source = LoadSourceFile(ToPath(path));
  } catch (const ESourceFileError& e) {
    // The editor keeps its text.
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return false;
  }
  // Opening replaces the text: unsaved edits are offered for saving first.
  if (!MayReplaceText()) return false;
  // Sets the break that newly typed lines will get, to match the file's; it does not convert the
  // text.
  memSource_->setEolMode(source.Breaks == TLineBreaks::CrLf ? QsciScintilla::EolWindows
                         : source.Breaks == TLineBreaks::Cr ? QsciScintilla::EolMac
                                                            : QsciScintilla::EolUnix);
  memSource_->setText(ToQString(source.Text));
  memSource_->ClearMessageMarks();
  assist_->NoteNewText();
  assist_->SetScriptFile(path);
  StopScript();
  // Must come after setText: the textChanged handler has just noted an edit there, and this marks
  // the document as unmodified again.
  document_.NoteOpenedOrSaved(path.toStdString());
  hadByteOrderMark_ = source.HadByteOrderMark;
  AddRecent(path);
  UpdateTitle();
  if (source.ReadAsLatin1) dialogs_.ShowMessage(this, QString::fromStdString(Latin1Notice(path.toStdString())));
  return true;
}

// Asks for a path each time, offering the current file name. The document takes the new name only
// after the write has succeeded. hadByteOrderMark_ is what OpenFile noted, passed on so that the
// writer knows how the file began.
bool TMainWindow::SaveSource() {
  const QString path = dialogs_.AskSaveSource(this, QString::fromStdString(document_.FileName()));
  if (path.isEmpty()) return false;
  try {
    SaveSourceFile(ToPath(path), memSource_->Text16(), hadByteOrderMark_);
  } catch (const ESourceFileError& e) {
    // Modified stays set: the text is still only in the editor.
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return false;
  }
  document_.NoteOpenedOrSaved(path.toStdString());
  assist_->SetScriptFile(path);
  AddRecent(path);
  UpdateTitle();
  return true;
}

void TMainWindow::SaveImage() {
  const QString path = dialogs_.AskSaveImage(this);
  if (path.isEmpty()) return;
  try {
    SavePictureBmp(surface_, ToPath(path));
  } catch (const EPictureFileError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

void TMainWindow::ShowFind() {
  find_->show();
  find_->raise();
  find_->activateWindow();
}

// Stored as an absolute path, so an entry does not depend on the working directory of the moment.
void TMainWindow::AddRecent(const QString& path) {
  recent_.Add(QFileInfo(path).absoluteFilePath().toStdString());
  ScheduleRecentMenu();
  SaveRecent();
}

void TMainWindow::ScheduleRecentMenu() {
  // Not at once: the change may come from one of the menu's own entries,
  // still being triggered, which rebuilding the menu deletes.
  QMetaObject::invokeMethod(this, &TMainWindow::RebuildRecentMenu, Qt::QueuedConnection);
}

void TMainWindow::RebuildRecentMenu() {
  recentMenu_->clear();
  for (const std::string& item : recent_.Items()) {
    const QString path = QString::fromStdString(item);
    recentMenu_->addAction(path, this, [this, path] {
      // An entry goes only if opening failed and the file no longer exists. Backing out of the
      // save question also makes OpenFile return false, but then the file is there and the entry
      // stays.
      if (!OpenFile(path) && !QFileInfo::exists(path)) {
        recent_.Remove(path.toStdString());
        SaveRecent();
        ScheduleRecentMenu();
      }
    });
  }
  recentMenu_->setEnabled(!recent_.Items().empty());
}

void TMainWindow::SaveRecent() {
  if (!settings_) return;
  QStringList items;
  for (const std::string& item : recent_.Items()) items << QString::fromStdString(item);
  settings_->setValue(kRecentFilesKey, items);
}

// Takes up to two passes. Without a run, the first asks about unsaved edits and closes. With a
// run, it stops the script and refuses the event; RunScript then sets closeConfirmed_ and queues a
// second close, which skips the question.
void TMainWindow::closeEvent(QCloseEvent* e) {
  if (!closeConfirmed_) {
    struct TSteps final : ICloseSteps {
      TMainWindow& w;
      explicit TSteps(TMainWindow& window) : w(window) {}
      TSaveAnswer AskSaveChanges() override { return w.dialogs_.AskSaveChanges(&w); }
      void Stop() override { w.StopScript(); }
      bool Save() override { return w.SaveSource(); }
    } steps(*this);
    if (!DecideClose(document_.Modified(), steps)) {
      e->ignore();
      return;
    }
    if (controller_->Running()) {
      // The script's frames are still on the stack below this call: the
      // window closes once the run has unwound.
      closeAfterRun_ = true;
      StopScript();
      e->ignore();
      return;
    }
  }
  // Reset so that a window shown again later asks about its edits anew.
  closeConfirmed_ = false;
  try {
    controller_->FinishCurrent();
  } catch (const zym::Exception&) {
    // A finalization that failed has nothing left to show.
  }
  // Neither window was given this one as its parent, so each is closed here or it would stay open.
  find_->close();
  output_->close();
  e->accept();
}

}  // namespace lumarc
