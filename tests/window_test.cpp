// The main window driven as a user drives it: real key and mouse events on
// the offscreen platform.
#include "edit_history/edit_history.h"
#include "step/click.h"
#include "support/history_walks.h"
#include "ui/qt/TSpinEdit.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Functions, not QString globals: a QString is built at start-up and freed at exit.
QString Sample() {
  // The closing line break matters: startState counts three blocks because of it, and the round
  // trips compare with this text chopped by one, since a click trims the blanks at both ends and
  // decoding cannot bring them back.
  return QStringLiteral(
      "Здесь есть КАК ЗАГЛАВНЫЕ так и строчные\n"
      "буквы, а так же English letters! Вот как!\n");
}
// Sample() one letter forward: З becomes И, Е becomes Ж with Ё passed over, and the English words
// stay. The closing line break is missing because the click trims it.
QString SampleEncoded() {
  return QStringLiteral(
      "Иежтэ жтуэ ЛБЛ ИБДМБГОЬЖ убл й туспшоьж\n"
      "вфлгь, б убл зж English letters! Гпу лбл!");
}
// Compared whole with the error box's text in errorBox, so the bounds written here must follow the
// step's range.
QString ErrorMessage() { return QStringLiteral("Значение шага должно быть от 1 до 31!"); }

using test::AreaText;

// Where the style draws one arrow of the box, in the box's own coordinates, so that spinButtons
// can aim the mouse at it. The option is filled by hand with arrows, frame and all subcontrols; if
// the box were drawn otherwise, the point would miss the arrow.
QRect ArrowRect(TSpinEdit& box, QStyle::SubControl arrow) {
  QStyleOptionSpinBox option;
  option.initFrom(&box);
  option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
  option.subControls = QStyle::SC_All;
  option.frame = true;
  return box.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &box);
}

}  // namespace

// The fixture of all the window tests. They act through events on the controls and then compare
// the texts. The expected texts rest on an alphabet of 32 letters in which Ё and ё have no place:
// Я goes on to А, Е to Ж, and 31 letters forward equal one back.
class WindowTest : public QObject {
  Q_OBJECT

 public:
  // The step box lets the locale's decimal separator be typed; the table types ".".
  WindowTest() { QLocale::setDefault(QLocale::c()); }

 private:
  // A new window for every test, shown as the program shows it, so that the
  // tests run alone and in any order.
  std::unique_ptr<TForm1> form_;
  // Gives access to the controls of the window in form_, so it is of use just as long as that
  // window lives. It is declared after form_ and therefore also destroyed before it.
  std::unique_ptr<test::Controls> ui_;
  // The line edit inside the step box, owned by the box. init finds it anew for each window; after
  // cleanup the pointer is stale until then.
  QLineEdit* seNEdit_ = nullptr;

  // Replaces the whole text by a call, not as a user would. The history does not take it as a
  // step: after it nothing can be undone, so a test's first recorded step is the first one it
  // makes itself.
  void SetArea(const QString& text) { ui_->mmText->setPlainText(text); }
  std::vector<walks::Walk> walks_;  // tests/history_walks.txt, read once
  // One action of a walk, as a user does it; `now` the area's clock.
  void Play(const walks::Action& action, std::int64_t& now);
  // Writes straight into the inner line edit, past the step box's check of typed characters and
  // without the correction that leaving the box makes. That is how a test gets to start from texts
  // such as "abc", "0" or "40".
  void SetStepText(const QString& text) { seNEdit_->setText(text); }

 private slots:
  // Qt Test finds init and cleanup by their names and runs them around every row of every test. A
  // _data slot runs once, ahead of its test's first init, so a table must not touch form_, ui_ or
  // seNEdit_.
  void init();
  void cleanup();

  void startState();
  void keyboardOrder();
  void accessibleNames();
  void encodeAndDecodeSample();
  void buttonsByKeyboard_data();
  void buttonsByKeyboard();
  void trimming_data();
  void trimming();
  void nonLettersPassUnchanged();
  void unchangedTextIsLeftUntouched();
  void errorBox_data();
  void errorBox();
  void tagsChooseTheDirection();
  void undoRestoresTheTextBeforeTheClick();
  void undoAndRedoRoundsStayExact();
  void typingAfterAClickIsUndoneFirst();
  void aClickOnTheLastClicksTextReadsItFromTheHistory();
  void undoAndRedoFromTheMenuAndTheArea();
  void stepsWithinAnEarlierTextKeepTheLaterClick_data();
  void stepsWithinAnEarlierTextKeepTheLaterClick();
  void undoKeysOnTheButtons_data();
  void undoKeysOnTheButtons();
  void undoKeysInTheStepBoxStayItsOwn();
  void typingBeforeAClickIsItsOwnStep();
  void historyWalks_data();
  void historyWalks();
  void everyChangeIsOneStep_data();
  void everyChangeIsOneStep();
  void aChangeTheHistoryDidNotSeeEmptiesIt();
  void wholeHistoryUndoneAndRedone_data();
  void wholeHistoryUndoneAndRedone();
  void changedTextStartsAtTheTop();
  void pressOnAnInactiveWindowIsDropped();
  void resizingGivesRoomToTheTextArea();
  void stripGrowsWithTheFont_data();
  void stripGrowsWithTheFont();
  void stepBox_data();
  void stepBox();
  void keysWithModifiersInTheStepBox_data();
  void keysWithModifiersInTheStepBox();
  void inputMethodCommitsInTheStepBox();
  void outOfRangeStepIsCorrectedBeforeTheClick();
  void pastedHexStep();
  void spinButtons();
  void wheelStepsOnlyWithFocus();
  void busyCursorOnLongText();
};

