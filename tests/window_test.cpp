// The main window driven as a user drives it: real key and mouse events on
// the offscreen platform.
#include "ui/qt/TSpinEdit.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextDocument>

namespace {

const QString Sample = QStringLiteral(
    "Здесь есть КАК ЗАГЛАВНЫЕ так и строчные\n"
    "буквы, а так же English letters! Вот как!\n");
const QString SampleEncoded = QStringLiteral(
    "Иежтэ жтуэ ЛБЛ ИБДМБГОЬЖ убл й туспшоьж\n"
    "вфлгь, б убл зж English letters! Гпу лбл!");
const QString ErrorMessage = QStringLiteral("Значение шага должно быть от 1 до 31!");

using test::AreaText;

QRect ArrowRect(TSpinEdit& box, QStyle::SubControl arrow) {
  QStyleOptionSpinBox option;
  option.initFrom(&box);
  option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
  option.subControls = QStyle::SC_All;
  option.frame = true;
  return box.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &box);
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 public:
  // The step box lets the locale's decimal separator be typed; the table types ".".
  WindowTest() { QLocale::setDefault(QLocale::c()); }

 private:
  TForm1 form_;
  QLineEdit* seNEdit_ = nullptr;
  const test::Controls ui_{form_};

  void SetArea(const QString& text) { ui_.mmText->setPlainText(text); }
  void SetStepText(const QString& text) { seNEdit_->setText(text); }

 private slots:
  void initTestCase();
  void init();

  void startState();
  void keyboardOrder();
  void accessibleNames();
  void encodeAndDecodeSample();
  void buttonsByKeyboard();
  void trimming_data();
  void trimming();
  void nonLettersPassUnchanged();
  void unchangedTextIsLeftUntouched();
  void errorBox_data();
  void errorBox();
  void tagsChooseTheDirection();
  void undoRestoresTheTextBeforeTheClick();
  void resizingGivesRoomToTheTextArea();
  void stepBox_data();
  void stepBox();
  void outOfRangeStepIsCorrectedBeforeTheClick();
  void pastedHexStep();
  void spinButtons();
  void wheelStepsOnlyWithFocus();
  void busyCursorOnLongText();
};

void WindowTest::initTestCase() {
  QVERIFY(ui_.found());
  seNEdit_ = ui_.seN->findChild<QLineEdit*>();
  QVERIFY(seNEdit_);
  // Before showing: the start state is checked on the first show.
  form_.show();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
}

void WindowTest::init() {
  // Every test but the first starts from the sample text and step 1 with the box focused.
  if (QTest::currentTestFunction() == QByteArrayLiteral("startState")) return;
  SetArea(Sample);
  SetStepText(QStringLiteral("1"));
  ui_.btEncode->setProperty("Tag", 1);
  ui_.btDecode->setProperty("Tag", QVariant());
  // A closed modal box may leave no window active.
  form_.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
  ui_.seN->setFocus();
  QTRY_VERIFY(ui_.seN->hasFocus());
}

