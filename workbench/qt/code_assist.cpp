#include "qt/code_assist.h"

#include <QStringList>
#include <QDeadlineTimer>
#include <QThread>

#include "core/code_words.h"
#include "qt/dialogs.h"
#include "qt/editor.h"
#include "qt/outline_pane.h"

namespace lumarc {

namespace {

// The live compile's thread: the compiler's nesting limit is taken from
// the thread's real stack, so it gets as much as the window's thread.
constexpr uint kCompileStackBytes = 16u << 20;
// How often a cancel is repeated while waiting for the compile to end.
constexpr int kCancelRepeatMs = 10;

QString ToQString(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }
std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

}  // namespace

TCodeAssist::TCodeAssist(TSourceEditor& editor, TOutlinePane& outline, IWorkbenchDialogs& dialogs, QWidget* window)
    : editor_(editor), outline_(outline), dialogs_(dialogs), window_(window) {
  clock_.start();
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (schedule_.Wait(clock_.elapsed()) == 0)
      StartCompile();
    else
      Arm();
  });
  connect(&editor_, &QsciScintilla::textChanged, this, &TCodeAssist::NoteEdited);
  connect(&editor_, &TSourceEditor::HoverStarted, this, &TCodeAssist::ShowHover);
  connect(&editor_, &TSourceEditor::HoverEnded, this, [this] {
    // The mouse moving on takes its own tip away, not a call's.
    if (hoverTip_) editor_.HideCallTip();
    hoverTip_ = false;
  });
  connect(&editor_, &TSourceEditor::DefinitionClicked, this, &TCodeAssist::GoToDefinitionAt);
  connect(&editor_, &QsciScintillaBase::SCN_CHARADDED, this, [this](int c) {
    if (!insight_) return;
    // A member list opens by itself after a "."; a call's tip after its
    // "(" and each ",", and goes with its ")".
    if (c != '.' && c != '(' && c != ',' && c != ')') return;
    // Nothing in a comment or a string, and no members after a number.
    const auto [line, column] = editor_.CaretLineColumn();
    if (editor_.InCommentOrString(line, column - 1)) return;
    if (c == '.' && DotOpensMembers(editor_.LineText16(line), column - 1)) Complete();
    if (c == '(' || c == ',') ShowSignature();
    if (c == ')') {
      editor_.HideCallTip();
      ShowSignature();
    }
  });
  connect(&editor_, &QsciScintilla::userListActivated, this, [this](int id, const QString& name) {
    if (id == kCompletionList) Insert(name);
  });
  connect(&outline_, &TOutlinePane::PlaceActivated, this, [this](int line, int column) {
    editor_.GoToLineColumn(line, column);
    editor_.setFocus();
  });
}

TCodeAssist::~TCodeAssist() {
  if (!worker_) return;
  CancelAndWait();
  delete worker_;
}

void TCodeAssist::CancelAndWait() {
  // A cancel that arrives before the compile has begun is not seen by it:
  // it is repeated until the thread has ended.
  do {
    insight_->Cancel();
  } while (!worker_->wait(QDeadlineTimer(kCancelRepeatMs)));
}

void TCodeAssist::SetInsight(std::unique_ptr<ICodeInsight> insight) {
  AwaitCompile(true);
  insight_ = std::move(insight);
  answersFor_ = ~uint64_t(0);
  if (insight_) insight_->SetScriptFile(scriptFile_.toStdString());
  // The text the editor holds is news to the new service.
  NoteEdited();
}

void TCodeAssist::NoteEdited() {
  schedule_.NoteEdited(clock_.elapsed());
  // The compile in flight is about an older text now.
  if (worker_) insight_->Cancel();
  Arm();
}

void TCodeAssist::Arm() {
  const auto wait = insight_ ? schedule_.Wait(clock_.elapsed()) : std::nullopt;
  if (!wait) {
    timer_.stop();
    return;
  }
  timer_.start(int(*wait));
}

void TCodeAssist::NoteRunStarted() {
  AwaitCompile(true);
  running_ = true;
  schedule_.NoteRunStarted();
  Arm();
}

void TCodeAssist::NoteRunEnded() {
  running_ = false;
  schedule_.NoteRunEnded(clock_.elapsed());
  Arm();
}

void TCodeAssist::NoteNewText() {
  history_.Clear();
  emit HistoryChanged();
}

void TCodeAssist::SetScriptFile(const QString& path) {
  if (path == scriptFile_) return;
  scriptFile_ = path;
  if (!insight_) return;
  AwaitCompile(true);
  insight_->SetScriptFile(path.toStdString());
  // Other units may stand beside the new place.
  answersFor_ = ~uint64_t(0);
  NoteEdited();
}

