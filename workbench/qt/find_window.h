// TfrmFind, "Search": a tool window that stays on top, with the text to
// find and the "Search" button (the default button, so Enter presses it).
// The decisions are TSearchState's; this window selects what it found in
// the editor and shows its messages.
#pragma once

#include <QDialog>

#include "core/search.h"

class QLineEdit;
class QPushButton;

namespace lumarc {

class IWorkbenchDialogs;
class TSourceEditor;

inline constexpr char kFindCaption[] = "Search";
inline constexpr int kFindClientWidth = 630;
inline constexpr int kFindClientHeight = 40;

class TFindWindow final : public QDialog {
  Q_OBJECT
 public:
  TFindWindow(TSourceEditor& editor, IWorkbenchDialogs& dialogs, QWidget* parent = nullptr);

  QLineEdit* Edit() const noexcept { return edtText_; }
  QPushButton* SearchButton() const noexcept { return cmdSearch_; }
  const TSearchState& State() const noexcept { return state_; }

 public slots:
  // The editor's change event.
  void NoteTextChanged() { state_.NoteTextChanged(); }
  void Search();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PlaceControls();

  TSourceEditor& editor_;
  IWorkbenchDialogs& dialogs_;
  TSearchState state_;
  QLineEdit* edtText_;
  QPushButton* cmdSearch_;
};

}  // namespace lumarc