void WindowTest::startState() {
  QCOMPARE(form_.windowTitle(), QStringLiteral("Буквосдвиг"));
  QCOMPARE(ui_.seN->text(), QStringLiteral("1"));
  QCOMPARE(ui_.seN->Value(), 1);
  QVERIFY(ui_.seN->hasFocus());
  QCOMPARE(seNEdit_->selectedText(), QStringLiteral("1"));
  QCOMPARE(AreaText(*ui_.mmText), Sample);
  QCOMPARE(ui_.mmText->document()->blockCount(), 3);  // the caret can reach an empty third line

  const QRect screen = form_.screen()->availableGeometry();
  // Up to the frame, which the window cannot know before it is shown.
  QVERIFY2((form_.frameGeometry().center() - screen.center()).manhattanLength() <= 4, "centred on the screen");
  QCOMPARE(form_.geometry().height(), 183);
  QCOMPARE(ui_.mmText->height(), 183 - 41);

  QCOMPARE(ui_.btEncode->text(), QStringLiteral("Кодировать"));
  QCOMPARE(ui_.btDecode->text(), QStringLiteral("Раскодировать"));
  QCOMPARE(form_.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Сдвигать на"));
  QCOMPARE(form_.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("символов"));
  QVERIFY(!ui_.btEncode->isDefault() && !ui_.btEncode->autoDefault());
  QVERIFY(!ui_.btDecode->isDefault() && !ui_.btDecode->autoDefault());
  QCOMPARE(ui_.mmText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(ui_.mmText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(ui_.mmText->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  // No caption is clipped: each control is at least as wide as it wants to be.
  for (const char* name : {"Label1", "seN", "Label2", "btEncode", "btDecode"}) {
    auto* control = form_.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(control->width() >= control->sizeHint().width(), name);
  }

  // Typing a digit replaces the selected 1.
  QTest::keyClick(ui_.seN, Qt::Key_5);
  QCOMPARE(ui_.seN->text(), QStringLiteral("5"));
}

void WindowTest::keyboardOrder() {
  const QList<QWidget*> order = {ui_.btEncode, ui_.btDecode, ui_.mmText, ui_.seN};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), *it);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), ui_.seN);
  // Tab into the box selects its text, so typing replaces it.
  QTest::keyClick(ui_.seN, Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(seNEdit_->selectedText(), QStringLiteral("1"));
}

void WindowTest::accessibleNames() {
  auto* label1 = form_.findChild<QLabel*>(QStringLiteral("Label1"));
  QCOMPARE(label1->buddy(), ui_.seN);
  for (QWidget* control : form_.findChildren<QWidget*>()) {
    // Qt's own parts of the controls: the step box's line edit, the text area's scroll bars.
    if (control->objectName().startsWith(QStringLiteral("qt_")) || qobject_cast<QScrollBar*>(control)) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible) continue;
    QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
  }
  QCOMPARE(QAccessible::queryAccessibleInterface(ui_.seN)->text(QAccessible::Name), QStringLiteral("Сдвигать на"));
}

void WindowTest::encodeAndDecodeSample() {
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), SampleEncoded);
  QCOMPARE(QApplication::focusWidget(), ui_.btEncode);  // the button took the focus

  QTest::mouseClick(ui_.btDecode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), Sample.chopped(1));
}

void WindowTest::buttonsByKeyboard() {
  ui_.btEncode->setFocus();
  QTest::keyClick(ui_.btEncode, Qt::Key_Space);
  QCOMPARE(AreaText(*ui_.mmText), SampleEncoded);
  ui_.btDecode->setFocus();
  QTest::keyClick(ui_.btDecode, Qt::Key_Space);
  QCOMPARE(AreaText(*ui_.mmText), Sample.chopped(1));
}

void WindowTest::trimming_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("encoded");
  QTest::newRow("blanks around letters") << QStringLiteral("\n\n  \tабв эюя\n\n  ") << QStringLiteral("бвг юяа");
  QTest::newRow("no Russian letter") << QStringLiteral("  Hello, world!\n\n") << QStringLiteral("Hello, world!");
  QTest::newRow("inner empty lines kept") << QStringLiteral("\nя\n\n\nЯ\n") << QStringLiteral("а\n\n\nА");
  QTest::newRow("blank only") << QStringLiteral("   \n \t \n\n") << QString();
}

void WindowTest::trimming() {
  QFETCH(QString, text);
  QFETCH(QString, encoded);
  SetArea(text);
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), encoded);
}

void WindowTest::nonLettersPassUnchanged() {
  const QString text = QStringLiteral("Ёж\u00A0ёж\u2028\u0401\u0451 \U0001F600 \u2029end\tЯ");
  SetArea(text);
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Ёз\u00A0ёз\u2028\u0401\u0451 \U0001F600 \nend\tА"));
  QTest::mouseClick(ui_.btDecode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Ёж\u00A0ёж\u2028\u0401\u0451 \U0001F600 \nend\tЯ"));
}

void WindowTest::unchangedTextIsLeftUntouched() {
  for (const QString& text : {QString(), QStringLiteral("Hello, world! Ё ё 123")}) {
    SetArea(text);
    if (!text.isEmpty()) {
      QTextCursor caret = ui_.mmText->textCursor();
      caret.setPosition(2);
      caret.setPosition(4, QTextCursor::KeepAnchor);
      ui_.mmText->setTextCursor(caret);
    }
    QSignalSpy changes(ui_.mmText->document(), &QTextDocument::contentsChange);
    QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(AreaText(*ui_.mmText), text);
    QCOMPARE(ui_.mmText->textCursor().anchor(), text.isEmpty() ? 0 : 2);
    QCOMPARE(ui_.mmText->textCursor().position(), text.isEmpty() ? 0 : 4);
  }
}

void WindowTest::errorBox_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<QString>("how");
  for (const int step : {0, 32})
    for (const char* how : {"Enter", "Esc", "OK"})
      QTest::addRow("step %d, %s", step, how) << step << QString::fromLatin1(how);
}