// Builds and shows the window that a test row works on. The order counts: the controls are looked
// up in the finished form, the line edit in the found step box, and the wait comes last because
// focus and key tests need an active window. A failed check returns at once, and Qt Test then
// skips the test's body.
void WindowTest::init() {
  form_ = std::make_unique<TForm1>();
  ui_ = std::make_unique<test::Controls>(*form_);
  QVERIFY(ui_->found());
  seNEdit_ = ui_->seN->findChild<QLineEdit*>();
  QVERIFY(seNEdit_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Checks first that no box is left and then drops the window. stripGrowsWithTheFont also calls it
// in the middle of its run, followed by init, to get a second window.
void WindowTest::cleanup() {
  // A test that left a modal box open would leave the next one in its loop.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  // The modal check above does not see a message box that is shown without being modal, so the
  // visible top-level windows are searched too.
  for (QWidget* window : QApplication::topLevelWidgets())
    QVERIFY2(!qobject_cast<QMessageBox*>(window) || !window->isVisible(), "a message box is still open");
  // The lookup goes before the window it was made from, so it never refers to deleted controls.
  ui_.reset();
  form_.reset();
}

// Holds the untouched window to its design: texts, limits, focus, sizes and policies. Nothing is
// typed or clicked before the last step, since any input would change what is checked here.
void WindowTest::startState() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("Буквосдвиг"));
  QCOMPARE(ui_->seN->text(), QStringLiteral("1"));
  QCOMPARE(ui_->seN->Value(), 1);
  // The stored layout holds the box's limits itself; they are the shared ones.
  QCOMPARE(ui_->seN->MinValue(), step::StepLimits.MinValue);
  // The error message and the rows of stepBox write the same range out as 1 to 31, so changing the
  // shared limits means changing those too.
  QCOMPARE(ui_->seN->MaxValue(), step::StepLimits.MaxValue);
  QCOMPARE(ui_->seN->Increment(), step::StepLimits.Increment);
  // The numbers are filled in from the shared limits: with 1 and 31 a screen reader gets
  // «символов, от 1 до 31».
  QCOMPARE(ui_->seN->accessibleDescription(),
           QStringLiteral("символов, от %1 до %2").arg(step::StepLimits.MinValue).arg(step::StepLimits.MaxValue));
  // The box starts with both the focus and its text selected. The last step of this test depends
  // on that: the typed 5 replaces the 1, where an unselected text would become 15 or 51.
  QVERIFY(ui_->seN->hasFocus());
  QCOMPARE(seNEdit_->selectedText(), QStringLiteral("1"));
  QCOMPARE(AreaText(*ui_->mmText), Sample());
  QCOMPARE(ui_->mmText->document()->blockCount(), 3);  // the caret can reach an empty third line

  const QRect screen = form_->screen()->availableGeometry();
  // Up to the frame, which the window cannot know before it is shown.
  QVERIFY2((form_->frameGeometry().center() - screen.center()).manhattanLength() <= 4, "centred on the screen");
  QCOMPARE(form_->geometry().height(), 183);
  // The window's 183 pixels less the 41 of the strip leave 142 for the text area. The same two
  // numbers come back in the resizing and font tests.
  QCOMPARE(ui_->mmText->height(), 183 - 41);

  QCOMPARE(ui_->btEncode->text(), QStringLiteral("Кодировать"));
  QCOMPARE(ui_->btDecode->text(), QStringLiteral("Раскодировать"));
  QCOMPARE(form_->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Сдвигать на"));
  QCOMPARE(form_->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("символов"));
  // Qt makes a push button in a dialog an automatic default unless told otherwise, and Enter would
  // then click it from another control. buttonsByKeyboard shows the effect: Enter in the text area
  // types a line break.
  QVERIFY(!ui_->btEncode->isDefault() && !ui_->btEncode->autoDefault());
  QVERIFY(!ui_->btDecode->isDefault() && !ui_->btDecode->autoDefault());
  QCOMPARE(ui_->mmText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(ui_->mmText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(ui_->mmText->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  // No caption is clipped: each control is at least as wide as it wants to be.
  for (const char* name : {"Label1", "seN", "Label2", "btEncode", "btDecode"}) {
    auto* control = form_->findChild<QWidget*>(QString::fromLatin1(name));
    // An empty width check would say little, so each control is held against its own size hint,
    // which follows the font and the caption. The name is the failure's message and tells which
    // control was too narrow.
    QVERIFY2(control->width() >= control->sizeHint().width(), name);
  }

  // Typing a digit replaces the selected 1.
  QTest::keyClick(ui_->seN, Qt::Key_5);
  QCOMPARE(ui_->seN->text(), QStringLiteral("5"));
}

// The focus starts in the step box, so the list names what each of four Tabs reaches, ending in
// the box again. The walk must start from a new window, since it never sets the focus itself.
void WindowTest::keyboardOrder() {
  const QList<QWidget*> order = {ui_->btEncode, ui_->btDecode, ui_->mmText, ui_->seN};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  // The focus is on the list's last widget, the step box, so the way back starts one before it:
  // text area, btDecode, btEncode. The Backtab after the loop closes the ring from btEncode to the
  // box.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), *it);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), ui_->seN);
  // Tab into the box selects its text, so typing replaces it.
  QTest::keyClick(ui_->seN, Qt::Key_Backtab);
  // The Backtab before this moved the focus to the text area, so this Tab starts there. It has to
  // leave the area rather than type a tab character into it, and it enters the box from outside,
  // which is what selects the text.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(seNEdit_->selectedText(), QStringLiteral("1"));
}

// Goes through every widget of the form, so a control added later without a name fails here
// without the test being changed.
void WindowTest::accessibleNames() {
  auto* label1 = form_->findChild<QLabel*>(QStringLiteral("Label1"));
  // A label's buddy lends its text as the accessible name, which is why the step box answers
  // «Сдвигать на» at the end of this test.
  QCOMPARE(label1->buddy(), ui_->seN);
  for (QWidget* control : form_->findChildren<QWidget*>()) {
    // Qt's own parts of the controls: the step box's line edit, the text area's scroll bars.
    if (control->objectName().startsWith(QStringLiteral("qt_")) || qobject_cast<QScrollBar*>(control) != nullptr)
      continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible) continue;
    // The object name is the failure message, so a nameless control can be found by it.
    QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
  }
  QCOMPARE(QAccessible::queryAccessibleInterface(ui_->seN)->text(QAccessible::Name), QStringLiteral("Сдвигать на"));
}

void WindowTest::encodeAndDecodeSample() {
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), SampleEncoded());
  QCOMPARE(QApplication::focusWidget(), ui_->btEncode);  // the button took the focus

  QTest::mouseClick(ui_->btDecode, Qt::LeftButton);
  // The letters come back but not the closing line break: encoding trimmed it, and decoding has
  // nothing to restore it from.
  QCOMPARE(AreaText(*ui_->mmText), Sample().chopped(1));
}

void WindowTest::buttonsByKeyboard_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Space") << int(Qt::Key_Space);
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// One key must do two things, depending on the focus: press a focused button, and type in the text
// area. The order of the three parts matters, as each starts from the text the one before left.
void WindowTest::buttonsByKeyboard() {
  QFETCH(int, key);
  // The keypad's Enter comes with the keypad modifier.
  const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
  ui_->btEncode->setFocus();
  QTest::keyClick(ui_->btEncode, static_cast<Qt::Key>(key), modifiers);
  QCOMPARE(AreaText(*ui_->mmText), SampleEncoded());
  ui_->btDecode->setFocus();
  QTest::keyClick(ui_->btDecode, static_cast<Qt::Key>(key), modifiers);
  QCOMPARE(AreaText(*ui_->mmText), Sample().chopped(1));
  // Neither is a default button: in the text area the key types, at the caret
  // that the click left at the start.
  ui_->mmText->setFocus();
  // The area holds the decoded text with the caret at its start, so a key that wrongly reached a
  // button would shift the letters, and one typed elsewhere would put its character in the wrong
  // place.
  QTest::keyClick(ui_->mmText, static_cast<Qt::Key>(key), modifiers);
  QCOMPARE(AreaText(*ui_->mmText), (key == Qt::Key_Space ? u' ' : u'\n') + Sample().chopped(1));
}

// Blanks, tabs and line breaks go at both ends and stay inside. In the first row «абв эюя» becomes
// «бвг юяа», with я going round to а; the second is trimmed although it has no letter to shift;
// the last leaves nothing at all.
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
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), encoded);
}

// Of these characters just the ж and the Я are shifted. Ё and ё, the no-break space, the line
// separator, the emoji made of two UTF-16 units and the tab have to come through both clicks as
// they are.
void WindowTest::nonLettersPassUnchanged() {
  const QString text = QStringLiteral("Ёж\u00A0ёж\u2028\u0401\u0451 \U0001F600 \u2029end\tЯ");
  SetArea(text);
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  // U+2029 is the one character that reads back differently: Qt splits the text into paragraphs
  // there, and a paragraph's end is read as a line break. U+2028 stays, as it does not end a
  // paragraph.
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Ёз\u00A0ёз\u2028\u0401\u0451 \U0001F600 \nend\tА"));
  QTest::mouseClick(ui_->btDecode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Ёж\u00A0ёж\u2028\u0401\u0451 \U0001F600 \nend\tЯ"));
}

// A click whose result equals the present text must not write to the document at all, or the user
// would lose the selection. Both texts qualify: neither has blanks at its ends, and Ё and ё are
// not shifted.
void WindowTest::unchangedTextIsLeftUntouched() {
  for (const QString& text : {QString(), QStringLiteral("Hello, world! Ё ё 123")}) {
    SetArea(text);
    if (!text.isEmpty()) {
      QTextCursor caret = ui_->mmText->textCursor();
      caret.setPosition(2);
      // A selection from 2 to 4 rather than a bare caret: rewriting the document, even with the
      // same text, would move both ends, and the checks of anchor and position would show it.
      caret.setPosition(4, QTextCursor::KeepAnchor);
      ui_->mmText->setTextCursor(caret);
    }
    // The spy is made after SetArea, whose own change would otherwise be counted.
    QSignalSpy changes(ui_->mmText->document(), &QTextDocument::contentsChange);
    QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(AreaText(*ui_->mmText), text);
    QCOMPARE(ui_->mmText->textCursor().anchor(), text.isEmpty() ? 0 : 2);
    QCOMPARE(ui_->mmText->textCursor().position(), text.isEmpty() ? 0 : 4);
  }
}

// 0 and 32 are the nearest values outside 1 to 31. Each is paired with three ways to close the
// box, which gives six rows.
void WindowTest::errorBox_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<QString>("how");
  for (const int step : {0, 32})
    for (const char* how : {"Enter", "Esc", "OK"})
      QTest::addRow("step %d, %s", step, how) << step << QString::fromLatin1(how);
}

// A refused step must show one box and change nothing, not even the blanks that an accepted one
// would trim. ShiftText is called directly because a click cannot bring such a step: the box
// corrects it as it loses the focus.
void WindowTest::errorBox() {
  QFETCH(int, step);
  QFETCH(QString, how);
  const QString text = QStringLiteral("  \n Текст с пробелами по краям \n\n");
  SetArea(text);
  QSignalSpy changes(ui_->mmText->document(), &QTextDocument::contentsChange);

  QString title;
  QString message;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  bool okIsDefault = false;
  QRect boxGeometry;
  // ShiftText does not return while the box is open, so the closer has to act from within that
  // wait. Whatever the checks need is copied out here, before the key or click that ends the box,
  // and compared once ShiftText is back.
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
  form_->ShiftText(true, step);  // returns once the box is closed

  QCOMPARE(closer.closed(), 1);
  QCOMPARE(title, QStringLiteral("Error"));
  QCOMPARE(message, ErrorMessage());
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, 1);
  QVERIFY(okIsDefault);
  const QPoint screenCentre = form_->screen()->availableGeometry().center();
  // A distance of 2, horizontal and vertical added, allows for rounding when odd sizes are halved.
  QVERIFY2((boxGeometry.center() - screenCentre).manhattanLength() <= 2, "centred on the screen");
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QCOMPARE(changes.count(), 0);
  QCOMPARE(AreaText(*ui_->mmText), text);
}

void WindowTest::tagsChooseTheDirection() {
  // Only the low byte of Tag counts: 256 is a decoding button.
  ui_->btEncode->setProperty("Tag", 256);
  // With 1 on this button and 256, whose low byte is 0, on the other, the two have changed places:
  // btEncode takes Б back to А, and btDecode takes А on to Б. The captions play no part.
  ui_->btDecode->setProperty("Tag", 1);
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("А"));
  QTest::mouseClick(ui_->btDecode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
}