bool TCodeAssist::CompileIfChanged() {
  if (!insight_ || running_) return false;
  Refresh();
  return true;
}

void TCodeAssist::Refresh() {
  AwaitCompile(false);
  if (answersFor_ == schedule_.Edits()) return;
  if (insight_->Compile(editor_.Text16())) {
    answersFor_ = schedule_.Edits();
    ++compiles_;
  }
}

void TCodeAssist::StartCompile() {
  timer_.stop();
  // A compile in flight re-arms the timer when it ends.
  if (!insight_ || running_ || worker_) return;
  const uint64_t generation = schedule_.Begin();
  if (answersFor_ == generation) {
    // A command compiled this text already.
    ShowAnswers();
    return;
  }
  workerFor_ = generation;
  workerAnswered_ = false;
  ICodeInsight* insight = insight_.get();
  worker_ = QThread::create([this, insight, text = editor_.Text16()] { workerAnswered_ = insight->Compile(text); });
  worker_->setStackSize(kCompileStackBytes);
  const uint64_t serial = ++workerSerial_;
  connect(worker_, &QThread::finished, this, [this, serial] {
    // AwaitCompile may have taken it before this signal arrived.
    if (serial == workerSerial_) Collect();
  });
  worker_->start();
}

void TCodeAssist::Collect() {
  if (!worker_) return;
  worker_->wait();
  worker_->deleteLater();
  worker_ = nullptr;
  const uint64_t generation = workerFor_;
  if (workerAnswered_) {
    answersFor_ = generation;
    ++compiles_;
    // Answers about a text edited since would underline the wrong places.
    if (schedule_.Current(generation)) ShowAnswers();
  } else {
    schedule_.Abandoned(generation);
  }
  Arm();
}

void TCodeAssist::AwaitCompile(bool cancel) {
  if (!worker_) return;
  if (cancel)
    CancelAndWait();
  else
    worker_->wait();
  Collect();
}

void TCodeAssist::CompileNow() {
  timer_.stop();
  if (!insight_ || running_) return;
  Refresh();
  schedule_.Begin();
  ShowAnswers();
}

void TCodeAssist::ShowAnswers() {
  editor_.ShowMessageUnderlines(insight_->Messages());
  outline_.Show(insight_->Outline());
}

QString TCodeAssist::NameAt(int line, int column) const {
  const std::u16string text = editor_.LineText16(line);
  const TNameSpan span = NameSpanAt(text, column);
  return ToQString(std::u16string_view(text).substr(size_t(span.Start - 1), size_t(span.End - span.Start)));
}

QString TCodeAssist::HoverTextAt(int line, int column) {
  if (!insight_) return {};
  CompileIfChanged();
  QStringList parts;
  if (const QString messages = editor_.UnderlinedMessagesAt(line, column); !messages.isEmpty()) parts << messages;
  // The declaration is asked at the name's first character.
  const TNameSpan span = NameSpanAt(editor_.LineText16(line), column);
  if (!span.Empty())
    if (const std::u16string declaration = insight_->Hover(line, span.Start); !declaration.empty())
      parts << ToQString(declaration);
  return parts.join(u'\n');
}

void TCodeAssist::ShowHover(int line, int column) {
  const QString text = HoverTextAt(line, column);
  if (text.isEmpty()) return;
  // Shown at the name's start, so the tip does not cover it.
  const TNameSpan span = NameSpanAt(editor_.LineText16(line), column);
  editor_.ShowCallTipAt(line, span.Empty() ? column : span.Start, text);
  hoverTip_ = true;
}

void TCodeAssist::Complete() {
  if (!insight_) return;
  CompileIfChanged();
  const auto [line, column] = editor_.CaretLineColumn();
  const TCompletionContext context = CompletionContextAt(editor_.LineText16(line), column);
  const auto items = FilterCompletions(insight_->Completions(line, column), context.Prefix);
  if (items.empty()) {
    emit Note(QStringLiteral("No completions"));
    return;
  }
  QStringList names;
  for (const TInsightCompletion& c : items) names << TSourceEditor::CompletionEntry(ToQString(c.Name), c.Kind);
  // The list keeps narrowing as the user types on; the choice replaces
  // the whole name typed so far.
  editor_.SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1);
  editor_.showUserList(kCompletionList, names);
}

void TCodeAssist::ShowSignature() {
  if (!insight_) return;
  CompileIfChanged();
  const auto [line, column] = editor_.CaretLineColumn();
  const auto signature = insight_->Signature(line, column);
  if (!signature) return;
  QString label = ToQString(signature->Label);
  if (signature->Overloads > 1) label += QStringLiteral("  (%1 overloads)").arg(signature->Overloads);
  editor_.ShowCallTipAt(line, column, label);
  editor_.HighlightCallTip(int(signature->ParameterStart), int(signature->ParameterEnd));
  hoverTip_ = false;
}

