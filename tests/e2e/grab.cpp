// Saves what an X display shows as a PNG file: the end-to-end test's screenshots, taken without
// any image tool installed. Usage: e2e_grab FILE (DISPLAY names the display).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char *argv[])
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_grab FILE.png\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "e2e_grab: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
