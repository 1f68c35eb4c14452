// lumarc: the workbench's windows. The main window (editor and result
// pane), then the picture window and the find window, placed beside it.
#include <QApplication>
#include <QSettings>

#include "qt/dialogs.h"
#include "qt/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumarc"));
  QApplication::setOrganizationName(QStringLiteral("lumarc"));
  lumarc::TQtDialogs dialogs;
  QSettings settings;
  lumarc::TMainWindow window(dialogs, &settings);
  window.show();
  window.PlaceWindows();
  // A file named on the command line opens as Open would open it.
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.OpenFile(args.at(1));
  return app.exec();
}
