/*
 * The source editor: a Scintilla widget set up for Pascal, with margins, markers, message
 * underlines, call tips and file drops. Callers speak in lines and columns from 1, counted in
 * UTF-16 units, or in UTF-16 offsets, while Scintilla counts UTF-8 bytes and lines from 0;
 * PositionOf, LineColumnOf, BytePosition and Utf16Offset translate between them. Hovers,
 * Ctrl+clicks, breakpoint changes and dropped files leave as signals, for others to act on.
 * Breakpoints and the current line live only as Scintilla markers, so they are read back from the
 * widget.
 */
#include "qt/editor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "core/editor_keywords.h"

namespace lumarc {

namespace {

constexpr int kLineNumberMargin = 0;
constexpr int kFoldMargin = 2;
constexpr QRgb kCommentColor = 0x008000;  // green

QFont EditorFont(int points) {
  QFont font(QStringLiteral("Courier New"), points);
  // The hint picks another monospaced font where Courier New is not installed.
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // The editor draws its text without font smoothing.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The completion list's pictures: a letter on a colour, a kind each.
struct TKindPicture {
  TInsightKind Kind;
  char Letter;
  QRgb Color;
};
// A row for each kind, as each is registered under its own id, even where pictures are alike:
// Method, Constructor and Destructor share one.
constexpr TKindPicture kKindPictures[] = {
    {TInsightKind::Unit, 'U', 0x707070},      {TInsightKind::Type, 'T', 0x2E7D32},
    {TInsightKind::Class, 'C', 0x2E7D32},     {TInsightKind::Record, 'R', 0x2E7D32},
    {TInsightKind::Interface, 'I', 0x2E7D32}, {TInsightKind::Routine, 'F', 0x6A1B9A},
    {TInsightKind::Method, 'M', 0x6A1B9A},    {TInsightKind::Constructor, 'M', 0x6A1B9A},
    {TInsightKind::Destructor, 'M', 0x6A1B9A}, {TInsightKind::Property, 'P', 0x1565C0},
    {TInsightKind::Field, 'F', 0x1565C0},     {TInsightKind::Constant, 'K', 0xB26A00},
    {TInsightKind::Variable, 'V', 0x1565C0},  {TInsightKind::Other, '?', 0x707070},
};
// Picture ids start above those a lexer's API lists might use.
constexpr int kFirstKindPicture = 100;

// Registration and CompletionEntry both take the id from here, so a list entry finds its picture
// without a lookup.
int PictureOf(TInsightKind kind) { return kFirstKindPicture + int(kind); }

QPixmap KindPixmap(const TKindPicture& k) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(k.Color));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  QFont font(QStringLiteral("Sans"), 7, QFont::Bold);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar::fromLatin1(k.Letter)));
  return pixmap;
}

// The first local file of a drop, if any.
QString DroppedFile(const QMimeData* data) {
  // Folders and remote addresses are passed over. An empty result tells the drag handlers to leave
  // the drop to the base class.
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) return url.toLocalFile();
  return {};
}

}  // namespace

TPascalLexer::TPascalLexer(QObject* parent) : QsciLexerPascal(parent) {
  const QFont font = EditorFont(10);
  setDefaultFont(font);
  // The Pascal lexer brings fonts of its own for some styles, such as keywords and comments, so
  // the default font alone would not reach them.
  for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) setFont(font, style);
  for (int style : {Comment, CommentParenthesis, CommentLine}) setColor(QColor(kCommentColor), style);
  // Every keyword is highlighted wherever it stands, not only where the
  // lexer guesses it is meant as one.
  setSmartHighlighting(false);
  setFoldComments(true);
  // Blank lines after a block stay visible when it is folded.
  setFoldCompact(false);
}

const char* TPascalLexer::keywords(int set) const {
  // Set 1 is the lexer's main word list; the other sets stay the base class's.
  if (set == 1) return EditorKeywords().c_str();
  return QsciLexerPascal::keywords(set);
}

