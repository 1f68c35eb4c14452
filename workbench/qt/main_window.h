// TfrmMain, "lumarc": the source editor (memSource), the result pane
// (memResult), the File, Edit, View and Process menus with their commands,
// and the status bar. It owns the run controller, the picture and the other
// two windows.
//
// A run happens inside Run's call: the script's Pump processes the window's
// events, which is where Stop (Ctrl+F2, an application-wide shortcut, so it
// also works from the picture and find windows) and every other command
// arrive while a script runs.
//
// Debug (F5) runs the script with the debugger attached and the editor's
// breakpoints set; Step Into/Over (F7/F8) start such a run paused at its
// first statement. A pause runs a nested event loop inside the debugger's
// OnPaused, so the picture, the result pane and every command stay live;
// the step commands, Continue, Stop and closing the window end it.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <memory>
#include <optional>

#include <zym/debugger.h>

#include "core/document.h"
#include "core/message_position.h"
#include "core/run_controller.h"
#include "core/source_file.h"
#include "core/surface.h"

class QAction;
class QDockWidget;
class QEventLoop;
class QLabel;
class QLineEdit;
class QMenu;
class QSettings;

namespace lumarc {

class ICodeInsight;
class IWorkbenchDialogs;
class TCallStackPane;
class TCodeAssist;
class TOutlinePane;
class TVariablesPane;
class TFindWindow;
class TOutputWindow;
class TSourceEditor;

inline constexpr int kMainClientWidth = 911;
inline constexpr int kMainClientHeight = 573;

// memResult: a read-only memo whose message lines are clickable.
class TResultPane final : public QPlainTextEdit, public IResultPane {
  Q_OBJECT
 public:
  explicit TResultPane(QWidget* parent);
  void Clear() override;
  void AddLine(const zym::UnicodeString& line) override;
  void SetText(const zym::UnicodeString& text) override;

 signals:
  // A click on a line that names a position in the editor's text.
  void PositionClicked(int line, int column);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The position named by the message line under a viewport point.
  std::optional<TMessagePosition> PositionAt(const QPoint& point) const;
};

class TMainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  // `dialogs` must outlive the window; `settings` (may be null) keeps the
  // recent files across sessions.
  explicit TMainWindow(IWorkbenchDialogs& dialogs, QSettings* settings = nullptr, QWidget* parent = nullptr);
  ~TMainWindow() override;

  // The start-up placement of the find and output windows beside this one.
  void PlaceWindows();

  // The commands.
  void RunScript();
  void StopScript();
  // Runs with the debugger; while paused, continues.
  void DebugScript();
  // While paused, resumes with `command`; otherwise a step starts a debug
  // run paused at its first statement.
  void DebugCommand(zym::TDebugCommand command);
  void PauseScript();
  bool Paused() const noexcept { return pauseLoop_ != nullptr; }
  zym::TzymDebugger& Debugger() const noexcept { return *debugger_; }
  void OpenSource();
  // Opens `path` as Open does once its dialog was confirmed.
  bool OpenFile(const QString& path);
  // True once the text was written.
  bool SaveSource();
  void SaveImage();
  void ShowFind();

  TSourceEditor* Editor() const noexcept { return memSource_; }
  TResultPane* ResultPane() const noexcept { return memResult_; }
  TOutputWindow* OutputWindow() const noexcept { return output_.get(); }
  TFindWindow* FindWindow() const noexcept { return find_.get(); }
  TRunController& Controller() noexcept { return *controller_; }
  TPictureSurface& Picture() noexcept { return surface_; }
  const TDocumentState& Document() const noexcept { return document_; }
  const TRecentFiles& RecentFiles() const noexcept { return recent_; }
  QAction* ActRun() const noexcept { return actRun_; }
  QAction* ActStop() const noexcept { return actStop_; }
  QAction* ActDebug() const noexcept { return actDebug_; }
  QAction* ActStepInto() const noexcept { return actStepInto_; }
  QAction* ActStepOver() const noexcept { return actStepOver_; }
  QAction* ActStepOut() const noexcept { return actStepOut_; }
  QAction* ActContinue() const noexcept { return actContinue_; }
  QAction* ActPause() const noexcept { return actPause_; }
  TCallStackPane* CallStackPane() const noexcept { return callStack_; }
  TVariablesPane* VariablesPane() const noexcept { return variables_; }
  QLineEdit* WatchEdit() const noexcept { return watchEdit_; }
  QAction* ActOpen() const noexcept { return actOpen_; }
  QAction* ActSave() const noexcept { return actSave_; }
  QAction* ActSearch() const noexcept { return actSearch_; }
  QAction* ActSaveImage() const noexcept { return actSaveImage_; }
  QLabel* StatusPosition() const noexcept { return statusPosition_; }
  QLabel* StatusProgress() const noexcept { return statusProgress_; }
  QLabel* StatusRunError() const noexcept { return statusRunError_; }
  QWidget* Client() const noexcept { return client_; }
  // The smart editor: live compile, hover, completion, definitions,
  // rename and the outline.
  TCodeAssist& Assist() const noexcept { return *assist_; }
  TOutlinePane* Outline() const noexcept { return outline_; }
  QDockWidget* OutlineDock() const noexcept { return outlineDock_; }
  // A declaration in a unit's file, shown read-only beside the script.
  QDockWidget* DeclarationDock() const noexcept { return declarationDock_; }
  TSourceEditor* DeclarationView() const noexcept { return declarationView_; }
  QAction* ActComplete() const noexcept { return actComplete_; }
  QAction* ActRename() const noexcept { return actRename_; }
  QAction* ActParameterInfo() const noexcept { return actParameterInfo_; }
  QAction* ActGoToDefinition() const noexcept { return actGoToDefinition_; }
  QAction* ActBack() const noexcept { return actBack_; }
  QAction* ActForward() const noexcept { return actForward_; }

