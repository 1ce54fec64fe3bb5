#include "ui/qt/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtTranslation(QCoreApplication& app) {
  // Owned by the application, so that it lives as long as the strings it translates.
  auto* translator = new QTranslator(&app);
  // QLocale() follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG, the way every Qt program does.
  if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