// Three clicks on one text, traced back and forward. «Привет» goes through «Рсйгжу» and «Сткдзф»
// to «Тулеих»; since the first click also trims, just the last undo brings the outer blanks back.
void WindowTest::undoRestoresTheTextBeforeTheClick() {
  const QString text = QStringLiteral("\n  Привет, Мир!  \n");
  SetArea(text);
  for (int click = 0; click < 3; ++click) QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Тулеих, Плу!"));

  // Each Ctrl+Z undoes one click, back to the text before the first, with the
  // blanks it trimmed; there the history ends.
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Сткдзф, Окт!"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Рсйгжу, Нйс!"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), text);
  QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-undo"));
  // One undo more than there were clicks: it must leave the first text alone and must not spoil
  // the three redos that follow.
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), text);
  for (int redo = 0; redo < 3; ++redo) QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Тулеих, Плу!"));
  QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-redo"));
}

// Repeats one undo and redo twenty times, so that anything that builds up from round to round,
// such as a lost blank or a doubled step, shows itself. Blanks at the ends, an empty line and Ё
// make the text easy to damage.
void WindowTest::undoAndRedoRoundsStayExact() {
  const QString text = QStringLiteral("  Щука и ЁЖ\n\nend\n");
  const QString encoded = QStringLiteral("Ъфлб й ЁЗ\n\nend");
  SetArea(text);
  // Taken before the first click, so every undo is compared with the font the area started with.
  const QFont font = ui_->mmText->document()->defaultFont();
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  for (int round = 0; round < 20; ++round) {
    QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(AreaText(*ui_->mmText), text);
    QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-undo"));
    QVERIFY(test::MenuEntryEnabled(*ui_->mmText, "edit-redo"));
    // An undo puts the caret at the start, as a redo and a click do, however long the text before
    // it was.
    QCOMPARE(ui_->mmText->textCursor().position(), 0);
    QCOMPARE(ui_->mmText->document()->defaultFont(), font);
    QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(AreaText(*ui_->mmText), encoded);
    QVERIFY(test::MenuEntryEnabled(*ui_->mmText, "edit-undo"));
    QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-redo"));
    QCOMPARE(ui_->mmText->textCursor().position(), 0);
  }
}

// ClickedText gives a text just while the area shows what a click made, and nothing after another
// change. The test goes through each way of gaining and losing it, and then proves by undoing that
// the clicks which used it recorded the right steps.
void WindowTest::aClickOnTheLastClicksTextReadsItFromTheHistory() {
  TMemo& area = *ui_->mmText;
  // The view is copied into a QString for comparing. Having no text gives an empty string, which
  // cannot pass for a match here because the area is never empty after a click.
  const auto clicked = [&area] {
    const std::optional<std::u16string_view> text = area.ClickedText();
    return text ? QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size())) : QString();
  };
  // The texts the area shows, one after each change, to be undone back through.
  std::vector<QString> shown{QStringLiteral("Щука\nи ЁЖ")};
  // One click with its checks: the history's text is the area's, and the click did change
  // something, or the list would hold the same text twice and the count of undos at the end would
  // be wrong.
  const auto click = [&] {
    QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
    QCOMPARE(clicked(), area.RawText());
    QVERIFY(AreaText(area) != shown.back());
    shown.push_back(AreaText(area));
  };
  SetArea(shown.back());
  QVERIFY(!area.ClickedText());  // no click yet
  click();
  QCOMPARE(shown.back(), QStringLiteral("Ъфлб\nй ЁЗ"));
  click();

  // A change since the click: the text is read out of the document again.
  area.setFocus();
  QTRY_VERIFY(area.hasFocus());
  QTest::keyClick(&area, Qt::Key_End);
  QTest::keyClicks(&area, QStringLiteral("z"));
  // The typed z makes the click's text out of date. If it were still used, the next click would
  // shift a text without the z.
  QVERIFY(!area.ClickedText());
  shown.push_back(AreaText(area));
  click();

  // An undo shows a text no click made last; its redo shows the click's again.
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
  // The area now shows the text with the z again, which typing made. The clicks before it do not
  // count, although their steps are still in the history.
  QVERIFY(!area.ClickedText());
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(clicked(), area.RawText());
  click();

  // Every step still undone back to the text before the first click, exactly.
  for (auto text = shown.rbegin() + 1; text != shown.rend(); ++text) {
    // The list holds six texts: the start, two clicks, the typing and two more clicks. Five undos
    // therefore lead from the last one back to the first, and the loop starts at the one before
    // the last.
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(AreaText(area), *text);
  }
  QVERIFY(!test::MenuEntryEnabled(area, "edit-undo"));
}

