/*
 * Fills the two panes of a paused debug run from the debugger's answers. The call stack turns each
 * frame into a row and reports a selected row's index as the frame number. The variables tree
 * builds its groups anew on every Show and asks the debugger for an item's children only when it
 * is expanded. Between Show and ClearValues it holds a debugger pointer it does not own, and a map
 * of unexpanded values keyed by item.
 */
#include "qt/debug_panes.h"

#include <QHeaderView>

namespace lumarc {

namespace {

QString ToQString(const zym::UnicodeString& s) {
  const std::u16string_view v = s.view();
  return QString(reinterpret_cast<const QChar*>(v.data()), qsizetype(v.size()));
}

}  // namespace

TCallStackPane::TCallStackPane(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("lstCallStack"));
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means no current row, as after clearing, and is no frame.
    if (row >= 0) emit FrameSelected(row);
  });
}

void TCallStackPane::Show(const std::vector<zym::TDebugFrame>& frames) {
  // Neither clearing nor the selection of row 0 below emits FrameSelected, so the caller shows the
  // innermost frame's variables itself.
  const QSignalBlocker block(this);
  clear();
  for (const zym::TDebugFrame& f : frames) {
    const QString routine = f.IsMain ? QStringLiteral("main program") : ToQString(f.Routine);
    addItem(QStringLiteral("%1 (line %2)").arg(routine).arg(f.Pos.Line));
  }
  if (count() > 0) setCurrentRow(0);
}

TVariablesPane::TVariablesPane(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("tvVariables"));
  setColumnCount(3);
  setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
  connect(this, &QTreeWidget::itemExpanded, this, &TVariablesPane::ExpandItem);
}

void TVariablesPane::ClearValues() {
  // The keys are raw item pointers, so they go before clear() deletes the items.
  pending_.clear();
  clear();
  debugger_ = nullptr;
}

void TVariablesPane::Show(zym::TzymDebugger& debugger, int frame) {
  // AddWatch passes *debugger_: the reference names the object itself, so nulling the pointer here
  // does not affect it.
  ClearValues();
  debugger_ = &debugger;
  frame_ = frame;
  if (!watches_.isEmpty()) {
    auto* watches = new QTreeWidgetItem(this, {QStringLiteral("Watches")});
    std::vector<zym::TDebugValue> values;
    for (const QString& w : watches_)
      values.push_back(debugger.Evaluate(
          std::u16string_view(reinterpret_cast<const char16_t*>(w.utf16()), size_t(w.size())), frame));
    AddValues(watches, values);
    watches->setExpanded(true);
  }
  auto* locals = new QTreeWidgetItem(this, {QStringLiteral("Locals")});
  AddValues(locals, debugger.Locals(frame));
  auto* globals = new QTreeWidgetItem(this, {QStringLiteral("Globals")});
  AddValues(globals, debugger.Globals());
  locals->setExpanded(true);
  globals->setExpanded(true);
}

void TVariablesPane::AddWatch(const QString& expression) {
  const QString text = expression.trimmed();
  if (text.isEmpty()) return;
  watches_ << text;
  // Outside a pause the expression is only stored, and the next Show evaluates it.
  if (debugger_ && debugger_->IsPaused()) Show(*debugger_, frame_);
}

void TVariablesPane::AddValues(QTreeWidgetItem* parent, const std::vector<zym::TDebugValue>& values) {
  for (const zym::TDebugValue& v : values) {
    auto* item = new QTreeWidgetItem(parent, {ToQString(v.Name), ToQString(v.Text), ToQString(v.TypeName)});
    if (v.Expandable && !v.IsError) {
      // Filled in when first expanded: a large structure costs nothing
      // until the user opens it.
      item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      pending_.emplace(item, v);
    }
  }
}

void TVariablesPane::ExpandItem(QTreeWidgetItem* item) {
  const auto it = pending_.find(item);
  // Group items have no entry and stop here; a value met while the run is not paused keeps its
  // entry for a later expansion.
  if (it == pending_.end() || !debugger_ || !debugger_->IsPaused()) return;
  // Copied first, as erasing destroys the stored value; with the entry gone, a second expansion
  // adds no duplicate children.
  const zym::TDebugValue value = it->second;
  pending_.erase(it);
  AddValues(item, debugger_->Expand(value));
  // A value that turned out to have no children loses its expand arrow.
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The group must match exactly, the name in any case; only direct children are searched, not
// expanded members.
QTreeWidgetItem* TVariablesPane::Find(const QString& group, const QString& name) const {
  for (int g = 0; g < topLevelItemCount(); ++g) {
    QTreeWidgetItem* top = topLevelItem(g);
    if (top->text(0) != group) continue;
    for (int i = 0; i < top->childCount(); ++i)
      if (top->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) return top->child(i);
  }
  return nullptr;
}

}  // namespace lumarc