TSourceEditor::TSourceEditor(QWidget* parent) : QsciScintilla(parent), lexer_(new TPascalLexer(this)) {
  // From here on Scintilla's positions are byte offsets into UTF-8, which all the conversions
  // below rely on.
  setUtf8(true);
  // Applies to line ends typed from now on; loaded text keeps its own, so the line readers below
  // strip both "\r" and "\n".
  setEolMode(EolUnix);
  setLexer(lexer_);

  setMarginType(kLineNumberMargin, NumberMargin);
  setMarginsFont(EditorFont(8));
  setMarginLineNumbers(kLineNumberMargin, true);
  setMarginWidth(kLineNumberMargin, QStringLiteral("00000"));
  setMarginType(kMarkerMargin, SymbolMargin);
  setMarginWidth(kMarkerMargin, 14);
  // Masks hold one bit per marker number: marker n is 1 << n. HasBreakpoint and the marker
  // searches use the same form.
  setMarginMarkerMask(kMarkerMargin, (1 << kMessageMarker) | (1 << kBreakpointMarker) | (1 << kCurrentLineMarker));
  // Without this the margin sends no marginClicked, and breakpoints could not be set by mouse.
  setMarginSensitivity(kMarkerMargin, true);
  connect(this, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
    if (margin == kMarkerMargin) ToggleBreakpoint(line + 1);
  });
  markerDefine(Circle, kBreakpointMarker);
  setMarkerBackgroundColor(QColor(0xE0, 0x30, 0x30), kBreakpointMarker);
  setMarkerForegroundColor(QColor(0x90, 0x00, 0x00), kBreakpointMarker);
  markerDefine(Background, kCurrentLineMarker);
  setMarkerBackgroundColor(QColor(0xFF, 0xF0, 0x80), kCurrentLineMarker);
  markerDefine(RightTriangle, kMessageMarker);
  setMarkerBackgroundColor(QColor(0xD0, 0x20, 0x20), kMessageMarker);
  setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kMessageMarker);
  setFolding(BoxedTreeFoldStyle, kFoldMargin);

  setCaretLineVisible(true);
  setCaretLineBackgroundColor(QColor(0xF0, 0xF4, 0xFF));
  setBraceMatching(SloppyBraceMatch);
  setAutoIndent(true);
  setIndentationsUseTabs(false);
  setTabWidth(2);
  setAcceptDrops(true);

  const struct {
    int Indicator;
    IndicatorStyle Style;
    QColor Color;
  } underlines[] = {
      {kErrorIndicator, SquiggleIndicator, QColor(0xE0, 0x00, 0x00)},
      {kWarningIndicator, SquiggleIndicator, QColor(0xE0, 0x90, 0x00)},
      {kHintIndicator, DotsIndicator, QColor(0x40, 0x80, 0xC0)},
  };
  for (const auto& u : underlines) {
    indicatorDefine(u.Style, u.Indicator);
    setIndicatorForegroundColor(u.Color, u.Indicator);
    // Drawn under the text, so the squiggle never hides a character.
    SendScintilla(SCI_INDICSETUNDER, u.Indicator, 1);
  }
  for (const TKindPicture& k : kKindPictures) registerImage(PictureOf(k.Kind), KindPixmap(k));
  // Scintilla's default is to wait forever, so no hover would start without this.
  SendScintilla(SCI_SETMOUSEDWELLTIME, kHoverDelayMs);
  connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int, int) {
    // A rest outside the text (a margin, past the end of a line) says nothing.
    if (position < 0) return;
    const auto [line, column] = LineColumnOf(position);
    emit HoverStarted(line, column);
  });
  connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [this](int, int, int) { emit HoverEnded(); });
}

std::u16string TSourceEditor::Text16() const {
  const QString t = text();
  return std::u16string(reinterpret_cast<const char16_t*>(t.utf16()), size_t(t.size()));
}

// An offset past the end gives the text's end. With the text "é=1", offset 1 is byte 2, as "é"
// takes two bytes. Each call copies the whole text, so it is costly inside a loop over a long
// script.
long TSourceEditor::BytePosition(size_t utf16Offset) const {
  const QString t = text();
  const qsizetype n = std::min<qsizetype>(qsizetype(utf16Offset), t.size());
  return long(QStringView(t).left(n).toUtf8().size());
}

// The reverse of BytePosition, clamped to the text at both ends: with "é=1", byte 2 gives offset 1
// again.
size_t TSourceEditor::Utf16Offset(long bytePosition) const {
  const QByteArray bytes = text().toUtf8();
  const qsizetype n = std::clamp<qsizetype>(bytePosition, 0, bytes.size());
  return size_t(QString::fromUtf8(bytes.constData(), n).size());
}

void TSourceEditor::SelectTextRange(size_t start, size_t end) {
  const long from = BytePosition(start), to = BytePosition(end);
  // The range's end becomes the caret, and Scintilla scrolls it into view.
  SendScintilla(SCI_SETSEL, from, to);
}

