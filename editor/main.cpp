// DraperonD: the pattern designer's start-up.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Draperon Designer 2"));
  QMainWindow w;
  w.setWindowTitle(QApplication::applicationName());
  w.resize(1024, 768);
  w.show();
  return app.exec();
}
