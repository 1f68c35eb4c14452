// memSource: the QScintilla editor with the dialect's highlighting, line
// numbers, folding, brace matching, auto-indent, a marker for lines that a
// message points at, breakpoints toggled by a click in that margin, the
// line a paused run is about to run, zoom, and .pas files dropped onto it.
//
// QScintilla addresses text by UTF-8 byte positions; the rest of the
// workbench speaks UTF-16 offsets and 1-based lines and columns. The
// conversions live here, at the edge.
#pragma once

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <string>
#include <vector>

#include "core/code_insight_client.h"

namespace lumarc {

// The stock Pascal lexer, with the engine's keywords in place of its own.
class TPascalLexer final : public QsciLexerPascal {
  Q_OBJECT
 public:
  explicit TPascalLexer(QObject* parent = nullptr);
  const char* keywords(int set) const override;
};

class TSourceEditor final : public QsciScintilla {
  Q_OBJECT
 public:
  // The marker on lines that a message points at.
  static constexpr int kMessageMarker = 1;
  static constexpr int kMarkerMargin = 1;
  static constexpr int kBreakpointMarker = 2;
  static constexpr int kCurrentLineMarker = 3;
  // The underlines of a live compile's messages, one indicator a severity.
  static constexpr int kErrorIndicator = 8;
  static constexpr int kWarningIndicator = 9;
  static constexpr int kHintIndicator = 10;
  // How long the mouse rests on a name before its hover shows.
  static constexpr int kHoverDelayMs = 500;

  explicit TSourceEditor(QWidget* parent = nullptr);

  // The whole text as UTF-16.
  std::u16string Text16() const;
  // Selects the UTF-16 range [start, end) of the whole text.
  void SelectTextRange(size_t start, size_t end);
  // The selection as a UTF-16 range of the whole text.
  std::pair<size_t, size_t> SelectedTextRange() const;
  // Puts the caret at a 1-based line and column (UTF-16 characters), clamped
  // to the text, and shows it.
  void GoToLineColumn(int line, int column);
  // The caret's 1-based line and column (UTF-16 characters).
  std::pair<int, int> CaretLineColumn() const;

  void MarkMessageLine(int line);
  void ClearMessageMarks();
  bool HasMessageMark(int line) const;

  // Breakpoints, by 1-based line; a click in the marker margin toggles one.
  void ToggleBreakpoint(int line);
  bool HasBreakpoint(int line) const;
  std::vector<int> BreakpointLines() const;
  // The line a paused run is about to run; 0 clears the mark.
  void MarkCurrentLine(int line);
  int CurrentLine() const;

  // The UTF-16 text of a 1-based line, without its line break.
  std::u16string LineText16(int line) const;
  // A 1-based line and UTF-16 column as a byte position, clamped to the text.
  long PositionOf(int line, int column) const;
  // A byte position as a 1-based line and UTF-16 column.
  std::pair<int, int> LineColumnOf(long position) const;

  // Whether the text at a place is a comment, a string or a switch, where
  // names are only words.
  bool InCommentOrString(int line, int column);
  // Underlines each message's range in the style of its severity; the
  // messages stay known for HoverMessageAt.
  void ShowMessageUnderlines(std::vector<TInsightMessage> messages);
  const std::vector<TInsightMessage>& MessageUnderlines() const noexcept { return underlines_; }
  // The indicators set at a position (bit n for indicator n).
  unsigned IndicatorsAt(int line, int column) const;
  // The texts of the underlined messages that cover a position, a line each.
  QString UnderlinedMessagesAt(int line, int column) const;
  // A call tip with `text` at the position; HideCallTip removes it.
  void ShowCallTipAt(int line, int column, const QString& text);
  void HideCallTip();
  // Highlights the UTF-16 range [start, end) of the shown call tip's text.
  void HighlightCallTip(int start, int end);
  // The shown call tip's text and its highlighted UTF-16 range.
  QString CallTipText() const noexcept { return callTip_; }
  std::pair<int, int> CallTipHighlight() const noexcept { return callTipHighlight_; }
  bool CallTipShown() const;
  // The completion list's entry for a name of a kind: the name with the
  // kind's picture.
  static QString CompletionEntry(const QString& name, TInsightKind kind);
  // Replaces each range (of the text as it is now) by `text`, as one step
  // that a single undo takes back.
  void ReplaceRanges(std::vector<TSourceRange> ranges, const QString& text);

 signals:
  // A local file was dropped onto the editor.
  void FileDropped(const QString& path);
  // A breakpoint was set or removed.
  void BreakpointToggled(int line, bool set);
  // The mouse rested on (or left) a place of the text.
  void HoverStarted(int line, int column);
  void HoverEnded();
  // A click with Ctrl held, at a place of the text.
  void DefinitionClicked(int line, int column);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  long BytePosition(size_t utf16Offset) const;
  size_t Utf16Offset(long bytePosition) const;

  TPascalLexer* lexer_;
  std::vector<TInsightMessage> underlines_;
  QString callTip_;
  std::pair<int, int> callTipHighlight_;
};

}  // namespace lumarc
