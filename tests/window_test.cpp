// The main window driven as a user drives it: real key and mouse events on
// the offscreen platform.
#include "ui/TSpinEdit.h"
#include "ui/uMain.h"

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
  WindowTest() { QLocale::setDefault(QLocale::c()); }

 private:
  TForm1 form_;
  TSpinEdit* seN_ = nullptr;
  QLineEdit* seNEdit_ = nullptr;
  QPlainTextEdit* mmText_ = nullptr;
  QPushButton* btEncode_ = nullptr;
  QPushButton* btDecode_ = nullptr;

  void SetArea(const QString& text) { mmText_->setPlainText(text); }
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
  seN_ = form_.findChild<TSpinEdit*>(QStringLiteral("seN"));
  mmText_ = form_.findChild<QPlainTextEdit*>(QStringLiteral("mmText"));
  btEncode_ = form_.findChild<QPushButton*>(QStringLiteral("btEncode"));
  btDecode_ = form_.findChild<QPushButton*>(QStringLiteral("btDecode"));
  QVERIFY(seN_ && mmText_ && btEncode_ && btDecode_);
  seNEdit_ = seN_->findChild<QLineEdit*>();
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
  btEncode_->setProperty("Tag", 1);
  btDecode_->setProperty("Tag", QVariant());
  // A closed modal box may leave no window active.
  form_.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
  seN_->setFocus();
  QTRY_VERIFY(seN_->hasFocus());
}

void WindowTest::startState() {
  QCOMPARE(form_.windowTitle(), QStringLiteral("Буквосдвиг"));
  QCOMPARE(seN_->text(), QStringLiteral("1"));
  QCOMPARE(seN_->Value(), 1);
  QVERIFY(seN_->hasFocus());
  QCOMPARE(seNEdit_->selectedText(), QStringLiteral("1"));
  QCOMPARE(AreaText(*mmText_), Sample);
  QCOMPARE(mmText_->document()->blockCount(), 3);  // the caret can reach an empty third line

  const QRect screen = form_.screen()->availableGeometry();
  // Up to the frame, which the window cannot know before it is shown.
  QVERIFY2((form_.frameGeometry().center() - screen.center()).manhattanLength() <= 4, "centred on the screen");
  QCOMPARE(form_.geometry().height(), 183);
  QCOMPARE(mmText_->height(), 183 - 41);

  QCOMPARE(btEncode_->text(), QStringLiteral("Кодировать"));
  QCOMPARE(btDecode_->text(), QStringLiteral("Раскодировать"));
  QCOMPARE(form_.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Сдвигать на"));
  QCOMPARE(form_.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("символов"));
  QVERIFY(!btEncode_->isDefault() && !btEncode_->autoDefault());
  QVERIFY(!btDecode_->isDefault() && !btDecode_->autoDefault());
  QCOMPARE(mmText_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(mmText_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(mmText_->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  // No caption is clipped: each control is at least as wide as it wants to be.
  for (const char* name : {"Label1", "seN", "Label2", "btEncode", "btDecode"}) {
    auto* control = form_.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(control->width() >= control->sizeHint().width(), name);
  }

  // Typing a digit replaces the selected 1.
  QTest::keyClick(seN_, Qt::Key_5);
  QCOMPARE(seN_->text(), QStringLiteral("5"));
}

void WindowTest::keyboardOrder() {
  const QList<QWidget*> order = {btEncode_, btDecode_, mmText_, seN_};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), *it);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), seN_);
  // Tab into the box selects its text, so typing replaces it.
  QTest::keyClick(seN_, Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(seNEdit_->selectedText(), QStringLiteral("1"));
}

void WindowTest::accessibleNames() {
  auto* label1 = form_.findChild<QLabel*>(QStringLiteral("Label1"));
  QCOMPARE(label1->buddy(), seN_);
  for (QWidget* control : form_.findChildren<QWidget*>()) {
    // Qt's own parts of the controls: the step box's line edit, the text area's scroll bars.
    if (control->objectName().startsWith(QStringLiteral("qt_")) || qobject_cast<QScrollBar*>(control)) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible) continue;
    QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
  }
  QCOMPARE(QAccessible::queryAccessibleInterface(seN_)->text(QAccessible::Name), QStringLiteral("Сдвигать на"));
}

void WindowTest::encodeAndDecodeSample() {
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), SampleEncoded);
  QCOMPARE(QApplication::focusWidget(), btEncode_);  // the button took the focus

  QTest::mouseClick(btDecode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), Sample.chopped(1));
}