void WindowTest::errorBox() {
  QFETCH(int, step);
  QFETCH(QString, how);
  const QString text = QStringLiteral("  \n Текст с пробелами по краям \n\n");
  SetArea(text);
  QSignalSpy changes(ui_.mmText->document(), &QTextDocument::contentsChange);

  QString title;
  QString message;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  bool okIsDefault = false;
  QRect boxGeometry;
  const test::BoxCloser closer([&](QMessageBox& box) {
    title = box.windowTitle();
    message = box.text();
    icon = box.icon();
    buttons = box.buttons().size();
    okIsDefault = box.defaultButton() == box.button(QMessageBox::Ok);
    boxGeometry = box.frameGeometry();
    if (how == u"Enter")
      QTest::keyClick(&box, Qt::Key_Enter);
    else if (how == u"Esc")
      QTest::keyClick(&box, Qt::Key_Escape);
    else
      QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
  });
  form_.ShiftText(true, step);  // returns once the box is closed

  QCOMPARE(closer.closed(), 1);
  QCOMPARE(title, QStringLiteral("Error"));
  QCOMPARE(message, ErrorMessage);
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, 1);
  QVERIFY(okIsDefault);
  const QPoint screenCentre = form_.screen()->availableGeometry().center();
  QVERIFY2((boxGeometry.center() - screenCentre).manhattanLength() <= 2, "centred on the screen");
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QCOMPARE(changes.count(), 0);
  QCOMPARE(AreaText(*ui_.mmText), text);
}

void WindowTest::tagsChooseTheDirection() {
  // Only the low byte of Tag counts: 256 is a decoding button.
  ui_.btEncode->setProperty("Tag", 256);
  ui_.btDecode->setProperty("Tag", 1);
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("А"));
  QTest::mouseClick(ui_.btDecode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Б"));
}

void WindowTest::undoRestoresTheTextBeforeTheClick() {
  const QString text = QStringLiteral("\n  Привет, Мир!  \n");
  SetArea(text);
  for (int click = 0; click < 3; ++click) QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Тулеих, Плу!"));

  // One Ctrl+Z undoes the last click, and nothing before it is kept.
  ui_.mmText->setFocus();
  QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Сткдзф, Окт!"));
  QVERIFY(!ui_.mmText->document()->isUndoAvailable());
  QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Сткдзф, Окт!"));
  QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Тулеих, Плу!"));

  // Undo of the first click gives back the blanks it trimmed.
  SetArea(text);
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  ui_.mmText->setFocus();
  QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_.mmText), text);
}

void WindowTest::resizingGivesRoomToTheTextArea() {
  auto* panel = form_.findChild<QWidget*>(QStringLiteral("Panel1"));
  const QList<QWidget*> strip = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QList<QRect> before;
  for (QWidget* control : strip) before << control->geometry();
  const QSize size = form_.size();

  form_.resize(size + QSize(300, 200));
  QTRY_COMPARE(ui_.mmText->height(), size.height() + 200 - 41);
  QCOMPARE(panel->height(), 41);
  QCOMPARE(panel->width(), form_.width());
  QCOMPARE(ui_.mmText->width(), form_.width());
  for (int i = 0; i < strip.size(); ++i) QCOMPARE(strip[i]->geometry(), before[i]);

  // The strip's controls are never squeezed below their own size.
  form_.resize(100, 100);
  QTRY_VERIFY(form_.width() >= ui_.btDecode->geometry().right());
  form_.resize(size);
  QTRY_COMPARE(form_.size(), size);
}

enum class Act { Type, Key, Leave, Up, Down };

