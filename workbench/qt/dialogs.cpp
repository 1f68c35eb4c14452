/*
 * Puts the workbench's questions to the user through Qt's modal dialogs, so each call returns only
 * once the user has answered. A cancelled file or name dialog comes back as an empty string, which
 * callers test instead of a separate flag. The two source dialogs share one helper, while the
 * picture dialog is set up on its own.
 */
#include "qt/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace lumarc {

namespace {

QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                      const QString& suffix, const QString& proposal) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  // Opening accepts only a file that exists; saving must also accept a new name.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  // Added to a name typed without an extension: "demo" becomes "demo.pas".
  dialog.setDefaultSuffix(suffix);
  if (!proposal.isEmpty()) dialog.selectFile(proposal);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

QString TQtDialogs::AskOpenSource(QWidget* parent) {
  return RunFileDialog(parent, QFileDialog::AcceptOpen, kOpenFilter, kSourceSuffix, {});
}

QString TQtDialogs::AskSaveSource(QWidget* parent, const QString& proposal) {
  return RunFileDialog(parent, QFileDialog::AcceptSave, kSaveFilter, kSourceSuffix, proposal);
}

QString TQtDialogs::AskSaveImage(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The split at ";;" gives two entries, the bitmaps and all files.
  dialog.setNameFilters(QString(kPictureFilter).split(";;"));
  dialog.setDefaultSuffix(kPictureSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

TSaveAnswer TQtDialogs::AskSaveChanges(QWidget* parent) {
  const auto answer =
      QMessageBox::question(parent, QString::fromUtf16(kSaveChangesCaption), QString::fromUtf16(kSaveChangesText),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) return TSaveAnswer::Yes;
  if (answer == QMessageBox::No) return TSaveAnswer::No;
  // Escape or closing the box also ends here, so an unanswered question never counts as Yes or No.
  return TSaveAnswer::Cancel;
}

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QStringLiteral("lumarc"), text);
}

void TQtDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("lumarc"), text);
}

QString TQtDialogs::AskNewName(QWidget* parent, const QString& name) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, QStringLiteral("Rename Symbol"),
                                               QStringLiteral("New name for \"%1\":").arg(name), QLineEdit::Normal,
                                               name, &ok);
  // A name of blanks trims to an empty string, which callers treat as a cancel.
  return ok ? answer.trimmed() : QString();
}

}  // namespace lumarc
