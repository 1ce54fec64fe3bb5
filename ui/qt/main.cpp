#include "ui/qt/uMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("bukvosdvig"));
  QGuiApplication::setDesktopFileName(QStringLiteral("bukvosdvig"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/bukvosdvig.svg")));

  TForm1 window;
  Form1 = &window;
  window.show();
  const int status = QApplication::exec();
  Form1 = nullptr;
  return status;
}