void WindowTest::stepBox_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<Act>("act");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("beeps");
  const QString none;
  // clang-format off
  QTest::newRow("letter refused")     << "1"   << Act::Type  << "a"     << 0 << "1"     << 1  << 1;
  QTest::newRow("Cyrillic refused")   << "1"   << Act::Type  << "я"     << 0 << "1"     << 1  << 1;
  QTest::newRow("space refused")      << "1"   << Act::Type  << " "     << 0 << "1"     << 1  << 1;
  QTest::newRow("digit typed")        << "1"   << Act::Type  << "2"     << 0 << "12"    << 12 << 0;
  QTest::newRow("signs and separator")<< ""    << Act::Type  << "-+1.5" << 0 << "-+1.5" << 1  << 0;
  QTest::newRow("Enter refused")      << "7"   << Act::Key   << none    << int(Qt::Key_Return) << "7" << 7 << 1;
  QTest::newRow("keypad Enter")       << "7"   << Act::Key   << none    << int(Qt::Key_Enter)  << "7" << 7 << 1;
  QTest::newRow("Backspace passes")   << "12"  << Act::Key   << none    << int(Qt::Key_Backspace) << "1" << 1 << 0;
  QTest::newRow("Delete passes")      << "12"  << Act::Key   << none    << int(Qt::Key_Delete) << "12" << 12 << 0;
  // X11 sends Delete with the text U+007F.
  QTest::newRow("Delete as text")     << "12"  << Act::Type  << "\x7f"  << 0 << "12"    << 12 << 0;
  QTest::newRow("leave 0")            << "0"   << Act::Leave << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("leave -5")           << "-5"  << Act::Leave << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("leave 40")           << "40"  << Act::Leave << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("leave $FF")          << "$FF" << Act::Leave << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("leave empty")        << ""    << Act::Leave << none    << 0 << ""      << 1  << 0;
  QTest::newRow("leave words")        << "abc" << Act::Leave << none    << 0 << "abc"   << 1  << 0;
  QTest::newRow("leave 1,5")          << "1,5" << Act::Leave << none    << 0 << "1,5"   << 1  << 0;
  QTest::newRow("leave $1F")          << "$1F" << Act::Leave << none    << 0 << "$1F"   << 31 << 0;
  QTest::newRow("leave +07")          << "+07" << Act::Leave << none    << 0 << "+07"   << 7  << 0;
  QTest::newRow("Up on empty")        << ""    << Act::Up    << none    << 0 << "2"     << 2  << 0;
  QTest::newRow("Up on words")        << "abc" << Act::Up    << none    << 0 << "2"     << 2  << 0;
  QTest::newRow("Up on 30")           << "30"  << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Up on 31")           << "31"  << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Up on 40")           << "40"  << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Up on $1E")          << "$1E" << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Down on 1")          << "1"   << Act::Down  << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("Down on 0")          << "0"   << Act::Down  << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("Down on 40")         << "40"  << Act::Down  << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Down on 17")         << "17"  << Act::Down  << none    << 0 << "16"    << 16 << 0;
  // clang-format on
}

void WindowTest::stepBox() {
  QFETCH(QString, start);
  QFETCH(Act, act);
  QFETCH(QString, typed);
  QFETCH(int, key);
  QFETCH(QString, text);
  QFETCH(int, value);
  QFETCH(int, beeps);

  SetStepText(start);
  seNEdit_->end(false);
  QSignalSpy refused(ui_.seN, &TSpinEdit::refused);
  switch (act) {
    case Act::Type:
      // As a keyboard sends them: QTest::keyClicks knows only ASCII.
      for (const QChar c : typed) {
        const auto key = c.unicode() < 0x80 ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, ui_.seN, key, QString(c), Qt::NoModifier);
      }
      break;
    case Act::Key:
      QTest::keyClick(ui_.seN, static_cast<Qt::Key>(key));
      break;
    case Act::Leave:
      QTest::keyClick(ui_.seN, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), ui_.btEncode);
      break;
    case Act::Up:
      QTest::keyClick(ui_.seN, Qt::Key_Up);
      break;
    case Act::Down:
      QTest::keyClick(ui_.seN, Qt::Key_Down);
      break;
  }
  QCOMPARE(ui_.seN->text(), text);
  QCOMPARE(ui_.seN->Value(), value);
  QCOMPARE(refused.count(), beeps);
}

