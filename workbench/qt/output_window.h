// TfrmOutput, "Visual Output": the 1024 x 1024 picture scripts draw into,
// shown 1:1 from its top-left corner, with scroll bars once the window is
// smaller than the picture.
#pragma once

#include <QWidget>

#include "core/surface.h"

class QScrollArea;

namespace lumarc {

inline constexpr char kOutputCaption[] = "Visual Output";
inline constexpr int kOutputClientWidth = 128;
inline constexpr int kOutputClientHeight = 128;

// Paints the surface's pixels as they are, without a copy.
class TPictureView final : public QWidget {
  Q_OBJECT
 public:
  TPictureView(const TPictureSurface& surface, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const TPictureSurface& surface_;
};

class TOutputWindow final : public QWidget {
  Q_OBJECT
 public:
  // `surface` must outlive the window.
  explicit TOutputWindow(const TPictureSurface& surface, QWidget* parent = nullptr);

  // Schedules a repaint of what was drawn since the last call; cheap when
  // nothing was (it runs at every Pump of a script).
  void Refresh();
  TPictureView* View() const noexcept { return view_; }

 private:
  const TPictureSurface& surface_;
  QScrollArea* scroll_;
  TPictureView* view_;
  uint64_t shownChanges_ = 0;
};

}  // namespace lumarc
