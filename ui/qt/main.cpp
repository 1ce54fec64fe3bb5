#include "ui/qt/app_id.h"
#include "ui/qt/qt_translation.h"
#include "ui/qt/uMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("bukvosdvig"));
  // The desktop entry's name: Wayland's app_id, by which the desktop finds the entry and its icon.
  QGuiApplication::setDesktopFileName(AppId.toString());
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/bukvosdvig.svg")));
  // Before the window exists, so that its context menus and the error box's button are translated.
  LoadQtTranslation(app);

  TForm1 window;
  Form1 = &window;
  window.show();
  const int status = QApplication::exec();
  Form1 = nullptr;
  return status;
}