// A click and the typing after it are separate steps, and the two letters typed in one go are a
// single one. One undo therefore takes «Аxy» to «А», and the next takes the click back to «Я».
void WindowTest::typingAfterAClickIsUndoneFirst() {
  SetArea(QStringLiteral("Я"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  QTest::keyClick(ui_->mmText, Qt::Key_End);
  QTest::keyClicks(ui_->mmText, QStringLiteral("xy"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Аxy"));

  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("А"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Я"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);  // nothing before the click
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Я"));
  // Redo gives back the click and then the typing after it, as any editor does.
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("А"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Аxy"));
  // The document's own redo stack stays empty although two steps were just redone, since they come
  // from the area's history and not from Qt's.
  QVERIFY(!ui_->mmText->document()->isRedoAvailable());

  // Typing after an undone click drops its redo, as any edit drops a redo.
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Я"));
  // The undo left the caret at the start, so the z lands before the Я. The redo that follows finds
  // nothing, and one undo takes back just the z.
  QTest::keyClicks(ui_->mmText, QStringLiteral("z"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("zЯ"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Я"));
}

void WindowTest::undoAndRedoFromTheMenuAndTheArea() {
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());

  // The context menu's entries, found by the names Qt gives them, enabled
  // where the keys would act.
  QVERIFY(!test::ChooseFromMenu(*ui_->mmText, "edit-redo"));
  // ChooseFromMenu reports whether the entry could be used. The false results around this one show
  // that redo is off while nothing is undone, and undo is off at the first text.
  QVERIFY(test::ChooseFromMenu(*ui_->mmText, "edit-undo"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
  QVERIFY(!test::ChooseFromMenu(*ui_->mmText, "edit-undo"));
  QVERIFY(test::ChooseFromMenu(*ui_->mmText, "edit-redo"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));
  QVERIFY(test::ChooseFromMenu(*ui_->mmText, "edit-undo"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));

  // The area's undo() and redo() slots, called or invoked by name (as a
  // connection by name or an assistive tool does), take the history's steps
  // as the keys do, across the click; Qt's own stack keeps nothing.
  QTest::keyClick(ui_->mmText, Qt::Key_End);
  QTest::keyClicks(ui_->mmText, QStringLiteral("x"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Вx"));
  QVERIFY(!ui_->mmText->document()->isUndoAvailable());
  // Calls and invocations by name take turns, so each of the two steps is undone one way and
  // redone the other. Three rounds show that a mix of them leaves the history whole.
  for (int round = 0; round < 3; ++round) {
    ui_->mmText->undo();
    QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));
    QVERIFY(QMetaObject::invokeMethod(ui_->mmText, "undo"));
    QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
    QVERIFY(QMetaObject::invokeMethod(ui_->mmText, "redo"));
    QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));
    ui_->mmText->redo();
    QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Вx"));
  }
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Вx"));
}

namespace {

// How a step or an edit is taken in the text before a click, after undoing back into it.
enum class Within {
  // The first three values undo to the empty text and redo from there; UndoSlot stops at the empty
  // text. Of the rest, a cancelled composition changes nothing, and the others are real edits that
  // cut off the later click.
  RedoSlot,
  RedoKey,
  RedoMenu,
  UndoSlot,
  TypedAtTheEnd,
  TypedAfterAnUndo,
  Pasted,
  CompositionCancelled,
  CompositionCommitted
};

}  // namespace

// Every row starts at «г», reached by undoing a click that had made «д» of it. Moving within the
// history or cancelling a composition must keep the click within reach of redo, and any edit must
// drop it.
void WindowTest::stepsWithinAnEarlierTextKeepTheLaterClick_data() {
  QTest::addColumn<Within>("within");
  QTest::addColumn<QString>("shown");   // what the area shows after it
  QTest::addColumn<bool>("clickKept");  // whether redo still reaches the click
  QTest::newRow("undo, then the area's redo()") << Within::RedoSlot << QStringLiteral("г") << true;
  QTest::newRow("undo, then Ctrl+Shift+Z") << Within::RedoKey << QStringLiteral("г") << true;
  QTest::newRow("undo, then the menu's Redo") << Within::RedoMenu << QStringLiteral("г") << true;
  QTest::newRow("the area's undo()") << Within::UndoSlot << QString() << true;
  QTest::newRow("a letter typed onto the last one") << Within::TypedAtTheEnd << QStringLiteral("гж") << false;
  QTest::newRow("a letter typed after an undo") << Within::TypedAfterAnUndo << QStringLiteral("ж") << false;
  QTest::newRow("a paste") << Within::Pasted << QStringLiteral("жг") << false;
  QTest::newRow("an input method's text composed, then cancelled")
      << Within::CompositionCancelled << QStringLiteral("г") << true;
  QTest::newRow("an input method's text committed") << Within::CompositionCommitted << QStringLiteral("гж") << false;
}

// Builds a history of two steps, the typed г and the click that made it д, and undoes the click.
// The row's action then happens in that earlier text, with the typing still behind it and the
// click still ahead.
void WindowTest::stepsWithinAnEarlierTextKeepTheLaterClick() {
  QFETCH(Within, within);
  QFETCH(QString, shown);
  QFETCH(bool, clickKept);
  SetArea(QString());
  // The letter goes as the event's text with an unknown key, since QTest::keyClick has no key
  // codes for Cyrillic letters.
  const auto Type = [this](const QString& letter) {
    QTest::sendKeyEvent(QTest::Click, ui_->mmText, Qt::Key_unknown, letter, Qt::NoModifier);
  };
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  Type(QStringLiteral("г"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("д"));
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("г"));

  // Takes back the typed г as well, so that both steps lie ahead for the redo.
  const auto undoWithin = [this] {
    QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(AreaText(*ui_->mmText), QString());
  };
  switch (within) {
    case Within::RedoSlot:
      undoWithin();
      ui_->mmText->redo();
      break;
    case Within::RedoKey:
      undoWithin();
      QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      break;
    case Within::RedoMenu:
      undoWithin();
      QVERIFY(test::ChooseFromMenu(*ui_->mmText, "edit-redo"));
      break;
    case Within::UndoSlot:
      ui_->mmText->undo();
      break;
    case Within::TypedAtTheEnd:
      QTest::keyClick(ui_->mmText, Qt::Key_End);
      Type(QStringLiteral("ж"));
      break;
    case Within::TypedAfterAnUndo:
      undoWithin();
      Type(QStringLiteral("ж"));
      break;
    case Within::Pasted:
      QGuiApplication::clipboard()->setText(QStringLiteral("ж"));
      QTest::keyClick(ui_->mmText, Qt::Key_V, Qt::ControlModifier);
      QGuiApplication::clipboard()->clear();
      break;
    case Within::CompositionCancelled:
    case Within::CompositionCommitted: {
      QTest::keyClick(ui_->mmText, Qt::Key_End);
      QInputMethodEvent composing(QStringLiteral("ж"), {});
      QApplication::sendEvent(ui_->mmText, &composing);
      // An event with neither composed nor committed text ends the composition and leaves nothing
      // behind. Composed text belongs to the document just from its commit on, so without one no
      // edit has happened and the redo must survive.
      QInputMethodEvent ended;
      if (within == Within::CompositionCommitted) ended.setCommitString(QStringLiteral("ж"));
      QApplication::sendEvent(ui_->mmText, &ended);
      break;
    }
  }
  QCOMPARE(AreaText(*ui_->mmText), shown);

  // Redo as far as it goes: to the click, or nowhere after an edit.
  for (int redo = 0; redo < 3; ++redo) QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  // Three redos are more than enough, as at most two steps lie ahead: from the empty text to «г»
  // and on to «д». After an edit the same keys must leave the text as it was.
  QCOMPARE(AreaText(*ui_->mmText), clickKept ? QStringLiteral("д") : shown);
  QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-redo"));
}

namespace {

// Every key of the platform's binding, as a key and its modifiers.
QList<QKeyCombination> Bindings(QKeySequence::StandardKey key) {
  // Sequences of more than one chord are left out, because Press sends a single key with its
  // modifiers.
  QList<QKeyCombination> keys;
  const QList<QKeySequence> sequences = QKeySequence::keyBindings(key);
  for (const QKeySequence& sequence : sequences)
    if (sequence.count() == 1) keys << sequence[0];
  return keys;
}

void Press(QWidget* widget, QKeyCombination key) { QTest::keyClick(widget, key.key(), key.keyboardModifiers()); }

}  // namespace

void WindowTest::undoKeysOnTheButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QKeyCombination>("undo");
  QTest::addColumn<QKeyCombination>("redo");
  const QList<QKeyCombination> undo = Bindings(QKeySequence::Undo);
  const QList<QKeyCombination> redo = Bindings(QKeySequence::Redo);
  // Without this check a platform with no binding for one of the two would give an empty table and
  // hide that the keys were never tried.
  QVERIFY(!undo.isEmpty() && !redo.isEmpty());
  for (const char* button : {"btEncode", "btDecode"})
    for (const QKeyCombination u : undo)
      for (const QKeyCombination r : redo)
        QTest::addRow("%s, %s, %s", button, qPrintable(QKeySequence(u).toString()),
                      qPrintable(QKeySequence(r).toString()))
            << QString::fromLatin1(button) << u << r;
}

// With the focus on a button, the undo and redo keys have to reach the text area. The text starts
// as «Б» since both buttons change it, btEncode to «В» and btDecode to «А».
void WindowTest::undoKeysOnTheButtons() {
  QFETCH(QString, button);
  QFETCH(QKeyCombination, undo);
  QFETCH(QKeyCombination, redo);
  auto* pressed = form_->findChild<QPushButton*>(button);
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(pressed, Qt::LeftButton);
  const QString clicked = AreaText(*ui_->mmText);
  QVERIFY(clicked != QStringLiteral("Б"));
  QCOMPARE(QApplication::focusWidget(), pressed);

  // The keys act on the text area, and the focus stays on the button.
  Press(pressed, undo);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
  Press(pressed, redo);
  QCOMPARE(AreaText(*ui_->mmText), clicked);
  Press(pressed, undo);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
  // Checked after three key presses: had the keys moved the focus to the area to do their work,
  // the user's next Space would type instead of clicking.
  QCOMPARE(QApplication::focusWidget(), pressed);
  QCOMPARE(ui_->mmText->textCursor().position(), 0);
}

// The opposite of the button tests: here the keys belong to the control with the focus. The click
// beforehand gives the area a step it could undo, so a key passed on by mistake would turn «В»
// back into «Б».
void WindowTest::undoKeysInTheStepBoxStayItsOwn() {
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  ui_->seN->setFocus();
  QTRY_VERIFY(ui_->seN->hasFocus());
  ui_->seN->selectAll();
  QTest::keyClick(ui_->seN, Qt::Key_7);
  QCOMPARE(ui_->seN->text(), QStringLiteral("7"));
  for (const QKeyCombination undo : Bindings(QKeySequence::Undo)) {
    Press(ui_->seN, undo);
    QCOMPARE(ui_->seN->text(), QStringLiteral("1"));
    QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));
    for (const QKeyCombination redo : Bindings(QKeySequence::Redo)) {
      Press(ui_->seN, redo);
      QCOMPARE(ui_->seN->text(), QStringLiteral("7"));
      QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));
      // Back to the 1, so that the next redo key of the platform has the same step to redo.
      Press(ui_->seN, undo);
    }
  }
}

void WindowTest::wholeHistoryUndoneAndRedone_data() {
  // "menu" is the context menu's Undo and Redo; "mmText" and the buttons get the keys.
  QTest::addColumn<QString>("way");
  QTest::addColumn<QKeyCombination>("undo");
  QTest::addColumn<QKeyCombination>("redo");
  // The menu needs no keys, so its row has empty ones, which the test does not read for this way.
  QTest::newRow("context menu") << QStringLiteral("menu") << QKeyCombination() << QKeyCombination();
  for (const char* way : {"mmText", "btEncode", "btDecode"})
    for (const QKeyCombination u : Bindings(QKeySequence::Undo))
      for (const QKeyCombination r : Bindings(QKeySequence::Redo))
        QTest::addRow("%s, %s, %s", way, qPrintable(QKeySequence(u).toString()), qPrintable(QKeySequence(r).toString()))
            << QString::fromLatin1(way) << u << r;
}

// Makes a history of every kind of step, then walks it to its start and back to its end in one
// chosen way, comparing every text. Nine texts mean eight steps each way, and one try more at
// either end must do nothing.
void WindowTest::wholeHistoryUndoneAndRedone() {
  QFETCH(QString, way);
  QFETCH(QKeyCombination, undo);
  QFETCH(QKeyCombination, redo);

  // Clicks, typing and pastes, each one step of the history; every text the area shows, in order.
  QStringList texts;
  const auto shown = [&texts, this] { texts << AreaText(*ui_->mmText); };
  // Returns whether the area got the focus instead of checking it here: a check that fails inside
  // a lambda leaves just the lambda, and the test would run on.
  const auto toArea = [this](QTextCursor::MoveOperation where) {
    ui_->mmText->setFocus();
    ui_->mmText->moveCursor(where);
    return ui_->mmText->hasFocus();
  };
  SetArea(QStringLiteral("  Я ёж\n\n"));
  shown();
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  shown();
  QVERIFY(toArea(QTextCursor::End));
  QTest::keyClicks(ui_->mmText, QStringLiteral("xy "));
  shown();
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  shown();
  QVERIFY(toArea(QTextCursor::Start));
  QGuiApplication::clipboard()->setText(QStringLiteral("Щука,\n"));
  QTest::keyClick(ui_->mmText, Qt::Key_V, Qt::ControlModifier);
  shown();
  // The 3 stays in the box for the later encoding too. Decoding takes Щ to Ц and Б, past the
  // alphabet's start, to Ю; encoding at the end takes н to р.
  SetStepText(QStringLiteral("3"));
  QTest::mouseClick(ui_->btDecode, Qt::LeftButton);
  shown();
  QVERIFY(toArea(QTextCursor::End));
  QTest::keyClick(ui_->mmText, Qt::Key_Backspace);
  shown();
  QVERIFY(toArea(QTextCursor::Start));
  QTest::keyClick(ui_->mmText, Qt::Key_A, Qt::ControlModifier);
  QGuiApplication::clipboard()->setText(QStringLiteral("\t новый\u00A0текст \n"));
  QTest::keyClick(ui_->mmText, Qt::Key_V, Qt::ControlModifier);
  shown();
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  shown();
  // The texts are checked here before any undo, so that a wrong step in making the history is not
  // taken for a fault of the undo.
  QCOMPARE(texts, QStringList({QStringLiteral("  Я ёж\n\n"), QStringLiteral("А ёз"), QStringLiteral("А ёзxy "),
                               QStringLiteral("Б ёиxy"), QStringLiteral("Щука,\nБ ёиxy"),
                               QStringLiteral("Црзэ,\nЮ ёеxy"), QStringLiteral("Црзэ,\nЮ ёеx"),
                               QStringLiteral("\t новый\u00A0текст \n"), QStringLiteral("рсеюм\u00A0хинфх")}));

  // For the menu there is no widget to press keys on, and the null pointer is what tells step to
  // use the menu.
  QWidget* target = way == u"menu" ? nullptr : form_->findChild<QWidget*>(way);
  QVERIFY(way == u"menu" || target);
  // One undo or redo the chosen way; whether it changed the text, as every step here does.
  const auto step = [&](bool back) {
    // The menu's answer is whether the entry was enabled, while the keys are judged by the text.
    // Both mean the same here because every step in this history changes the text.
    if (!target) return test::ChooseFromMenu(*ui_->mmText, back ? "edit-undo" : "edit-redo");
    // A menu, opened below, leaves the window inactive on the offscreen platform.
    form_->activateWindow();
    if (!QTest::qWaitForWindowActive(form_.get())) return false;
    target->setFocus();
    if (!target->hasFocus()) return false;
    const QString before = AreaText(*ui_->mmText);
    Press(target, back ? undo : redo);
    return AreaText(*ui_->mmText) != before;
  };
  for (qsizetype at = texts.size() - 1; at > 0; --at) {
    QVERIFY2(step(true), qPrintable(QStringLiteral("undo to text %1").arg(at - 1)));
    QCOMPARE(AreaText(*ui_->mmText), texts[at - 1]);
  }
  // At the first text the menu entry is off, or the key changes nothing; either way step gives
  // false. The text is compared once more, since a wrong change is what this is meant to catch.
  QVERIFY2(!step(true), "the history ends at the first text");
  QCOMPARE(AreaText(*ui_->mmText), texts.front());
  QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-undo"));
  for (qsizetype at = 1; at < texts.size(); ++at) {
    QVERIFY2(step(false), qPrintable(QStringLiteral("redo to text %1").arg(at)));
    QCOMPARE(AreaText(*ui_->mmText), texts[at]);
  }
  QVERIFY2(!step(false), "nothing to redo after the last text");
  QCOMPARE(AreaText(*ui_->mmText), texts.back());
  QVERIFY(!test::MenuEntryEnabled(*ui_->mmText, "edit-redo"));
}

void WindowTest::typingBeforeAClickIsItsOwnStep() {
  // The click's undo gives back exactly the text before it; the typing before
  // it is the next step back.
  SetArea(QStringLiteral("Я"));
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  QTest::keyClick(ui_->mmText, Qt::Key_End);
  QTest::keyClicks(ui_->mmText, QStringLiteral("x"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Аx"));
  // The focus is still on the button after the click, so this undo goes by way of the button and
  // the next one by way of the area. Both work on one history: «Аx» to «Яx», then to «Я».
  QTest::keyClick(ui_->btEncode, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Яx"));
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Я"));
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(ui_->mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Аx"));
}

void WindowTest::historyWalks_data() {
  QTest::addColumn<int>("walk");
  // Kept in the fixture, because a row carries just the walk's index and the test looks the walk
  // up later. init and cleanup leave this member alone.
  walks_ = walks::Read(walks::DefaultPath());
  // A walks file that is missing or empty must fail here, not pass as a table without rows.
  QVERIFY(!walks_.empty());
  for (std::size_t walk = 0; walk < walks_.size(); ++walk)
    QTest::newRow(walks_[walk].name.c_str()) << static_cast<int>(walk);
}

namespace {

// The chords the walks name, as their keys.
QKeyCombination WalkKey(const std::string& name) {
  static const std::map<std::string, QKeyCombination> keys{
      {"Left", QKeyCombination(Qt::Key_Left)},
      {"Right", QKeyCombination(Qt::Key_Right)},
      {"End", QKeyCombination(Qt::Key_End)},
      {"Ctrl+End", QKeyCombination(Qt::ControlModifier, Qt::Key_End)},
      {"Ctrl+A", QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
      {"Ctrl+C", QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
      {"BackSpace", QKeyCombination(Qt::Key_Backspace)},
      {"Delete", QKeyCombination(Qt::Key_Delete)}};
  const auto key = keys.find(name);
  // A name not in the table gives an empty combination, whose key is Qt::Key_unknown. Play looks
  // for that and reports the walk's line.
  return key == keys.end() ? QKeyCombination() : key->second;
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Carries out one action of a walk on whatever has the focus, as input would. A failed check
// returns from here alone, so the caller has to ask whether the test has failed before it goes on.
void WindowTest::Play(const walks::Action& action, std::int64_t& now) {
  const QString argument = FromUtf8(action.argument);
  QWidget* focused = QApplication::focusWidget();
  QVERIFY2(focused, qPrintable(QStringLiteral("line %1: nothing has the focus").arg(action.line)));
  if (action.action == "type") {
    for (qsizetype at = 0; at < argument.size(); ++at) {
      if (argument[at] == u'\n') {
        QTest::keyClick(focused, Qt::Key_Return);
        continue;
      }
      // A character outside the basic plane takes two UTF-16 units and must arrive in one key
      // event, as half of a pair is no character. For an emoji, units is 2 and the index moves by
      // one here and by one in the loop.
      const qsizetype units = argument[at].isHighSurrogate() ? 2 : 1;
      QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, argument.mid(at, units), Qt::NoModifier);
      at += units - 1;
    }
  } else if (action.action == "paste") {
    QGuiApplication::clipboard()->setText(argument);
    QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
  } else if (action.action == "pause") {
    // One more than EditJoinPauseMs, so the rest is longer than that limit whether or not the
    // limit itself still counts as a pause. Just the area's clock moves; the test does not wait.
    now += EditJoinPauseMs + 1;
  } else if (action.action == "key") {
    const QKeyCombination key = WalkKey(action.argument);
    QVERIFY2(key.key() != Qt::Key_unknown,
             qPrintable(QStringLiteral("line %1: no key %2").arg(action.line).arg(argument)));
    Press(focused, key);
  } else if (action.action == "step") {
    QTest::mouseClick(seNEdit_, Qt::LeftButton);
    QTRY_VERIFY(seNEdit_->hasFocus());
    // Ctrl+A selects the old step, so the typed digits replace it wherever the click put the
    // caret.
    QTest::keyClick(seNEdit_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(seNEdit_, argument);
  } else if (action.action == "encode" || action.action == "decode") {
    QTest::mouseClick(action.action == "encode" ? ui_->btEncode : ui_->btDecode, Qt::LeftButton);
  } else if (action.action == "area") {
    // The click in the middle is there to move the focus, and where it puts the caret depends on
    // the text and the font. Ctrl+End then sets the caret to the end, so that a walk gives the
    // same result everywhere.
    QTest::mouseClick(ui_->mmText->viewport(), Qt::LeftButton, {}, ui_->mmText->viewport()->rect().center());
    QTRY_VERIFY(ui_->mmText->hasFocus());
    QTest::keyClick(ui_->mmText, Qt::Key_End, Qt::ControlModifier);
  } else if (action.action == "undo" || action.action == "redo") {
    // Sent to the focused widget, which may be a button right after a click, so the walks also
    // cover the undo keys that the buttons pass on.
    Press(focused, action.action == "undo" ? QKeyCombination(Qt::ControlModifier, Qt::Key_Z)
                                           : QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
  } else {
    // A misspelt action in the walks file must fail with its line, or the walk would pass with a
    // step left out.
    QFAIL(qPrintable(QStringLiteral("line %1: no action %2").arg(action.line).arg(FromUtf8(action.action))));
  }
}

void WindowTest::historyWalks() {
  QFETCH(int, walk);
  const walks::Walk& played = walks_[static_cast<std::size_t>(walk)];
  // The area's clock stands still but for the walk's rests: typed keys are
  // never a pause, however slowly a loaded machine delivers them, and a rest
  // costs the test no time.
  const auto now = std::make_shared<std::int64_t>(0);
  // The clock function holds its own share of the number, as the area keeps that function after
  // this test returns and until cleanup deletes the window.
  ui_->mmText->SetClock([now] { return *now; });
  SetArea(QString());  // a walk starts empty, with no history: the sample text is not one of its steps
  QVERIFY(!ui_->mmText->CanUndo());
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  for (const walks::Action& action : played.actions) {
    Play(action, *now);
    // A failure inside Play has ended just Play. Going on would add a second, misleading failure
    // about the text.
    if (QTest::currentTestFailed()) return;
    // Every action carries the text expected after it, so a walk fails at the first step that goes
    // wrong and not at its end.
    const QString expected = FromUtf8(action.text);
    QVERIFY2(
        AreaText(*ui_->mmText) == expected,
        qPrintable(QStringLiteral("line %1 (%2 %3): the area holds \"%4\", not \"%5\"")
                       .arg(action.line)
                       .arg(FromUtf8(action.action), FromUtf8(action.argument), AreaText(*ui_->mmText), expected)));
  }
}

namespace {

// A change of the text that the area records, each one step.
enum class Change {
  WordBefore,  // Ctrl+Backspace
  WordAfter,   // Ctrl+Delete
  DeleteRun,   // Delete three times
  Cut,         // Ctrl+X
  TypedOver,   // a letter typed over the selection
  MenuPaste,   // the context menu's Paste, Cut and Delete
  MenuCut,
  MenuDelete,
  Drop,          // a text dropped at the end
  Composed,      // an input method's text, composed and then committed
  ComposedOver,  // ... over the selection
};

}  // namespace

void WindowTest::everyChangeIsOneStep_data() {
  QTest::addColumn<Change>("change");
  QTest::addColumn<int>("anchor");  // the selection before it, or the caret where both are one
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("after");  // from «один два», which each row starts with
  // In «один два» the positions 0 to 4 enclose the first word, 4 is before the blank, and 5 to 8
  // enclose the second word. From 8, Ctrl+Backspace therefore removes «два» and leaves the blank.
  QTest::newRow("Ctrl+Backspace") << Change::WordBefore << 8 << 8 << QStringLiteral("один ");
  QTest::newRow("Ctrl+Delete") << Change::WordAfter << 0 << 0 << QStringLiteral("два");
  QTest::newRow("a run of Delete") << Change::DeleteRun << 1 << 1 << QStringLiteral("о два");
  QTest::newRow("Ctrl+X") << Change::Cut << 0 << 4 << QStringLiteral(" два");
  QTest::newRow("a letter over the selection") << Change::TypedOver << 5 << 8 << QStringLiteral("один ж");
  QTest::newRow("the menu's Paste") << Change::MenuPaste << 4 << 4 << QStringLiteral("одинЖЖ два");
  QTest::newRow("the menu's Cut") << Change::MenuCut << 5 << 8 << QStringLiteral("один ");
  QTest::newRow("the menu's Delete") << Change::MenuDelete << 0 << 5 << QStringLiteral("два");
  QTest::newRow("a drop") << Change::Drop << 0 << 0 << QStringLiteral("один дваЖЖ");
  QTest::newRow("an input method's text") << Change::Composed << 8 << 8 << QStringLiteral("один дваже");
  QTest::newRow("an input method's text over the selection")
      << Change::ComposedOver << 8 << 5 << QStringLiteral("один же");
}

// Each way of changing the text must reach the history as exactly one step, which one undo takes
// back and one redo gives again. A way the area failed to record would empty the history, and the
// count of steps would show it.
void WindowTest::everyChangeIsOneStep() {
  QFETCH(Change, change);
  QFETCH(int, anchor);
  QFETCH(int, position);
  QFETCH(QString, after);
  const QString start = QStringLiteral("один два");
  TMemo& area = *ui_->mmText;
  SetArea(start);
  area.setFocus();
  QTRY_VERIFY(area.hasFocus());
  QTextCursor cursor = area.textCursor();
  cursor.setPosition(anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  area.setTextCursor(cursor);
  // Set for every row, though just the menu's Paste reads it; the two ways of cutting overwrite
  // it. The last line clears it for the tests that follow.
  QGuiApplication::clipboard()->setText(QStringLiteral("ЖЖ"));
  switch (change) {
    case Change::WordBefore:
      QTest::keyClick(&area, Qt::Key_Backspace, Qt::ControlModifier);
      break;
    case Change::WordAfter:
      QTest::keyClick(&area, Qt::Key_Delete, Qt::ControlModifier);
      break;
    case Change::DeleteRun:
      // Three presses at position 1 take «дин» away and leave «о два». They count as one step
      // because presses of the same kind in a row are joined.
      for (int press = 0; press < 3; ++press) QTest::keyClick(&area, Qt::Key_Delete);
      break;
    case Change::Cut:
      QTest::keyClick(&area, Qt::Key_X, Qt::ControlModifier);
      break;
    case Change::TypedOver:
      QTest::sendKeyEvent(QTest::Click, &area, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
      break;
    case Change::MenuPaste:
      QVERIFY(test::ChooseFromMenu(area, "edit-paste"));
      break;
    case Change::MenuCut:
      QVERIFY(test::ChooseFromMenu(area, "edit-cut"));
      break;
    case Change::MenuDelete:
      QVERIFY(test::ChooseFromMenu(area, "edit-delete"));
      break;
    case Change::Drop: {
      // Dropped from elsewhere, past the end of the line.
      QMimeData dropped;
      dropped.setText(QStringLiteral("ЖЖ"));
      // The caret's place in the last block, moved 200 pixels to the right. The nearest text
      // position to that point is the end of the line, which is where the drop must insert.
      const QPoint at = area.cursorRect(QTextCursor(area.document()->lastBlock())).center() + QPoint(200, 0);
      QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
      // A widget accepts a drop just after a drag has entered and moved over it, so the three
      // events are sent in the order that a real drag gives them.
      QApplication::sendEvent(area.viewport(), &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(area.viewport(), &move);
      QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(area.viewport(), &drop);
      break;
    }
    case Change::Composed:
    case Change::ComposedOver: {
      // The composition grows from one letter to two before it is committed. If the area recorded
      // the stages, there would be more than one step, or an undo would leave part of them.
      for (const QString& composing : {QStringLiteral("ж"), QStringLiteral("же")}) {
        QInputMethodEvent event(composing, {});
        QApplication::sendEvent(&area, &event);
      }
      QInputMethodEvent committed;
      committed.setCommitString(QStringLiteral("же"));
      QApplication::sendEvent(&area, &committed);
      break;
    }
  }
  QCOMPARE(AreaText(area), after);
  // One step, recorded: the history neither emptied nor split it.
  QCOMPARE(area.History().UndoSteps(), std::size_t{1});
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(area), start);
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(AreaText(area), after);
  QGuiApplication::clipboard()->clear();
}

void WindowTest::aChangeTheHistoryDidNotSeeEmptiesIt() {
  // A change made by calling the widget rather than through the user's
  // input: nothing the history holds may be undone across it.
  TMemo& area = *ui_->mmText;
  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QVERIFY(area.CanUndo());
  area.moveCursor(QTextCursor::End);
  area.insertPlainText(QStringLiteral("x"));
  QVERIFY(!area.CanUndo());
  QVERIFY(!test::MenuEntryEnabled(area, "edit-undo"));
  area.setFocus();
  // The click's step was made on «В», and the area now holds «Вx». Undoing it here would throw
  // away an x that the history knows nothing about, so the key must do nothing.
  QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(area), QStringLiteral("Вx"));
  QCOMPARE(area.Documents(), std::size_t{1});
}

void WindowTest::changedTextStartsAtTheTop() {
  QString text;
  for (int line = 0; line < 500; ++line) text += QStringLiteral("строка %1\n").arg(line);
  SetArea(text);
  ui_->mmText->moveCursor(QTextCursor::End);
  ui_->mmText->ensureCursorVisible();
  // Proves that the area was scrolled down before the click. Without it the check for 0 afterwards
  // could pass on a view that had never moved.
  QVERIFY(ui_->mmText->verticalScrollBar()->value() > 0);
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(ui_->mmText->textCursor().position(), 0);
  QCOMPARE(ui_->mmText->textCursor().anchor(), 0);
  QCOMPARE(ui_->mmText->verticalScrollBar()->value(), 0);
  // 500 lines that each end in a break make 501 blocks, the last one empty. The click trims the
  // last break, so 500 remain.
  QCOMPARE(ui_->mmText->document()->blockCount(), 500);
}

void WindowTest::pressOnAnInactiveWindowIsDropped() {
  SetArea(QStringLiteral("Б"));
  // A step out of range shows whether the box was left: it stays 0 as long as the focus does not
  // move, and becomes 1 when it does.
  SetStepText(QStringLiteral("0"));
  QWidget other;
  other.setWindowTitle(QStringLiteral("another program"));
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  QVERIFY(!form_->isActiveWindow());

  // With no window manager to activate the form, the press cannot take the
  // focus, so the step box is never left and never corrected: no click.
  const test::BoxCloser closer([](QMessageBox& box) { box.reject(); });
  QSignalSpy clicked(ui_->btEncode, &QPushButton::clicked);
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(clicked.count(), 0);
  QCOMPARE(closer.closed(), 0);
  QCOMPARE(ui_->seN->text(), QStringLiteral("0"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));

  // Once the form is active again the press moves the focus, corrects 0 to 1 and clicks.
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(ui_->seN->text(), QStringLiteral("1"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("В"));
  QCOMPARE(closer.closed(), 0);
}

void WindowTest::resizingGivesRoomToTheTextArea() {
  auto* panel = form_->findChild<QWidget*>(QStringLiteral("Panel1"));
  // Direct children only: the parts inside a control, such as the step box's line edit, move with
  // their control and have places relative to it.
  const QList<QWidget*> strip = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QList<QRect> before;
  for (QWidget* control : strip) before << control->geometry();
  const QSize size = form_->size();

  form_->resize(size + QSize(300, 200));
  // All of the added height goes to the area: from 183 the window grows to 383, and 342 remain
  // once the strip has its 41.
  QTRY_COMPARE(ui_->mmText->height(), size.height() + 200 - 41);
  QCOMPARE(panel->height(), 41);
  QCOMPARE(panel->width(), form_->width());
  QCOMPARE(ui_->mmText->width(), form_->width());
  for (int i = 0; i < strip.size(); ++i) QCOMPARE(strip[i]->geometry(), before[i]);

  // The strip's controls are never squeezed below their own size.
  form_->resize(100, 100);
  // The form was asked for 100 pixels and has to refuse, staying at least as wide as the right
  // edge of the last button.
  QTRY_VERIFY(form_->width() >= ui_->btDecode->geometry().right());
  form_->resize(size);
  QTRY_COMPARE(form_->size(), size);
}

void WindowTest::stripGrowsWithTheFont_data() {
  QTest::addColumn<int>("points");  // 0: the design font, the platform's own
  QTest::newRow("design font") << 0;
  for (const int points : {9, 12, 16, 22}) QTest::addRow("%d pt", points) << points;
}

// Builds the window under several font sizes and checks that the strip grows with its controls,
// while the text area keeps its height. A new window is needed because the strip's size is checked
// as the program gets it at start.
void WindowTest::stripGrowsWithTheFont() {
  QFETCH(int, points);
  const QFont design = QApplication::font();
  QFont font = design;
  if (points > 0) font.setPointSize(points);
  QApplication::setFont(font);
  // The window made under that font, as the program makes it at start.
  cleanup();
  init();
  // Put back before the checks, any of which ends the test when it fails; otherwise the windows of
  // later tests would be made with this row's font.
  QApplication::setFont(design);

  auto* panel = form_->findChild<QWidget*>(QStringLiteral("Panel1"));
  int tallest = 0;
  for (const char* name : {"Label1", "seN", "Label2", "btEncode", "btDecode"}) {
    auto* control = form_->findChild<QWidget*>(QString::fromLatin1(name));
    const QRect place = control->geometry();
    QVERIFY2(place.height() >= control->sizeHint().height(), name);
    QVERIFY2(place.width() >= control->sizeHint().width(), name);  // no caption clipped
    QVERIFY2(place.top() >= 0 && place.bottom() < panel->height(), name);
    if (!qobject_cast<QLabel*>(control)) tallest = std::max(tallest, place.height());  // a label may fill the strip
  }
  // The design's 8 pixels above and below the tallest control, at least.
  QVERIFY(panel->height() >= tallest + 16);
  QCOMPARE(panel->width(), form_->width());
  QVERIFY(form_->width() >= ui_->btDecode->geometry().right());
  // The text area keeps its design height.
  QCOMPARE(ui_->mmText->height(), 183 - 41);
  if (points == 0) QCOMPARE(panel->height(), 41);

  // To look at: build/tests/strip/*.png.
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/strip");
  QVERIFY(QDir().mkpath(folder));
  const QString name = points > 0 ? QString::number(points) : QStringLiteral("design");
  // One picture for each row, named after its size, as in 12.png; a later run overwrites it.
  QVERIFY(form_->grab().save(QStringLiteral("%1/%2.png").arg(folder, name)));
}

// Tells which columns of a row count: Type reads the typed text, Key reads the key, and the other
// three need neither.
enum class Act { Type, Key, Leave, Up, Down };

// The text shown and the value used are checked apart, because they may differ: an empty or
// unreadable text stays as it is and counts as 1. The last column is how often the box refused a
// character.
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
  // The characters are judged one at a time: signs, digits and the separator pass although
  // together they form no number. The text therefore stays, nothing is refused, and the value is
  // 1.
  QTest::newRow("signs and separator")<< ""    << Act::Type  << "-+1.5" << 0 << "-+1.5" << 1  << 0;
  QTest::newRow("Enter refused")      << "7"   << Act::Key   << none    << int(Qt::Key_Return) << "7" << 7 << 1;
  QTest::newRow("keypad Enter")       << "7"   << Act::Key   << none    << int(Qt::Key_Enter)  << "7" << 7 << 1;
  QTest::newRow("Backspace passes")   << "12"  << Act::Key   << none    << int(Qt::Key_Backspace) << "1" << 1 << 0;
  // The caret is at the end, where Delete has nothing to remove. The row shows that the key is not
  // refused, whereas Enter is.
  QTest::newRow("Delete passes")      << "12"  << Act::Key   << none    << int(Qt::Key_Delete) << "12" << 12 << 0;
  // X11 sends Delete with the text U+007F.
  QTest::newRow("Delete as text")     << "12"  << Act::Type  << "\x7f"  << 0 << "12"    << 12 << 0;
  QTest::newRow("leave 0")            << "0"   << Act::Leave << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("leave -5")           << "-5"  << Act::Leave << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("leave 40")           << "40"  << Act::Leave << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("leave $FF")          << "$FF" << Act::Leave << none    << 0 << "31"    << 31 << 0;
  // Leaving corrects just numbers outside the range. An empty or unreadable text, as in this row
  // and the next two, is not replaced by the 1 it counts as.
  QTest::newRow("leave empty")        << ""    << Act::Leave << none    << 0 << ""      << 1  << 0;
  QTest::newRow("leave words")        << "abc" << Act::Leave << none    << 0 << "abc"   << 1  << 0;
  QTest::newRow("leave 1,5")          << "1,5" << Act::Leave << none    << 0 << "1,5"   << 1  << 0;
  // Hexadecimal 1F is 31, inside the range, so the text keeps its form. $FF above is 255, outside
  // it, and is rewritten as 31 in decimal.
  QTest::newRow("leave $1F")          << "$1F" << Act::Leave << none    << 0 << "$1F"   << 31 << 0;
  QTest::newRow("leave +07")          << "+07" << Act::Leave << none    << 0 << "+07"   << 7  << 0;
  // The step starts from the value that an empty box counts as, so Up gives 1 + 1 = 2.
  QTest::newRow("Up on empty")        << ""    << Act::Up    << none    << 0 << "2"     << 2  << 0;
  QTest::newRow("Up on words")        << "abc" << Act::Up    << none    << 0 << "2"     << 2  << 0;
  QTest::newRow("Up on 30")           << "30"  << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Up on 31")           << "31"  << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Up on 40")           << "40"  << Act::Up    << none    << 0 << "31"    << 31 << 0;
  // Hexadecimal 1E is 30. One step up makes 31, and a step writes its result in decimal.
  QTest::newRow("Up on $1E")          << "$1E" << Act::Up    << none    << 0 << "31"    << 31 << 0;
  QTest::newRow("Down on 1")          << "1"   << Act::Down  << none    << 0 << "1"     << 1  << 0;
  QTest::newRow("Down on 0")          << "0"   << Act::Down  << none    << 0 << "1"     << 1  << 0;
  // 40 less one is 39, which the upper limit brings to 31. Correcting the 40 first and stepping
  // down afterwards would give 30, and that is not what the box does.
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
  // Puts the caret at the end with nothing selected, so typed text is added: 2 after «1» gives
  // «12».
  seNEdit_->end(false);
  QSignalSpy refused(ui_->seN, &TSpinEdit::refused);
  switch (act) {
    case Act::Type:
      // As a keyboard sends them: QTest::keyClicks knows only ASCII.
      for (const QChar c : typed) {
        // For ASCII the key code equals the capital letter's code, so an a is sent as Qt::Key_A
        // with the text "a". Other characters have just their text to go by.
        const auto key = c.unicode() < 0x80 ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, ui_->seN, key, QString(c), Qt::NoModifier);
      }
      break;
    case Act::Key:
      QTest::keyClick(ui_->seN, static_cast<Qt::Key>(key));
      break;
    case Act::Leave:
      QTest::keyClick(ui_->seN, Qt::Key_Tab);
      // The correction happens as the focus leaves the box, so the test makes sure that it really
      // left.
      QCOMPARE(QApplication::focusWidget(), ui_->btEncode);
      break;
    case Act::Up:
      QTest::keyClick(ui_->seN, Qt::Key_Up);
      break;
    case Act::Down:
      QTest::keyClick(ui_->seN, Qt::Key_Down);
      break;
  }
  QCOMPARE(ui_->seN->text(), text);
  QCOMPARE(ui_->seN->Value(), value);
  QCOMPARE(refused.count(), beeps);
}

// What decides is the text that comes with the key together with its modifiers. Letters are
// refused with Alt or Super as they are without, while Ctrl alone marks a command, which the box
// lets through without a sound.
void WindowTest::keysWithModifiersInTheStepBox_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("typed");  // the text the keyboard sends with the key
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("beeps");
  const int alt = Qt::AltModifier;
  const int ctrl = Qt::ControlModifier;
  // clang-format off
  QTest::newRow("Alt+K refused")       << int(Qt::Key_K)     << "k"    << alt                             << "7"  << 1;
  QTest::newRow("Super+K refused")     << int(Qt::Key_K)     << "k"    << int(Qt::MetaModifier)           << "7"  << 1;
  QTest::newRow("Alt+Shift+A refused") << int(Qt::Key_A)     << "A"    << (alt | int(Qt::ShiftModifier))  << "7"  << 1;
  QTest::newRow("Alt+Space refused")   << int(Qt::Key_Space) << " "    << alt                             << "7"  << 1;
  QTest::newRow("Alt+Cyrillic refused")<< int(Qt::Key_unknown) << "к"  << alt                             << "7"  << 1;
  // AltGr arrives as Ctrl and Alt together and types characters, so it is refused like a letter
  // and not let through like Ctrl+K below.
  QTest::newRow("AltGr+K refused")     << int(Qt::Key_K)     << "k"    << (alt | ctrl)                    << "7"  << 1;
  QTest::newRow("Alt+7 types 7")       << int(Qt::Key_7)     << "7"    << alt                             << "77" << 0;
  QTest::newRow("keypad 7 types 7")    << int(Qt::Key_7)     << "7"    << int(Qt::KeypadModifier)         << "77" << 0;
  // X11 sends Ctrl+K with the control character U+000B, which nothing inserts.
  QTest::newRow("Ctrl+K passes")       << int(Qt::Key_K)     << "\x0b" << ctrl                           << "7"  << 0;
  // Some senders give the plain letter as the text of Ctrl+K instead of a control character. It
  // must neither be inserted nor count as refused.
  QTest::newRow("Ctrl+K as a letter")  << int(Qt::Key_K)     << "k"    << ctrl                            << "7"  << 0;
  QTest::newRow("Ctrl+Shift+K passes") << int(Qt::Key_K)     << "K"    << (ctrl | int(Qt::ShiftModifier)) << "7"  << 0;
  QTest::newRow("Ctrl+A selects")      << int(Qt::Key_A)     << "\x01" << ctrl                           << "7"  << 0;
  // clang-format on
}

void WindowTest::keysWithModifiersInTheStepBox() {
  QFETCH(int, key);
  QFETCH(QString, typed);
  QFETCH(int, modifiers);
  QFETCH(QString, text);
  QFETCH(int, beeps);
  SetStepText(QStringLiteral("7"));
  seNEdit_->end(false);
  QSignalSpy refused(ui_->seN, &TSpinEdit::refused);
  QTest::sendKeyEvent(QTest::Click, ui_->seN, static_cast<Qt::Key>(key), typed,
                      static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(ui_->seN->text(), text);
  QCOMPARE(refused.count(), beeps);
}

// Committed text comes without key events, so it would get past a check of keys alone. The box
// must refuse the same characters here.
void WindowTest::inputMethodCommitsInTheStepBox() {
  SetStepText(QStringLiteral("7"));
  seNEdit_->end(false);
  QSignalSpy refused(ui_->seN, &TSpinEdit::refused);
  const auto commit = [this](const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(ui_->seN, &event);
  };
  commit(QStringLiteral("щ"));
  QCOMPARE(ui_->seN->text(), QStringLiteral("7"));
  QCOMPARE(refused.count(), 1);
  commit(QStringLiteral("5"));
  // 75 is out of range, but while the box has the focus nothing corrects it; that happens on
  // leaving.
  QCOMPARE(ui_->seN->text(), QStringLiteral("75"));
  QCOMPARE(refused.count(), 1);
}

void WindowTest::outOfRangeStepIsCorrectedBeforeTheClick() {
  // 40 is corrected to 31 as the press takes the focus, and 31 forward is 1 back.
  SetArea(QStringLiteral("Б"));
  SetStepText(QStringLiteral("40"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(ui_->seN->text(), QStringLiteral("31"));
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("А"));

  // An empty box stays empty and shifts by 1.
  ui_->seN->setFocus();
  // The focus was set back to the box before this, because the correction runs when the box loses
  // it. With the focus still on the button the next click would not show that an empty text
  // survives being left.
  SetStepText(QString());
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  QCOMPARE(ui_->seN->text(), QString());
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("Б"));
}

// Pasting is the way to enter a hexadecimal step, and the $ in a pasted text must not be refused.
void WindowTest::pastedHexStep() {
  QGuiApplication::clipboard()->setText(QStringLiteral("$1F"));
  ui_->seN->selectAll();
  QSignalSpy refused(ui_->seN, &TSpinEdit::refused);
  QTest::keyClick(ui_->seN, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(ui_->seN->text(), QStringLiteral("$1F"));
  QCOMPARE(refused.count(), 0);

  SetArea(QStringLiteral("Б"));
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  // $1F is 31, and 31 forward in an alphabet of 32 letters is one back, from Б to А.
  QCOMPARE(AreaText(*ui_->mmText), QStringLiteral("А"));
  QCOMPARE(ui_->seN->text(), QStringLiteral("$1F"));
}

void WindowTest::spinButtons() {
  // The focus is moved away first, so the check after the first press shows that the press itself
  // brought it into the box.
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  const QPoint up = ArrowRect(*ui_->seN, QStyle::SC_SpinBoxUp).center();
  const QPoint down = ArrowRect(*ui_->seN, QStyle::SC_SpinBoxDown).center();

  QTest::mouseClick(ui_->seN, Qt::LeftButton, {}, up);
  QCOMPARE(ui_->seN->text(), QStringLiteral("2"));
  QVERIFY(ui_->seN->hasFocus());  // pressing a spin button moves the focus into the box
  QTest::mouseClick(ui_->seN, Qt::LeftButton, {}, down);
  // The text goes from 2 to 1, and this second press must stay at the lower limit.
  QTest::mouseClick(ui_->seN, Qt::LeftButton, {}, down);
  QCOMPARE(ui_->seN->text(), QStringLiteral("1"));

  QCOMPARE(ui_->seN->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, ui_->seN),
           step::RepeatDelayMs);
  QCOMPARE(ui_->seN->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, ui_->seN),
           step::RepeatIntervalMs);
  // Holding the button repeats, up to the bound.
  QTest::mousePress(ui_->seN, Qt::LeftButton, {}, up);
  // Starting from 1, the 4 takes three steps from a single press, which just the repetition can
  // make.
  QTRY_COMPARE_WITH_TIMEOUT(ui_->seN->text(), QStringLiteral("4"), 5000);
  QTest::mouseRelease(ui_->seN, Qt::LeftButton, {}, up);
  SetStepText(QStringLiteral("29"));
  QTest::mousePress(ui_->seN, Qt::LeftButton, {}, up);
  // From 29 the limit is two steps away, and the box stays at 31 for as long as the button is
  // held.
  QTRY_COMPARE_WITH_TIMEOUT(ui_->seN->text(), QStringLiteral("31"), 5000);
  QTest::mouseRelease(ui_->seN, Qt::LeftButton, {}, up);
}

// A wheel turned over the box while the user is in the text area must not change the step
// unnoticed, nor take the focus.
void WindowTest::wheelStepsOnlyWithFocus() {
  const auto turn = [this] {
    const QPointF at(ui_->seN->rect().center());
    // 120 is one notch of an ordinary mouse wheel, turned away from the user, and worth one step
    // up.
    QWheelEvent wheel(at, ui_->seN->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ui_->seN, &wheel);
  };
  ui_->mmText->setFocus();
  QTRY_VERIFY(ui_->mmText->hasFocus());
  turn();
  QCOMPARE(ui_->seN->text(), QStringLiteral("1"));
  QVERIFY(ui_->mmText->hasFocus());

  ui_->seN->setFocus();
  QTRY_VERIFY(ui_->seN->hasFocus());
  turn();
  QCOMPARE(ui_->seN->text(), QStringLiteral("2"));
}

void WindowTest::busyCursorOnLongText() {
  // Lines of ordinary length: one unbroken line would spend the test laying itself out.
  const QString line = QString(79, u'я') + u'\n';
  // 2500 lines of 80 characters make 200,000. The text is set before the connection below, so that
  // the click is the one change it watches.
  SetArea(line.repeated(2'500));
  bool busyWhileReplacing = false;
  // The signal is handled at once, in the middle of the replacement, which is the one moment a
  // test can see the busy cursor: it is gone again when the click returns.
  const auto connection = connect(ui_->mmText, &QPlainTextEdit::textChanged, this, [&busyWhileReplacing] {
    const QCursor* cursor = QApplication::overrideCursor();
    busyWhileReplacing = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
  });
  QTest::mouseClick(ui_->btEncode, Qt::LeftButton);
  // The connected function writes to a local variable, so it must not outlive this function, while
  // the area lives on until cleanup.
  disconnect(connection);
  QVERIFY(busyWhileReplacing);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // The я goes round to а in every line, and the last line break is trimmed as with any click.
  QCOMPARE(AreaText(*ui_->mmText), (QString(79, u'а') + u'\n').repeated(2'500).chopped(1));
}

// Makes the main function with its QApplication and runs the slots in the order of their
// declaration. The moc file is included after it because a Q_OBJECT class defined in a source file
// needs its generated code in that same file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