std::pair<size_t, size_t> TSourceEditor::SelectedTextRange() const {
  // Start is never after end, whichever way the user dragged the selection.
  const long from = SendScintilla(SCI_GETSELECTIONSTART), to = SendScintilla(SCI_GETSELECTIONEND);
  return {Utf16Offset(from), Utf16Offset(to)};
}

long TSourceEditor::PositionOf(int line, int column) const {
  const int lineIndex = std::clamp(line - 1, 0, std::max(0, lines() - 1));
  QString lineText = text(lineIndex);
  while (lineText.endsWith(u'\n') || lineText.endsWith(u'\r')) lineText.chop(1);
  const qsizetype col = std::clamp<qsizetype>(column - 1, 0, lineText.size());
  return SendScintilla(SCI_POSITIONFROMLINE, lineIndex) + long(QStringView(lineText).left(col).toUtf8().size());
}

std::pair<int, int> TSourceEditor::LineColumnOf(long position) const {
  const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
  const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
  const QByteArray bytes = text(line).toUtf8();
  const qsizetype n = std::clamp<qsizetype>(position - start, 0, bytes.size());
  return {line + 1, int(QString::fromUtf8(bytes.constData(), n).size()) + 1};
}

std::u16string TSourceEditor::LineText16(int line) const {
  // Unlike PositionOf, a line out of range is not clamped but reads as empty, so no name is found
  // there.
  if (line < 1 || line > lines()) return {};
  QString t = text(line - 1);
  while (t.endsWith(u'\n') || t.endsWith(u'\r')) t.chop(1);
  return std::u16string(reinterpret_cast<const char16_t*>(t.utf16()), size_t(t.size()));
}

void TSourceEditor::GoToLineColumn(int line, int column) {
  SendScintilla(SCI_GOTOPOS, PositionOf(line, column));
  // Opens a fold that hides the target line, where the caret would otherwise be out of sight.
  ensureLineVisible(std::clamp(line - 1, 0, std::max(0, lines() - 1)));
}

std::pair<int, int> TSourceEditor::CaretLineColumn() const { return LineColumnOf(SendScintilla(SCI_GETCURRENTPOS)); }

namespace {
int IndicatorOf(TInsightSeverity severity) {
  switch (severity) {
    case TInsightSeverity::Error:
      return TSourceEditor::kErrorIndicator;
    case TInsightSeverity::Warning:
      return TSourceEditor::kWarningIndicator;
    case TInsightSeverity::Hint:
      // Leaves the switch for the return below, which also covers a value outside the enumeration.
      break;
  }
  return TSourceEditor::kHintIndicator;
}

}  // namespace

// Replaces all earlier underlines. The vector is taken by value and kept, as the value stored in
// each underline is an index into it, counted from 1.
void TSourceEditor::ShowMessageUnderlines(std::vector<TInsightMessage> messages) {
  const long length = SendScintilla(SCI_GETLENGTH);
  for (int indicator : {kErrorIndicator, kWarningIndicator, kHintIndicator}) {
    // The clear and fill calls act on whichever indicator was made current last, so this comes
    // before each of them.
    SendScintilla(SCI_SETINDICATORCURRENT, indicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, length);
  }
  for (const TInsightMessage& m : messages) {
    long from = PositionOf(m.Range.Line, m.Range.Column);
    long to = PositionOf(m.Range.EndLine, m.Range.EndColumn);
    // A message at the end of a line or of the text still shows: it
    // underlines the character before it.
    if (to <= from) {
      // An empty range at position 5 becomes 4 to 5 in plain ASCII text. At position 0 nothing
      // stands before it, so the character after it is taken.
      to = from;
      from = from > 0 ? long(SendScintilla(SCI_POSITIONBEFORE, from)) : 0;
      if (from == to) to = long(SendScintilla(SCI_POSITIONAFTER, from));
    }
    // Still empty only when the text itself has no character to underline.
    if (to <= from) continue;
    SendScintilla(SCI_SETINDICATORCURRENT, IndicatorOf(m.Severity));
    // The value names the message, so that a hover finds it where the
    // underline has moved to with later edits.
    SendScintilla(SCI_SETINDICATORVALUE, long(&m - messages.data()) + 1);
    SendScintilla(SCI_INDICATORFILLRANGE, from, to - from);
  }
  // Moved only now, as the loop computes each message's number from its address in the vector.
  underlines_ = std::move(messages);
}

