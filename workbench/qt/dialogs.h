// The questions the workbench asks its user (file dialogs, the save prompt,
// messages), behind an interface so that tests can answer them.
#pragma once

#include <QString>

#include "core/document.h"

class QWidget;

namespace lumarc {

inline constexpr char kOpenFilter[] = "Pascal Source Files (*.pas)";
inline constexpr char kSaveFilter[] = "Pascal Source File (*.pas)";
inline constexpr char kSourceSuffix[] = "pas";
// The picture is always written as a bitmap, so the dialog offers bitmaps.
inline constexpr char kPictureFilter[] = "Bitmaps (*.bmp);;All files (*)";
inline constexpr char kPictureSuffix[] = "bmp";

class IWorkbenchDialogs {
 public:
  virtual ~IWorkbenchDialogs() = default;
  // The chosen file, or an empty string when the dialog was cancelled.
  virtual QString AskOpenSource(QWidget* parent) = 0;
  // `proposal` is the document's file name (may be empty).
  virtual QString AskSaveSource(QWidget* parent, const QString& proposal) = 0;
  virtual QString AskSaveImage(QWidget* parent) = 0;
  // "Save changes?" with the caption "Save?" and Yes, No and Cancel.
  virtual TSaveAnswer AskSaveChanges(QWidget* parent) = 0;
  // An information message ("No results found").
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // An error (a file that cannot be read or written, "Pattern is empty").
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // Rename Symbol's question: the new name for `name`, or an empty string
  // when the dialog was cancelled.
  virtual QString AskNewName(QWidget* parent, const QString& name) = 0;
};

// The real dialogs: QFileDialog and QMessageBox.
class TQtDialogs final : public IWorkbenchDialogs {
 public:
  QString AskOpenSource(QWidget* parent) override;
  QString AskSaveSource(QWidget* parent, const QString& proposal) override;
  QString AskSaveImage(QWidget* parent) override;
  TSaveAnswer AskSaveChanges(QWidget* parent) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  QString AskNewName(QWidget* parent, const QString& name) override;
};

}  // namespace lumarc
