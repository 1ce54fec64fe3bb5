// Qt's own strings follow the user's language, as in every Qt program, while
// the window's captions, its message and the error box's title stay as they
// are. CTest runs it once per locale, chosen through LANG; under a locale
// whose translation is not installed it skips, and fails in CI, where the
// skip would hide a package missing from the project's set-up.
#include "ui/qt/qt_translation.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

struct Expected {
  QString locale;           // as QLocale::system().name() gives it
  QStringList contextMenu;  // the text area's menu, separators left out
  QString okButton;         // the error box's button
};

// What Qt's translations in Debian 12 say; the C locale loads none. Made on
// first use, not while the program loads.
const QList<Expected>& Languages() {
  static const QList<Expected> languages = {
      {QStringLiteral("ru_RU"),
       {QStringLiteral("&Отменить действие\tCtrl+Z"), QStringLiteral("&Повторить действие\tCtrl+Y"),
        QStringLiteral("&Вырезать\tCtrl+X"), QStringLiteral("&Копировать\tCtrl+C"), QStringLiteral("В&ставить\tCtrl+V"),
        QStringLiteral("Удалить"), QStringLiteral("Выделить всё\tCtrl+A")},
       QStringLiteral("OK")},  // Qt's Russian keeps the Latin "OK"
      {QStringLiteral("de_DE"),
       {QStringLiteral("&Rückgängig\tStrg+Z"), QStringLiteral("Wieder&herstellen\tStrg+Y"),
        QStringLiteral("&Ausschneiden\tStrg+X"), QStringLiteral("&Kopieren\tStrg+C"),
        QStringLiteral("Einf&ügen\tStrg+V"), QStringLiteral("Löschen"), QStringLiteral("Alles auswählen\tStrg+A")},
       QStringLiteral("OK")},
      {QStringLiteral("C"),
       {QStringLiteral("&Undo\tCtrl+Z"), QStringLiteral("&Redo\tCtrl+Y"), QStringLiteral("Cu&t\tCtrl+X"),
        QStringLiteral("&Copy\tCtrl+C"), QStringLiteral("&Paste\tCtrl+V"), QStringLiteral("Delete"),
        QStringLiteral("Select All\tCtrl+A")},
       QStringLiteral("OK")},
  };
  return languages;
}

bool TranslationInstalled(const QLocale& locale) {
  const QDir dir(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  const QString language = locale.name().section(u'_', 0, 0);
  return !dir.entryList({QStringLiteral("qtbase_%1*.qm").arg(language)}, QDir::Files).isEmpty();
}

QStringList Entries(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator()) texts << action->text();
  return texts;
}

}  // namespace

class TranslationTest : public QObject {
  Q_OBJECT

 private:
  const Expected* expected_ = nullptr;

 private slots:
  void initTestCase() {
    const QLocale system = QLocale::system();
    for (const Expected& language : Languages())
      if (language.locale == system.name()) expected_ = &language;
    QVERIFY2(expected_, qPrintable(QStringLiteral("no expectations for the locale ") + system.name()));
    if (system.language() == QLocale::C) {
      QVERIFY(!LoadQtTranslation(*qApp));
      return;
    }
    if (!TranslationInstalled(system)) {
      // The rule of tests/skip.sh: with CI=true nothing may skip.
      QVERIFY2(qEnvironmentVariable("CI") != u"true",
               "Qt's translation for this locale (qt6-translations-l10n) is not installed; "
               "with CI=true a test may not skip, so this fails");
      QSKIP("Qt's translation for this locale (qt6-translations-l10n) is not installed");
    }
    QVERIFY(LoadQtTranslation(*qApp));
  }

  void contextMenuIsInTheUsersLanguage() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const test::Controls ui(form);
    QVERIFY(ui.found());
    // The menu runs its own event loop: it is read and closed from inside it.
    QStringList entries;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return;
      poll.stop();
      entries = Entries(*menu);
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start(0);
    QWidget* viewport = ui.mmText->viewport();
    // Through the window, as the platform delivers it: there Qt turns the right button into the menu.
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, viewport->mapTo(&form, viewport->rect().center()));
    QTRY_VERIFY(!poll.isActive());
    QCOMPARE(entries, expected_->contextMenu);
    QTRY_VERIFY(!QApplication::activePopupWidget());
  }

  void captionsAndMessageStay() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const test::Controls ui(form);
    QVERIFY(ui.found());
    QCOMPARE(form.windowTitle(), QStringLiteral("Буквосдвиг"));
    QCOMPARE(ui.btEncode->text(), QStringLiteral("Кодировать"));
    QCOMPARE(ui.btDecode->text(), QStringLiteral("Раскодировать"));

    QString title;
    QString message;
    QString button;
    test::BoxCloser closer([&](QMessageBox& box) {
      title = box.windowTitle();
      message = box.text();
      button = box.button(QMessageBox::Ok)->text();
      QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    form.ShiftText(true, 0);
    QCOMPARE(closer.closed(), 1);
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(message, QStringLiteral("Значение шага должно быть от 1 до 31!"));
    QCOMPARE(button, expected_->okButton);
  }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