bool TSourceEditor::InCommentOrString(int line, int column) {
  const long position = PositionOf(line, column);
  // The lexer styles lazily, as the text is shown: up to here first, from
  // the start of the line at the latest (the Pascal lexer cannot resume
  // inside a word).
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, std::max(0, line - 1));
  // If styling stopped before this line, it resumes there; if it went further, the line is styled
  // again from its start, as its text may just have changed. The end is one past the position, so
  // that the character asked about is styled too.
  SendScintilla(SCI_COLOURISE, std::min<long>(SendScintilla(SCI_GETENDSTYLED), lineStart), position + 1);
  switch (int(SendScintilla(SCI_GETSTYLEAT, position))) {
    case QsciLexerPascal::Comment:
    case QsciLexerPascal::CommentParenthesis:
    case QsciLexerPascal::CommentLine:
    // Compiler directives such as {$...} count as comments here.
    case QsciLexerPascal::PreProcessor:
    case QsciLexerPascal::PreProcessorParenthesis:
    case QsciLexerPascal::SingleQuotedString:
    // A string still being typed has no closing quote yet, and must count as a string all the
    // same.
    case QsciLexerPascal::UnclosedString:
    case QsciLexerPascal::Character:
      return true;
    default:
      return false;
  }
}

unsigned TSourceEditor::IndicatorsAt(int line, int column) const {
  // A bit set: bit n is on where indicator n covers the place.
  return unsigned(SendScintilla(SCI_INDICATORALLONFOR, PositionOf(line, column)));
}

QString TSourceEditor::UnderlinedMessagesAt(int line, int column) const {
  const long position = PositionOf(line, column);
  QStringList texts;
  // Errors come first, then warnings and hints. An indicator holds one value at a position, so
  // where two messages of one severity overlap, only the one filled in last is reported.
  for (int indicator : {kErrorIndicator, kWarningIndicator, kHintIndicator}) {
    const long value = SendScintilla(SCI_INDICATORVALUEAT, indicator, position);
    // 0 means no underline here; value 3 names underlines_[2].
    if (value < 1 || size_t(value) > underlines_.size()) continue;
    const std::u16string& text = underlines_[size_t(value - 1)].Text;
    texts << QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
  }
  return texts.join(u'\n');
}

void TSourceEditor::ShowCallTipAt(int line, int column, const QString& text) {
  callTip_ = text;
  // A new tip starts without a highlight, and the text is kept because HighlightCallTip measures
  // its offsets in it.
  callTipHighlight_ = {0, 0};
  SendScintilla(SCI_CALLTIPSHOW, PositionOf(line, column), text.toUtf8().constData());
}

// Offsets are UTF-16 units of the tip shown last, clamped so that start <= end <= its length. In
// "é: T" the range 3 to 4 becomes bytes 4 to 5.
void TSourceEditor::HighlightCallTip(int start, int end) {
  start = std::clamp<int>(start, 0, int(callTip_.size()));
  end = std::clamp<int>(end, start, int(callTip_.size()));
  callTipHighlight_ = {start, end};
  // The tip counts its text in UTF-8 bytes.
  const long from = long(QStringView(callTip_).left(start).toUtf8().size());
  const long to = long(QStringView(callTip_).left(end).toUtf8().size());
  SendScintilla(SCI_CALLTIPSETHLT, from, to);
}

void TSourceEditor::HideCallTip() {
  callTip_.clear();
  SendScintilla(SCI_CALLTIPCANCEL);
}

// Asks Scintilla rather than callTip_, as Scintilla also closes a tip by itself, and callTip_ then
// still holds the text.
bool TSourceEditor::CallTipShown() const { return SendScintilla(SCI_CALLTIPACTIVE) != 0; }

QString TSourceEditor::CompletionEntry(const QString& name, TInsightKind kind) {
  // The list's type separator ("?") joins the picture's id; the choice
  // comes back as the name alone.
  return name + u'?' + QString::number(PictureOf(kind));
}

