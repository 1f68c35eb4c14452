/*
 * Lays out a one-line search dialog and turns each press of its button into one call of
 * TSearchState. The state gets the pattern and the editor's whole text, and its outcome becomes a
 * selection in the editor or a message.
 */
#include "qt/find_window.h"

#include <QLineEdit>
#include <QPushButton>

#include "qt/dialogs.h"
#include "qt/editor.h"

namespace lumarc {

TFindWindow::TFindWindow(TSourceEditor& editor, IWorkbenchDialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      editor_(editor),
      dialogs_(dialogs),
      edtText_(new QLineEdit(this)),
      cmdSearch_(new QPushButton(QStringLiteral("&Search"), this)) {
  setWindowTitle(QString::fromLatin1(kFindCaption));
  setModal(false);
  edtText_->setObjectName(QStringLiteral("edtText"));
  cmdSearch_->setObjectName(QStringLiteral("cmdSearch"));
  cmdSearch_->setDefault(true);
  connect(cmdSearch_, &QPushButton::clicked, this, &TFindWindow::Search);
  resize(kFindClientWidth, kFindClientHeight);
  PlaceControls();
}

void TFindWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceControls();
}

void TFindWindow::PlaceControls() {
  // The edit keeps its left and right margins; the button keeps to the
  // right edge.
  const int w = width();
  // At the design width of 630 the edit is 630 - 8 - 85 = 537 wide and the button starts at 551. A
  // narrower window shrinks the edit, to 20 at the least.
  edtText_->setGeometry(8, 8, std::max(20, w - 8 - (kFindClientWidth - 8 - 537)), 21);
  cmdSearch_->setGeometry(w - (kFindClientWidth - 551), 6, 75, 25);
}

void TFindWindow::Search() {
  const QString pattern = edtText_->text();
  // The view points into pattern's own buffer, so pattern must outlive the call of Press.
  const std::u16string_view edit(reinterpret_cast<const char16_t*>(pattern.utf16()), size_t(pattern.size()));
  const TSearchOutcome outcome = state_.Press(edit, editor_.Text16());
  switch (outcome.Kind) {
    case TSearchOutcome::skSelect:
      editor_.SelectTextRange(outcome.Match.TextStart, outcome.Match.TextEnd);
      break;
    case TSearchOutcome::skNoResults:
      dialogs_.ShowMessage(this, QString::fromUtf16(kNoResultsFound));
      break;
    case TSearchOutcome::skPatternEmpty:
      dialogs_.ShowError(this, QString::fromUtf16(kPatternIsEmpty));
      break;
  }
}

}  // namespace lumarc