void TCodeAssist::Insert(const QString& name) {
  const auto [line, column] = editor_.CaretLineColumn();
  const TCompletionContext context = CompletionContextAt(editor_.LineText16(line), column);
  editor_.ReplaceRanges({{line, context.Start, line, column}}, name);
  editor_.GoToLineColumn(line, context.Start + int(name.size()));
}

void TCodeAssist::GoToDefinition() {
  const auto [line, column] = editor_.CaretLineColumn();
  GoToDefinitionAt(line, column);
}

void TCodeAssist::GoToDefinitionAt(int line, int column) {
  if (!insight_) return;
  CompileIfChanged();
  const QString name = NameAt(line, column);
  if (name.isEmpty()) return;
  const TNameSpan span = NameSpanAt(editor_.LineText16(line), column);
  const auto at = insight_->Definition(line, span.Start);
  if (!at) {
    emit Note(QStringLiteral("No declaration found for \"%1\"").arg(name));
    return;
  }
  if (!at->File.empty()) {
    // The editor holds one text: a unit's declaration is named and shown
    // beside it, not opened over the script being edited.
    emit Note(QStringLiteral("\"%1\" is declared in %2 [line: %3, column: %4]")
                  .arg(name, ToQString(at->File))
                  .arg(at->Range.Line)
                  .arg(at->Range.Column));
    emit DeclaredInFile(ToQString(at->File), at->Range.Line, at->Range.Column);
    return;
  }
  const auto [fromLine, fromColumn] = editor_.CaretLineColumn();
  history_.Jumped({fromLine, fromColumn});
  editor_.GoToLineColumn(at->Range.Line, at->Range.Column);
  emit HistoryChanged();
}

void TCodeAssist::GoBack() {
  const auto [line, column] = editor_.CaretLineColumn();
  if (const auto to = history_.Back({line, column})) editor_.GoToLineColumn(to->Line, to->Column);
  emit HistoryChanged();
}

void TCodeAssist::GoForward() {
  const auto [line, column] = editor_.CaretLineColumn();
  if (const auto to = history_.Forward({line, column})) editor_.GoToLineColumn(to->Line, to->Column);
  emit HistoryChanged();
}

void TCodeAssist::RenameSymbol() {
  if (!insight_) return;
  if (running_) {
    // The run's script is the text as it was; its places are the last
    // compile's, which edits since may have moved.
    emit Note(QStringLiteral("Rename Symbol is available once the script has stopped"));
    return;
  }
  CompileIfChanged();
  const auto [line, column] = editor_.CaretLineColumn();
  const QString name = NameAt(line, column);
  if (name.isEmpty()) {
    emit Note(QStringLiteral("No name at the caret to rename"));
    return;
  }
  const TNameSpan span = NameSpanAt(editor_.LineText16(line), column);
  // Asked first with the name it has, so that a symbol that cannot be
  // renamed is said so before a new name is asked for.
  if (const TInsightRename probe = insight_->Rename(line, span.Start, ToU16(name)); !probe.Error.empty()) {
    dialogs_.ShowMessage(window_, ToQString(probe.Error));
    return;
  }
  const QString newName = dialogs_.AskNewName(window_, name);
  if (newName.isEmpty() || newName == name) return;
  if (const std::u16string problem = RenameProblem(ToU16(newName)); !problem.empty()) {
    dialogs_.ShowError(window_, ToQString(problem));
    return;
  }
  const TInsightRename rename = insight_->Rename(line, span.Start, ToU16(newName));
  if (!rename.Error.empty()) {
    dialogs_.ShowError(window_, ToQString(rename.Error));
    return;
  }
  const std::vector<TSourceRange>& places = rename.Places;
  // Every place must still read the old name: a stale answer would change
  // the wrong text.
  for (const TSourceRange& r : places) {
    const std::u16string text = editor_.LineText16(r.Line);
    if (r.Line != r.EndLine || r.Column < 1 || r.EndColumn - 1 > int(text.size()) ||
        ToQString(std::u16string_view(text).substr(size_t(r.Column - 1), size_t(r.EndColumn - r.Column)))
                .compare(name, Qt::CaseInsensitive) != 0) {
      dialogs_.ShowError(window_, QStringLiteral("The places of \"%1\" are out of date; nothing was renamed.").arg(name));
      return;
    }
  }
  editor_.ReplaceRanges(places, newName);
  emit Note(QStringLiteral("Renamed %1 occurrence(s) of \"%2\" to \"%3\"").arg(places.size()).arg(name, newName));
}

}  // namespace lumarc