 signals:
  // A debug run paused at `line`; the panes show its state.
  void DebugPaused(int line);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildStatusBar();
  void Pump();
  void SetRunning(bool running);
  void UpdateDebugActions();
  void BuildDebugPanes();
  void BuildCodeAssist();
  void ShowDeclaration(const QString& file, int line, int column);
  // The debugger's answer at a pause: runs the nested loop.
  zym::TDebugCommand OnPaused(const zym::TDebugPause& pause);
  // Ends the nested loop of a pause with `command`.
  void Resume(zym::TDebugCommand command);
  void StartDebugRun(bool breakOnEntry);
  void UpdateTitle();
  void UpdateCaretStatus();
  void UpdateRunStatus();
  void ShowRunOutcome();
  void MarkMessageLines();
  void GoToMessage(int line, int column);
  void AddRecent(const QString& path);
  void ScheduleRecentMenu();
  void RebuildRecentMenu();
  void SaveRecent();
  // Asks to save a modified text before it is replaced: false to keep it.
  bool MayReplaceText();

  IWorkbenchDialogs& dialogs_;
  QSettings* settings_;
  TDocumentState document_;
  TRecentFiles recent_;
  TPictureSurface surface_;
  bool hadByteOrderMark_ = false;

  QWidget* client_;
  TSourceEditor* memSource_;
  TResultPane* memResult_;
  std::unique_ptr<TOutputWindow> output_;
  std::unique_ptr<TFindWindow> find_;
  std::unique_ptr<TRunController> controller_;

  QAction* actRun_ = nullptr;
  QAction* actStop_ = nullptr;
  QAction* actDebug_ = nullptr;
  QAction* actStepInto_ = nullptr;
  QAction* actStepOver_ = nullptr;
  QAction* actStepOut_ = nullptr;
  QAction* actContinue_ = nullptr;
  QAction* actPause_ = nullptr;
  QAction* actOpen_ = nullptr;
  QAction* actSave_ = nullptr;
  QAction* actSearch_ = nullptr;
  QAction* actSaveImage_ = nullptr;
  QAction* actComplete_ = nullptr;
  QAction* actRename_ = nullptr;
  QAction* actParameterInfo_ = nullptr;
  QAction* actGoToDefinition_ = nullptr;
  QAction* actBack_ = nullptr;
  QAction* actForward_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QLabel* statusPosition_ = nullptr;
  QLabel* statusProgress_ = nullptr;
  QLabel* statusElapsed_ = nullptr;
  QLabel* statusRunError_ = nullptr;

  QElapsedTimer runTimer_;
  qint64 lastStatusUpdate_ = 0;
  uint64_t pixelsAtStart_ = 0;
  // A close asked for during a run waits until the run has unwound.
  bool closeAfterRun_ = false;
  bool closeConfirmed_ = false;

  zym::Ref<zym::TzymDebugger> debugger_;
  TCallStackPane* callStack_ = nullptr;
  TVariablesPane* variables_ = nullptr;
  QLineEdit* watchEdit_ = nullptr;
  QDockWidget* callStackDock_ = nullptr;
  QDockWidget* variablesDock_ = nullptr;
  TOutlinePane* outline_ = nullptr;
  QDockWidget* outlineDock_ = nullptr;
  QDockWidget* declarationDock_ = nullptr;
  TSourceEditor* declarationView_ = nullptr;
  std::unique_ptr<TCodeAssist> assist_;
  // True from the start of a run until it has unwound.
  bool running_ = false;
  // True while a run with the debugger attached is in progress.
  bool debugging_ = false;
  // The nested loop of the current pause and the command that ends it.
  QEventLoop* pauseLoop_ = nullptr;
  zym::TDebugCommand resumeWith_ = zym::dcContinue;
};

}  // namespace lumarc