void WindowTest::outOfRangeStepIsCorrectedBeforeTheClick() {
  // 40 is corrected to 31 as the press takes the focus, and 31 forward is 1 back.
  SetArea(QStringLiteral("Б"));
  SetStepText(QStringLiteral("40"));
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(ui_.seN->text(), QStringLiteral("31"));
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("А"));

  // An empty box stays empty and shifts by 1.
  ui_.seN->setFocus();
  SetStepText(QString());
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(ui_.seN->text(), QString());
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("Б"));
}

void WindowTest::pastedHexStep() {
  QGuiApplication::clipboard()->setText(QStringLiteral("$1F"));
  ui_.seN->selectAll();
  QSignalSpy refused(ui_.seN, &TSpinEdit::refused);
  QTest::keyClick(ui_.seN, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(ui_.seN->text(), QStringLiteral("$1F"));
  QCOMPARE(refused.count(), 0);

  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("А"));
  QCOMPARE(ui_.seN->text(), QStringLiteral("$1F"));
}

void WindowTest::spinButtons() {
  ui_.mmText->setFocus();
  QTRY_VERIFY(ui_.mmText->hasFocus());
  const QPoint up = ArrowRect(*ui_.seN, QStyle::SC_SpinBoxUp).center();
  const QPoint down = ArrowRect(*ui_.seN, QStyle::SC_SpinBoxDown).center();

  QTest::mouseClick(ui_.seN, Qt::LeftButton, {}, up);
  QCOMPARE(ui_.seN->text(), QStringLiteral("2"));
  QVERIFY(ui_.seN->hasFocus());  // pressing a spin button moves the focus into the box
  QTest::mouseClick(ui_.seN, Qt::LeftButton, {}, down);
  QTest::mouseClick(ui_.seN, Qt::LeftButton, {}, down);
  QCOMPARE(ui_.seN->text(), QStringLiteral("1"));

  QCOMPARE(ui_.seN->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, ui_.seN), 400);
  QCOMPARE(ui_.seN->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, ui_.seN), 100);
  // Holding the button repeats, up to the bound.
  QTest::mousePress(ui_.seN, Qt::LeftButton, {}, up);
  QTRY_COMPARE_WITH_TIMEOUT(ui_.seN->text(), QStringLiteral("4"), 5000);
  QTest::mouseRelease(ui_.seN, Qt::LeftButton, {}, up);
  SetStepText(QStringLiteral("29"));
  QTest::mousePress(ui_.seN, Qt::LeftButton, {}, up);
  QTRY_COMPARE_WITH_TIMEOUT(ui_.seN->text(), QStringLiteral("31"), 5000);
  QTest::mouseRelease(ui_.seN, Qt::LeftButton, {}, up);
}

void WindowTest::wheelStepsOnlyWithFocus() {
  const auto turn = [this] {
    const QPointF at(ui_.seN->rect().center());
    QWheelEvent wheel(at, ui_.seN->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ui_.seN, &wheel);
  };
  ui_.mmText->setFocus();
  QTRY_VERIFY(ui_.mmText->hasFocus());
  turn();
  QCOMPARE(ui_.seN->text(), QStringLiteral("1"));
  QVERIFY(ui_.mmText->hasFocus());

  ui_.seN->setFocus();
  QTRY_VERIFY(ui_.seN->hasFocus());
  turn();
  QCOMPARE(ui_.seN->text(), QStringLiteral("2"));
}

void WindowTest::busyCursorOnLongText() {
  SetArea(QString(200'000, u'я'));
  bool busyWhileReplacing = false;
  const auto connection = connect(ui_.mmText->document(), &QTextDocument::contentsChange, this, [&busyWhileReplacing] {
    const QCursor* cursor = QApplication::overrideCursor();
    busyWhileReplacing = cursor && cursor->shape() == Qt::WaitCursor;
  });
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  disconnect(connection);
  QVERIFY(busyWhileReplacing);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QCOMPARE(AreaText(*ui_.mmText), QString(200'000, u'а'));
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
