// Checks a screenshot of lumarc after it rendered the default script: the
// picture window shows the scene (the red left wall, the blue right wall,
// the bright light) and the editor shows dark text on a light ground.
//
//   lumarc_screenshot_check SHOT.png GEOMETRY
//
// GEOMETRY holds the lines lumarc --screenshot prints ("picture X Y W H",
// "editor X Y W H", places within the grab).
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

struct TMean {
  double R = 0, G = 0, B = 0;
};

TMean Mean(const QImage& image, const QRect& r) {
  TMean m;
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      m.R += qRed(p), m.G += qGreen(p), m.B += qBlue(p);
      ++n;
    }
  if (n) m.R /= n, m.G /= n, m.B /= n;
  return m;
}

int failures = 0;
void Check(bool ok, const char* what, const TMean& m) {
  std::printf("%s %s (mean r %.0f g %.0f b %.0f)\n", ok ? "ok  " : "FAIL", what, m.R, m.G, m.B);
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: lumarc_screenshot_check SHOT.png GEOMETRY\n");
    return 64;
  }
  const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  std::map<QString, QRect> rects;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList f = in.readLine().split(u' ');
    if (f.size() == 5) rects[f[0]] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
  }
  if (!rects.count(QStringLiteral("picture")) || !rects.count(QStringLiteral("editor"))) {
    std::fprintf(stderr, "%s lacks the windows' places\n", argv[2]);
    return 1;
  }
  const QPoint p = rects[QStringLiteral("picture")].topLeft();
  auto at = [&](int x0, int y0, int x1, int y1) { return QRect(p + QPoint(x0, y0), p + QPoint(x1, y1)); };
  const TMean left = Mean(image, at(1, 20, 5, 40)), right = Mean(image, at(57, 20, 61, 40));
  const TMean light = Mean(image, at(26, 8, 38, 8));
  Check(left.R > left.B + 25, "left wall is red", left);
  Check(right.B > right.R + 25, "right wall is blue", right);
  Check(light.R > 220 && light.G > 220 && light.B > 220, "the light is bright", light);

  // The editor: a light ground with dark text pixels on it.
  const QRect editor = rects[QStringLiteral("editor")].intersected(image.rect());
  int dark = 0, lightPixels = 0;
  for (int y = editor.top(); y <= editor.bottom(); ++y)
    for (int x = editor.left(); x <= editor.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      const int v = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
      dark += v < 100;
      lightPixels += v > 200;
    }
  const double area = double(editor.width()) * editor.height();
  const bool text = dark > 2000 && lightPixels > area / 2;
  std::printf("%s the editor shows text (%d dark and %d light pixels of %.0f)\n", text ? "ok  " : "FAIL", dark,
              lightPixels, area);
  if (!text) ++failures;
  return failures ? 1 : 0;
}
