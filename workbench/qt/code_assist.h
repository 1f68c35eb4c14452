// The editor's smart commands over a code-insight service: the live
// compile (a quiet period after the last keystroke, never during a run)
// with its messages underlined and its outline shown, hover texts, the
// completion popup, call tips of the call being written, go to definition
// with back and forward, and rename.
//
// The live compile runs on a thread of its own, so typing never waits for
// it; a keystroke during it cancels it, and the newer text is compiled
// after the next quiet period. The service answers one thread at a time:
// a command waits for a compile in flight (it takes milliseconds), then
// compiles on the window's thread a text that changed since, so that its
// answers match the text the editor holds. A run first cancels the compile
// in flight, so the engine is never busy on two threads at once; during a
// run (whose pumped events may reach the commands) they answer from the
// last compile.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

#include "core/code_insight_client.h"
#include "core/live_compile.h"
#include "core/navigation.h"

class QThread;

namespace lumarc {

class IWorkbenchDialogs;
class TOutlinePane;
class TSourceEditor;

class TCodeAssist final : public QObject {
  Q_OBJECT
 public:
  // The id of the completion list among the editor's user lists.
  static constexpr int kCompletionList = 1;

  // `editor`, `dialogs` and `outline` must outlive the assist; `window` is
  // the dialogs' parent.
  TCodeAssist(TSourceEditor& editor, TOutlinePane& outline, IWorkbenchDialogs& dialogs, QWidget* window);
  ~TCodeAssist() override;

  // The service the commands ask; without one they do nothing.
  void SetInsight(std::unique_ptr<ICodeInsight> insight);
  ICodeInsight* Insight() const noexcept { return insight_.get(); }

  void NoteRunStarted();
  void NoteRunEnded();
  // A text that replaced the whole document (Open): the way back and
  // forward lead nowhere in it.
  void NoteNewText();
  // The file the text was opened from or saved to: its units are looked
  // for beside it.
  void SetScriptFile(const QString& path);
  // Compiles the editor's text for a command's answers when it changed
  // since the last compile; false during a run or without a service. The
  // underlines wait for the quiet period: a "." just typed would otherwise
  // flash its message before the name after it is written.
  bool CompileIfChanged();
  // Ends the quiet period at once: compiles on this thread, underlines,
  // fills the outline.
  void CompileNow();
  // Compiles that answered so far (the live ones and those the commands
  // asked for).
  int Compiles() const noexcept { return compiles_; }
  // True while a live compile runs on its thread.
  bool Compiling() const noexcept { return worker_ != nullptr; }
  // True while a live compile is waiting for the quiet period to end.
  bool CompileScheduled() const noexcept { return timer_.isActive(); }

  // The hover text at a place: the underlined messages there, then the
  // declaration of the name there.
  QString HoverTextAt(int line, int column);
  // The completion popup at the caret.
  void Complete();
  // Go to definition of the name at the caret or at a place.
  void GoToDefinition();
  void GoToDefinitionAt(int line, int column);
  void GoBack();
  void GoForward();
  bool CanGoBack() const noexcept { return history_.CanGoBack(); }
  bool CanGoForward() const noexcept { return history_.CanGoForward(); }
  // The call tip of the call being written at the caret: the routine's
  // declaration with the argument's parameter highlighted.
  void ShowSignature();
  // Rename Symbol: asks for the new name of the symbol at the caret and
  // changes all its occurrences as one undo step.
  void RenameSymbol();

 signals:
  // A short note for the status bar (where a definition is, why nothing
  // happened).
  void Note(const QString& text);
  // Go to definition found the declaration in another file.
  void DeclaredInFile(const QString& file, int line, int column);
  // The back and forward commands became available or not.
  void HistoryChanged();

 private:
  void NoteEdited();
  void Arm();
  // The quiet period ended: starts the live compile on its thread.
  void StartCompile();
  // Takes the live compile's outcome once its thread has ended.
  void Collect();
  // Ends a compile in flight, first cancelling it when asked.
  void AwaitCompile(bool cancel);
  void CancelAndWait();
  void ShowAnswers();
  // Has the service compile the editor's text on this thread unless its
  // answers are about that text already.
  void Refresh();
  void ShowHover(int line, int column);
  void Insert(const QString& name);
  QString NameAt(int line, int column) const;

  TSourceEditor& editor_;
  TOutlinePane& outline_;
  IWorkbenchDialogs& dialogs_;
  QWidget* window_;
  std::unique_ptr<ICodeInsight> insight_;
  QString scriptFile_;
  TLiveCompileSchedule schedule_;
  TNavigationHistory history_;
  QTimer timer_;
  QElapsedTimer clock_;
  bool running_ = false;
  // The call tip shown is a hover's (not a call's).
  bool hoverTip_ = false;
  int compiles_ = 0;
  // The edit count of the text the service's answers are about.
  uint64_t answersFor_ = ~uint64_t(0);
  // The live compile in flight, the edit count of its text and, once its
  // thread has ended, whether it answered.
  QThread* worker_ = nullptr;
  uint64_t workerFor_ = 0;
  uint64_t workerSerial_ = 0;
  std::atomic<bool> workerAnswered_{false};
};

}  // namespace lumarc
