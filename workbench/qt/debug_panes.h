// The panes of a paused debug run: the call stack (innermost first, a
// click selects the frame whose values are shown) and the variables of the
// selected frame and the globals, and the watch expressions evaluated in
// that frame, with records, objects and arrays expanded on demand. Both read the debugger only while the run is paused
// and are cleared when it goes on, as the values are valid only then.
#pragma once

#include <QListWidget>
#include <QTreeWidget>

#include <map>

#include <zym/debugger.h>

namespace lumarc {

class TCallStackPane final : public QListWidget {
  Q_OBJECT
 public:
  explicit TCallStackPane(QWidget* parent = nullptr);
  // One row per frame: "Routine (line N)", "main program (line N)".
  void Show(const std::vector<zym::TDebugFrame>& frames);
  void ClearFrames() { clear(); }

 signals:
  void FrameSelected(int frame);
};

class TVariablesPane final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TVariablesPane(QWidget* parent = nullptr);
  // The locals of `frame` and the globals; `debugger` must be paused and
  // stay so until ClearValues.
  void Show(zym::TzymDebugger& debugger, int frame);
  void ClearValues();
  // Adds a watch expression; it is evaluated at once when paused, and in
  // the shown frame at every later pause.
  void AddWatch(const QString& expression);
  // The top-level item with the given name under "Watches", "Locals" or "Globals";
  // null when there is none.
  QTreeWidgetItem* Find(const QString& group, const QString& name) const;

 private:
  void AddValues(QTreeWidgetItem* parent, const std::vector<zym::TDebugValue>& values);
  void ExpandItem(QTreeWidgetItem* item);

  zym::TzymDebugger* debugger_ = nullptr;
  int frame_ = 0;
  QStringList watches_;
  // The values behind expandable items not yet expanded.
  std::map<QTreeWidgetItem*, zym::TDebugValue> pending_;
};

}  // namespace lumarc
