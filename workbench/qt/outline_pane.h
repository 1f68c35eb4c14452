// The Outline dock's tree: the script's types, routines and their members
// from the last live compile's context map; activating an entry puts the
// editor's caret at its declaration.
#pragma once

#include <QTreeWidget>

#include <vector>

#include "core/code_insight_client.h"

namespace lumarc {

// The word the outline shows beside a name of this kind.
QString KindCaption(TInsightKind kind);

class TOutlinePane final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TOutlinePane(QWidget* parent = nullptr);
  // Replaces the tree; entries keep their expansion where names stay.
  void Show(const std::vector<TInsightOutlineItem>& items);
  // The entry at a path of names from the top, or null.
  QTreeWidgetItem* Find(const QStringList& path) const;
  // Narrow, so that the editor keeps most of the window.
  QSize sizeHint() const override { return {kWidth, 300}; }
  static constexpr int kWidth = 190;

 signals:
  void PlaceActivated(int line, int column);
};

}  // namespace lumarc