void WindowTest::buttonsByKeyboard() {
  btEncode_->setFocus();
  QTest::keyClick(btEncode_, Qt::Key_Space);
  QCOMPARE(AreaText(*mmText_), SampleEncoded);
  btDecode_->setFocus();
  QTest::keyClick(btDecode_, Qt::Key_Space);
  QCOMPARE(AreaText(*mmText_), Sample.chopped(1));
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
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), encoded);
}

void WindowTest::nonLettersPassUnchanged() {
  const QString text = QStringLiteral("Ёж\u00A0ёж\u2028\u0401\u0451 \U0001F600 \u2029end\tЯ");
  SetArea(text);
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Ёз\u00A0ёз\u2028\u0401\u0451 \U0001F600 \nend\tА"));
  QTest::mouseClick(btDecode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Ёж\u00A0ёж\u2028\u0401\u0451 \U0001F600 \nend\tЯ"));
}

void WindowTest::unchangedTextIsLeftUntouched() {
  for (const QString& text : {QString(), QStringLiteral("Hello, world! Ё ё 123")}) {
    SetArea(text);
    if (!text.isEmpty()) {
      QTextCursor caret = mmText_->textCursor();
      caret.setPosition(2);
      caret.setPosition(4, QTextCursor::KeepAnchor);
      mmText_->setTextCursor(caret);
    }
    QSignalSpy changes(mmText_->document(), &QTextDocument::contentsChange);
    QTest::mouseClick(btEncode_, Qt::LeftButton);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(AreaText(*mmText_), text);
    QCOMPARE(mmText_->textCursor().anchor(), text.isEmpty() ? 0 : 2);
    QCOMPARE(mmText_->textCursor().position(), text.isEmpty() ? 0 : 4);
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
  QSignalSpy changes(mmText_->document(), &QTextDocument::contentsChange);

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
  QCOMPARE(AreaText(*mmText_), text);
}

void WindowTest::tagsChooseTheDirection() {
  // Only the low byte of Tag counts: 256 is a decoding button.
  btEncode_->setProperty("Tag", 256);
  btDecode_->setProperty("Tag", 1);
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("А"));
  QTest::mouseClick(btDecode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Б"));
}

void WindowTest::undoRestoresTheTextBeforeTheClick() {
  const QString text = QStringLiteral("\n  Привет, Мир!  \n");
  SetArea(text);
  for (int click = 0; click < 3; ++click) QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Тулеих, Плу!"));

  // One Ctrl+Z undoes the last click, and nothing before it is kept.
  mmText_->setFocus();
  QTest::keyClick(mmText_, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Сткдзф, Окт!"));
  QVERIFY(!mmText_->document()->isUndoAvailable());
  QTest::keyClick(mmText_, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Сткдзф, Окт!"));
  QTest::keyClick(mmText_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Тулеих, Плу!"));

  // Undo of the first click gives back the blanks it trimmed.
  SetArea(text);
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  mmText_->setFocus();
  QTest::keyClick(mmText_, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*mmText_), text);
}

void WindowTest::resizingGivesRoomToTheTextArea() {
  auto* panel = form_.findChild<QWidget*>(QStringLiteral("Panel1"));
  const QList<QWidget*> strip = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QList<QRect> before;
  for (QWidget* control : strip) before << control->geometry();
  const QSize size = form_.size();

  form_.resize(size + QSize(300, 200));
  QTRY_COMPARE(mmText_->height(), size.height() + 200 - 41);
  QCOMPARE(panel->height(), 41);
  QCOMPARE(panel->width(), form_.width());
  QCOMPARE(mmText_->width(), form_.width());
  for (int i = 0; i < strip.size(); ++i) QCOMPARE(strip[i]->geometry(), before[i]);

  // The strip's controls are never squeezed below their own size.
  form_.resize(100, 100);
  QTRY_VERIFY(form_.width() >= btDecode_->geometry().right());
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
  QSignalSpy refused(seN_, &TSpinEdit::refused);
  switch (act) {
    case Act::Type:
      // As a keyboard sends them: QTest::keyClicks knows only ASCII.
      for (const QChar c : typed) {
        const auto key = c.unicode() < 0x80 ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, seN_, key, QString(c), Qt::NoModifier);
      }
      break;
    case Act::Key:
      QTest::keyClick(seN_, static_cast<Qt::Key>(key));
      break;
    case Act::Leave:
      QTest::keyClick(seN_, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), btEncode_);
      break;
    case Act::Up:
      QTest::keyClick(seN_, Qt::Key_Up);
      break;
    case Act::Down:
      QTest::keyClick(seN_, Qt::Key_Down);
      break;
  }
  QCOMPARE(seN_->text(), text);
  QCOMPARE(seN_->Value(), value);
  QCOMPARE(refused.count(), beeps);
}

void WindowTest::outOfRangeStepIsCorrectedBeforeTheClick() {
  // 40 is corrected to 31 as the press takes the focus, and 31 forward is 1 back.
  SetArea(QStringLiteral("Б"));
  SetStepText(QStringLiteral("40"));
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(seN_->text(), QStringLiteral("31"));
  QCOMPARE(AreaText(*mmText_), QStringLiteral("А"));

  // An empty box stays empty and shifts by 1.
  seN_->setFocus();
  SetStepText(QString());
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(seN_->text(), QString());
  QCOMPARE(AreaText(*mmText_), QStringLiteral("Б"));
}

void WindowTest::pastedHexStep() {
  QGuiApplication::clipboard()->setText(QStringLiteral("$1F"));
  seN_->selectAll();
  QSignalSpy refused(seN_, &TSpinEdit::refused);
  QTest::keyClick(seN_, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(seN_->text(), QStringLiteral("$1F"));
  QCOMPARE(refused.count(), 0);

  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  QCOMPARE(AreaText(*mmText_), QStringLiteral("А"));
  QCOMPARE(seN_->text(), QStringLiteral("$1F"));
}

void WindowTest::spinButtons() {
  mmText_->setFocus();
  QTRY_VERIFY(mmText_->hasFocus());
  const QPoint up = ArrowRect(*seN_, QStyle::SC_SpinBoxUp).center();
  const QPoint down = ArrowRect(*seN_, QStyle::SC_SpinBoxDown).center();

  QTest::mouseClick(seN_, Qt::LeftButton, {}, up);
  QCOMPARE(seN_->text(), QStringLiteral("2"));
  QVERIFY(seN_->hasFocus());  // pressing a spin button moves the focus into the box
  QTest::mouseClick(seN_, Qt::LeftButton, {}, down);
  QTest::mouseClick(seN_, Qt::LeftButton, {}, down);
  QCOMPARE(seN_->text(), QStringLiteral("1"));

  QCOMPARE(seN_->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, seN_), 400);
  QCOMPARE(seN_->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, seN_), 100);
  // Holding the button repeats, up to the bound.
  QTest::mousePress(seN_, Qt::LeftButton, {}, up);
  QTRY_COMPARE_WITH_TIMEOUT(seN_->text(), QStringLiteral("4"), 5000);
  QTest::mouseRelease(seN_, Qt::LeftButton, {}, up);
  SetStepText(QStringLiteral("29"));
  QTest::mousePress(seN_, Qt::LeftButton, {}, up);
  QTRY_COMPARE_WITH_TIMEOUT(seN_->text(), QStringLiteral("31"), 5000);
  QTest::mouseRelease(seN_, Qt::LeftButton, {}, up);
}

void WindowTest::wheelStepsOnlyWithFocus() {
  const auto turn = [this] {
    const QPointF at(seN_->rect().center());
    QWheelEvent wheel(at, seN_->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(seN_, &wheel);
  };
  mmText_->setFocus();
  QTRY_VERIFY(mmText_->hasFocus());
  turn();
  QCOMPARE(seN_->text(), QStringLiteral("1"));
  QVERIFY(mmText_->hasFocus());

  seN_->setFocus();
  QTRY_VERIFY(seN_->hasFocus());
  turn();
  QCOMPARE(seN_->text(), QStringLiteral("2"));
}

void WindowTest::busyCursorOnLongText() {
  SetArea(QString(200'000, u'я'));
  bool busyWhileReplacing = false;
  const auto connection = connect(mmText_->document(), &QTextDocument::contentsChange, this, [&busyWhileReplacing] {
    const QCursor* cursor = QApplication::overrideCursor();
    busyWhileReplacing = cursor && cursor->shape() == Qt::WaitCursor;
  });
  QTest::mouseClick(btEncode_, Qt::LeftButton);
  disconnect(connection);
  QVERIFY(busyWhileReplacing);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QCOMPARE(AreaText(*mmText_), QString(200'000, u'а'));
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