// The ranges must not overlap. An empty range inserts the text, and an empty text deletes the
// ranges.
void TSourceEditor::ReplaceRanges(std::vector<TSourceRange> ranges, const QString& text) {
  // From the last range to the first, so that each replacement leaves the
  // positions of the ranges still to come as they were.
  std::sort(ranges.begin(), ranges.end(), [](const TSourceRange& a, const TSourceRange& b) {
    return std::pair(a.Line, a.Column) > std::pair(b.Line, b.Column);
  });
  // A place reported twice would otherwise be replaced twice, the second time over the text just
  // written.
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  std::vector<std::pair<long, long>> bytes;
  // All positions are taken before the first change, as PositionOf reads the live text.
  for (const TSourceRange& r : ranges) bytes.emplace_back(PositionOf(r.Line, r.Column), PositionOf(r.EndLine, r.EndColumn));
  const QByteArray utf8 = text.toUtf8();
  // Groups the replacements, so a single undo takes all of them back.
  beginUndoAction();
  for (const auto& [from, to] : bytes) {
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, utf8.size(), utf8.constData());
  }
  endUndoAction();
}

void TSourceEditor::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
    const QPoint p = e->position().toPoint();
    // This call gives -1 when no character is near the point; such a click then goes on to the
    // base class as usual.
    const long pos = SendScintilla(SCI_POSITIONFROMPOINTCLOSE, p.x(), p.y());
    if (pos >= 0) {
      // The click goes to the definition; it sets no caret and starts no
      // selection of its own.
      const auto [line, column] = LineColumnOf(pos);
      e->accept();
      emit DefinitionClicked(line, column);
      return;
    }
  }
  QsciScintilla::mousePressEvent(e);
}

void TSourceEditor::MarkMessageLine(int line) {
  if (line >= 1 && line <= lines()) markerAdd(line - 1, kMessageMarker);
}

void TSourceEditor::ClearMessageMarks() { markerDeleteAll(kMessageMarker); }

bool TSourceEditor::HasMessageMark(int line) const {
  // Only the lower bound is tested here; the marker's bit is then picked from the line's mask.
  return line >= 1 && (markersAtLine(line - 1) & (1u << kMessageMarker)) != 0;
}

void TSourceEditor::ToggleBreakpoint(int line) {
  if (line < 1 || line > lines()) return;
  const bool set = !HasBreakpoint(line);
  if (set)
    markerAdd(line - 1, kBreakpointMarker);
  else
    markerDelete(line - 1, kBreakpointMarker);
  // Sent after the marker has changed, so a receiver that asks HasBreakpoint or BreakpointLines
  // sees the new state.
  emit BreakpointToggled(line, set);
}

bool TSourceEditor::HasBreakpoint(int line) const {
  return line >= 1 && (markersAtLine(line - 1) & (1u << kBreakpointMarker)) != 0;
}

// The search runs down the text, so the lines come in ascending order, each at most once.
std::vector<int> TSourceEditor::BreakpointLines() const {
  std::vector<int> result;
  // Markers move with the text as lines are inserted or removed.
  for (int at = markerFindNext(0, 1 << kBreakpointMarker); at >= 0; at = markerFindNext(at + 1, 1 << kBreakpointMarker))
    result.push_back(at + 1);
  return result;
}

void TSourceEditor::MarkCurrentLine(int line) {
  // Removing the old mark first keeps at most one current line. A line out of range, such as 0,
  // therefore just clears the mark.
  markerDeleteAll(kCurrentLineMarker);
  if (line >= 1 && line <= lines()) {
    markerAdd(line - 1, kCurrentLineMarker);
    ensureLineVisible(line - 1);
  }
}

int TSourceEditor::CurrentLine() const {
  const int at = markerFindNext(0, 1 << kCurrentLineMarker);
  // 0 is free to mean no current line, as real lines count from 1.
  return at >= 0 ? at + 1 : 0;
}

void TSourceEditor::dragEnterEvent(QDragEnterEvent* e) {
  if (!DroppedFile(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
    return;
  }
  QsciScintilla::dragEnterEvent(e);
}

void TSourceEditor::dragMoveEvent(QDragMoveEvent* e) {
  // Qt asks again as the drag moves, so a file must be accepted here as well as on entry.
  if (!DroppedFile(e->mimeData()).isEmpty()) {
    e->acceptProposedAction();
    return;
  }
  QsciScintilla::dragMoveEvent(e);
}

void TSourceEditor::dropEvent(QDropEvent* e) {
  const QString file = DroppedFile(e->mimeData());
  // Dragged text is still moved or copied by the base class; only a file takes the path below.
  if (file.isEmpty()) {
    QsciScintilla::dropEvent(e);
    return;
  }
  e->acceptProposedAction();
  // The text stays untouched here: the receiver decides what becomes of the file. Of several files
  // dropped together, only the first is passed on.
  emit FileDropped(file);
}

}  // namespace lumarc
