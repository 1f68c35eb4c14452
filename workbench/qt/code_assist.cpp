#include "qt/code_assist.h"

#include <QStringList>

#include "core/code_words.h"
#include "qt/dialogs.h"
#include "qt/editor.h"
#include "qt/outline_pane.h"

namespace lumarc {

namespace {

QString ToQString(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }
std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

}  // namespace

TCodeAssist::TCodeAssist(TSourceEditor& editor, TOutlinePane& outline, IWorkbenchDialogs& dialogs, QWidget* window)
    : editor_(editor), outline_(outline), dialogs_(dialogs), window_(window) {
  clock_.start();
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (schedule_.Wait(clock_.elapsed()) == 0)
      Compile();
    else
      Arm();
  });
  connect(&editor_, &QsciScintilla::textChanged, this, &TCodeAssist::NoteEdited);
  connect(&editor_, &TSourceEditor::HoverStarted, this, &TCodeAssist::ShowHover);
  connect(&editor_, &TSourceEditor::HoverEnded, &editor_, &TSourceEditor::HideCallTip);
  connect(&editor_, &TSourceEditor::DefinitionClicked, this, &TCodeAssist::GoToDefinitionAt);
  connect(&editor_, &QsciScintillaBase::SCN_CHARADDED, this, [this](int c) {
    // A member list opens by itself after a ".".
    if (c == '.' && insight_) Complete();
  });
  connect(&editor_, &QsciScintilla::userListActivated, this, [this](int id, const QString& name) {
    if (id == kCompletionList) Insert(name);
  });
  connect(&outline_, &TOutlinePane::PlaceActivated, this, [this](int line, int column) {
    editor_.GoToLineColumn(line, column);
    editor_.setFocus();
  });
}

TCodeAssist::~TCodeAssist() = default;

void TCodeAssist::SetInsight(std::unique_ptr<ICodeInsight> insight) {
  insight_ = std::move(insight);
  answersFor_ = ~uint64_t(0);
  if (insight_) insight_->SetScriptFile(scriptFile_.toStdString());
  // The text the editor holds is news to the new service.
  NoteEdited();
}

void TCodeAssist::NoteEdited() {
  schedule_.NoteEdited(clock_.elapsed());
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
  if (answersFor_ == schedule_.Edits()) return;
  answersFor_ = schedule_.Edits();
  ++compiles_;
  insight_->Compile(editor_.Text16());
}

void TCodeAssist::Compile() {
  timer_.stop();
  if (!insight_ || running_) return;
  Refresh();
  schedule_.Begin();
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
  for (const TInsightCompletion& c : items) names << ToQString(c.Name);
  // The list keeps narrowing as the user types on; the choice replaces
  // the whole name typed so far.
  editor_.SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1);
  editor_.showUserList(kCompletionList, names);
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
    // The editor holds one text: a unit's declaration is named, not opened
    // over the script being edited.
    emit Note(QStringLiteral("\"%1\" is declared in %2 [line: %3, column: %4]")
                  .arg(name, ToQString(at->File))
                  .arg(at->Range.Line)
                  .arg(at->Range.Column));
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
  if (!insight_ || running_) return;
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
