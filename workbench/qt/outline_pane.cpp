/*
 * Turns a nested list of outline items into a two-column tree of names and kinds, and reports the
 * source position of an entry the user picks. Each entry carries its line and column as item data,
 * which the click and activation handlers emit through PlaceActivated. A refresh rebuilds the
 * whole tree, so fold state is carried across by name path and item pointers from an earlier Find
 * are dead after Show.
 */
#include "qt/outline_pane.h"

#include <QHeaderView>
#include <QSet>

namespace lumarc {

namespace {

constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

QString ToQString(const std::u16string& s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }

// Walks from the item up to the top level, putting each name in front: "Draw" under "TShape" gives
// "TShape/Draw/". Siblings with equal names share a path, and so their fold state.
QString PathOf(const QTreeWidgetItem* item) {
  QString path;
  for (; item; item = item->parent()) path = item->text(0) + u'/' + path;
  return path;
}

void Add(const TInsightOutlineItem& item, QTreeWidgetItem* into, const QSet<QString>& collapsed) {
  auto* entry = new QTreeWidgetItem(into, {ToQString(item.Name), KindCaption(item.Kind)});
  entry->setData(0, kLineRole, item.Range.Line);
  entry->setData(0, kColumnRole, item.Range.Column);
  for (const TInsightOutlineItem& child : item.Children) Add(child, entry, collapsed);
  // Works only because the constructor has already attached the entry to the tree: expansion is
  // kept by the view, and PathOf needs the parents. Paths not seen before start open.
  entry->setExpanded(!collapsed.contains(PathOf(entry)));
}

}  // namespace

QString KindCaption(TInsightKind kind) {
  switch (kind) {
    case TInsightKind::Unit: return QStringLiteral("unit");
    case TInsightKind::Type: return QStringLiteral("type");
    case TInsightKind::Class: return QStringLiteral("class");
    case TInsightKind::Record: return QStringLiteral("record");
    case TInsightKind::Interface: return QStringLiteral("interface");
    case TInsightKind::Routine: return QStringLiteral("routine");
    case TInsightKind::Method: return QStringLiteral("method");
    case TInsightKind::Constructor: return QStringLiteral("constructor");
    case TInsightKind::Destructor: return QStringLiteral("destructor");
    case TInsightKind::Property: return QStringLiteral("property");
    case TInsightKind::Field: return QStringLiteral("field");
    case TInsightKind::Constant: return QStringLiteral("constant");
    case TInsightKind::Variable: return QStringLiteral("variable");
    case TInsightKind::Other: break;
  }
  // Reached for Other, whose second column stays empty.
  return {};
}

TOutlinePane::TOutlinePane(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("treOutline"));
  setColumnCount(2);
  setHeaderHidden(true);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  // A click jumps, as does Return on the current entry.
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    emit PlaceActivated(item->data(0, kLineRole).toInt(), item->data(0, kColumnRole).toInt());
  });
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    emit PlaceActivated(item->data(0, kLineRole).toInt(), item->data(0, kColumnRole).toInt());
  });
}

void TOutlinePane::Show(const std::vector<TInsightOutlineItem>& items) {
  // A new compile comes with every pause in typing: what the user folded
  // stays folded.
  QSet<QString> collapsed;
  // Must run before clear(), which deletes the items. Leaves are skipped, as they have nothing to
  // fold.
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (!(*it)->isExpanded() && (*it)->childCount() > 0) collapsed.insert(PathOf(*it));
  setUpdatesEnabled(false);
  clear();
  for (const TInsightOutlineItem& item : items) Add(item, invisibleRootItem(), collapsed);
  setUpdatesEnabled(true);
}

QTreeWidgetItem* TOutlinePane::Find(const QStringList& path) const {
  QTreeWidgetItem* at = invisibleRootItem();
  for (const QString& name : path) {
    QTreeWidgetItem* next = nullptr;
    // The first child with the name wins, without backtracking to a later namesake.
    for (int i = 0; i < at->childCount() && !next; ++i)
      if (at->child(i)->text(0) == name) next = at->child(i);
    if (!next) return nullptr;
    at = next;
  }
  // An empty path never leaves the hidden root, which is not handed out.
  return at == invisibleRootItem() ? nullptr : at;
}

}  // namespace lumarc
