/*
 * Shows a live drawing surface in a scrolling window. Refresh compares change counts, takes the
 * dirty rectangle and schedules an update of the view; Qt later calls paintEvent, which reads the
 * surface's memory as it is by then.
 */
#include "qt/output_window.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

namespace lumarc {

TPictureView::TPictureView(const TPictureSurface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
  setFixedSize(surface.Width(), surface.Height());
  // paintEvent covers its whole rectangle with picture pixels, so Qt need not erase the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPictureView::paintEvent(QPaintEvent* e) {
  // The surface keeps rows of red, green, blue bytes: QImage reads them in
  // place.
  const QImage image(surface_.Pixels(), surface_.Width(), surface_.Height(), surface_.RowBytes(),
                     QImage::Format_RGB888);
  QPainter painter(this);
  painter.drawImage(e->rect(), image, e->rect());
}

TOutputWindow::TOutputWindow(const TPictureSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface), scroll_(new QScrollArea(this)), view_(new TPictureView(surface, nullptr)) {
  setWindowTitle(QString::fromLatin1(kOutputCaption));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of the view, which is why it was created without a parent.
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(scroll_);
  resize(kOutputClientWidth, kOutputClientHeight);
  shownChanges_ = surface.ChangeCount();
}

void TOutputWindow::Refresh() {
  if (surface_.ChangeCount() == shownChanges_) return;
  shownChanges_ = surface_.ChangeCount();
  // The dirty rectangle belongs to this window alone: nothing else takes it.
  const TRect r = const_cast<TPictureSurface&>(surface_).TakeDirtyRect();
  if (r.IsEmpty()) return;
  // Right and bottom are exclusive: left 10 and right 14 give width 4. A hidden window can drop
  // the rectangle, since showing it repaints what is visible.
  if (isVisible()) view_->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

}  // namespace lumarc
