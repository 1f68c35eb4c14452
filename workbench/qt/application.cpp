#include "qt/application.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <cstdio>

#include "qt/code_assist.h"
#include "qt/dialogs.h"
#include "qt/editor.h"
#include "qt/find_window.h"
#include "qt/main_window.h"
#include "qt/outline_pane.h"
#include "qt/output_window.h"

namespace lumarc {

namespace {

constexpr char kUsage[] =
    "usage: lumarc [FILE.pas]\n"
    "       lumarc --screenshot OUT.png   render the default script and grab the screen\n";
// The rendered area of the default script (64 x 64 reduced to 63 x 63).
constexpr int kDefaultPictureSide = 63;
// Time given to the windows to paint before the grab.
constexpr int kSettleMs = 500;

void PrintRect(const char* name, const QPoint& topLeft, const QSize& size) {
  std::printf("%s %d %d %d %d\n", name, topLeft.x(), topLeft.y(), size.width(), size.height());
}

// The part of the screen the three windows cover.
QRect WindowsArea(TMainWindow& window) {
  return window.frameGeometry() | window.OutputWindow()->frameGeometry() | window.FindWindow()->frameGeometry();
}

// Runs the default script as F9 would, finds "Engine_Run" in the editor,
// shows the outline and the name's hover, then grabs the whole screen.
void TakeScreenshot(TMainWindow& window, const QString& out, int& exitCode) {
  // The window grows by the outline, so the editor keeps its width.
  window.OutlineDock()->show();
  window.resize(window.width() + TOutlinePane::kWidth, window.height());
  window.PlaceWindows();
  window.ShowFind();
  window.FindWindow()->Edit()->setText(QStringLiteral("Engine_Run"));
  window.FindWindow()->Search();
  window.RunScript();
  window.activateWindow();
  window.Assist().CompileNow();
  const auto [line, column] = window.Editor()->CaretLineColumn();
  const QString hover = window.Assist().HoverTextAt(line, column - 1);
  if (!hover.isEmpty()) window.Editor()->ShowCallTipAt(line, column, hover);
  QTimer::singleShot(kSettleMs, &window, [&window, out, &exitCode] {
    const QRect area = WindowsArea(window);
    const QPixmap grab =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (grab.isNull() || !grab.save(out, "PNG")) {
      std::fprintf(stderr, "lumarc: cannot write the screenshot %s\n", qPrintable(out));
      exitCode = 1;
    } else {
      // Places within the grab.
      PrintRect("picture", window.OutputWindow()->View()->mapToGlobal(QPoint(0, 0)) - area.topLeft(),
                QSize(kDefaultPictureSide, kDefaultPictureSide));
      QWidget* editor = window.Editor()->viewport();
      PrintRect("editor", editor->mapToGlobal(QPoint(0, 0)) - area.topLeft(), editor->size());
      std::fflush(stdout);
      exitCode = 0;
    }
    QCoreApplication::exit(exitCode);
  });
}

}  // namespace

int RunWorkbench(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumarc"));
  QApplication::setOrganizationName(QStringLiteral("lumarc"));
  QStringList args = QApplication::arguments();
  args.removeFirst();
  QString screenshot, file;
  if (!args.isEmpty() && args[0] == QStringLiteral("--screenshot")) {
    if (args.size() != 2) {
      std::fputs(kUsage, stderr);
      return 64;
    }
    screenshot = args[1];
  } else if (!args.isEmpty() && (args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  } else if (args.size() == 1) {
    file = args[0];
  } else if (args.size() > 1) {
    std::fputs(kUsage, stderr);
    return 64;
  }

  TQtDialogs dialogs;
  QSettings settings;
  // A screenshot leaves the user's recent files alone.
  TMainWindow window(dialogs, screenshot.isEmpty() ? &settings : nullptr);
  window.show();
  window.PlaceWindows();
  if (!file.isEmpty()) window.OpenFile(file);
  int exitCode = 0;
  if (!screenshot.isEmpty())
    QTimer::singleShot(0, &window, [&window, screenshot, &exitCode] { TakeScreenshot(window, screenshot, exitCode); });
  const int loop = app.exec();
  return screenshot.isEmpty() ? loop : exitCode;
}

}  // namespace lumarc
