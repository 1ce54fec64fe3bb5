// The window under inputs that users throw at it: whole books pasted, many
// clicks, garbage in the step box, and any step at all through ShiftText.
#include "edit_history/edit_history.h"
#include "shift/shift.h"
#include "support/sample_text.h"
#include "ui/qt/TMemo.h"
#include "ui/qt/TSpinEdit.h"
#include "ui/qt/text_view.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace {

using test::AreaText;

// The shared mixed text (both cases, Ё, Latin, digits, emoji, lines of about
// 80 characters), closed by a line with a no-break space and a line
// separator, which must pass unchanged too. Exactly `length` code units,
// with no blank at either end.
QString MixedText(qsizetype length) {
  const QString last = QStringLiteral("\nЩука\u2028ЮНЕСКО чаю\u00A0— ок");
  const std::u16string body = sample::MixedText(static_cast<std::size_t>(length - last.size()));
  // The generator starts with a word.
  return QString::fromUtf16(body.data(), static_cast<qsizetype>(body.size())) + last;
}

QString Shifted(const QString& text, bool encode, std::int32_t step) {
  const std::u16string result = shift::ShiftLetters(ui::View(text), encode, step);
  return QString::fromUtf16(result.data(), static_cast<qsizetype>(result.size()));
}

}  // namespace

class HardInputsTest : public QObject {
  Q_OBJECT

 private:
  TForm1 form_;
  const test::Controls ui_{form_};

 private slots:
  void initTestCase();
  void init();

  void hundredMegabytesPastedShiftAndBack();
  void manyClicksAreUndoneAsFarAsTheHistoryHolds();
  void theHistoryOfTenMegabytesEndsCleanly();
  void textPastedAndDeletedCountsAgainstTheHistory();
  void theHistoryHoldsItsBudget_data();
  void theHistoryHoldsItsBudget();
  void undoAndRedoRoundsCountNothingNew();
  void garbagePastedIntoTheStepBox_data();
  void garbagePastedIntoTheStepBox();
  void everyStepShiftsOrIsRefused();
};

void HardInputsTest::initTestCase() {
  QVERIFY(ui_.found());
  form_.show();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
}

void HardInputsTest::init() {
  form_.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
  ui_.seN->setValue(1);
}

void HardInputsTest::hundredMegabytesPastedShiftAndBack() {
  // 100 MB of UTF-16, with blanks at both ends to trim.
  const QString body = MixedText(50'000'000 - 8);
  const QString text = QStringLiteral("\n\n  ") + body + QStringLiteral("  \n\n");
  QGuiApplication::clipboard()->setText(text);
  ui_.mmText->clear();
  ui_.mmText->setFocus();
  QTest::keyClick(ui_.mmText, Qt::Key_V, Qt::ControlModifier);
  QGuiApplication::clipboard()->clear();
  QCOMPARE(ui_.mmText->document()->characterCount(), text.size() + 1);

  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QVERIFY(AreaText(*ui_.mmText) == Shifted(body, true, 1));  // not QCOMPARE: it would print 100 MB
  QTest::mouseClick(ui_.btDecode, Qt::LeftButton);
  QVERIFY(AreaText(*ui_.mmText) == body);
  ui_.mmText->clear();
}

void HardInputsTest::manyClicksAreUndoneAsFarAsTheHistoryHolds() {
  const QString text = MixedText(500'000);  // 1 MB
  ui_.mmText->setPlainText(text);
  constexpr int Clicks = 200;
  for (int click = 0; click < Clicks; ++click) QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  // 200 steps of 1 are 8 full turns of the alphabet, less 8 steps.
  QVERIFY(AreaText(*ui_.mmText) == Shifted(text, true, Clicks % 32));

  // Click after click undone, each exactly, as far back as the history's
  // budget holds texts of this size: more than the last few, far from all 200.
  const auto after = [&text](int clicks) { return clicks % 32 == 0 ? text : Shifted(text, true, clicks % 32); };
  ui_.mmText->setFocus();
  int undone = 0;
  for (; undone < Clicks; ++undone) {
    const QString before = AreaText(*ui_.mmText);
    QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
    if (AreaText(*ui_.mmText) == before) break;
    QVERIFY2(AreaText(*ui_.mmText) == after(Clicks - undone - 1),
             qPrintable(QStringLiteral("undo %1").arg(undone + 1)));
  }
  QVERIFY2(undone >= 10 && undone < 100, qPrintable(QStringLiteral("%1 clicks undone").arg(undone)));
  QVERIFY(!test::MenuEntryEnabled(*ui_.mmText, "edit-undo"));
  for (int redone = 1; redone <= undone; ++redone) {
    QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(AreaText(*ui_.mmText) == after(Clicks - undone + redone),
             qPrintable(QStringLiteral("redo %1").arg(redone)));
  }
  QVERIFY(!test::MenuEntryEnabled(*ui_.mmText, "edit-redo"));
}

void HardInputsTest::theHistoryOfTenMegabytesEndsCleanly() {
  // Clicks on 10 MB with typing after each: the history holds the latest
  // ones and the typing around them, as far as its budget holds, and ends on
  // a whole text of its own, never on the typing half undone.
  const QString first = u' ' + MixedText(5'000'000) + u'\n';
  ui_.mmText->setPlainText(first);
  constexpr int Clicks = 6;
  QStringList texts;  // what the area shows, in order
  for (int click = 0; click < Clicks; ++click) {
    QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
    texts << AreaText(*ui_.mmText);
    ui_.mmText->setFocus();
    ui_.mmText->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui_.mmText, QStringLiteral("ab"));
    texts << AreaText(*ui_.mmText);
  }
  QVERIFY(texts[0] == Shifted(first, true, 1));
  QVERIFY(texts[4] == Shifted(texts[3], true, 1));

  ui_.mmText->setFocus();
  qsizetype at = texts.size() - 1;
  for (; at > 0 && test::MenuEntryEnabled(*ui_.mmText, "edit-undo"); --at) {
    QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(AreaText(*ui_.mmText) == texts[at - 1], qPrintable(QStringLiteral("undo to text %1").arg(at - 1)));
  }
  // A click's own text, typing undone, and more than the two latest clicks.
  QVERIFY2(at % 2 == 0 && at <= texts.size() - 6, qPrintable(QStringLiteral("the history ends at text %1").arg(at)));
  QVERIFY(!test::MenuEntryEnabled(*ui_.mmText, "edit-undo"));
  QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(AreaText(*ui_.mmText) == texts[at]);
  for (++at; at < texts.size(); ++at) {
    QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(AreaText(*ui_.mmText) == texts[at], qPrintable(QStringLiteral("redo to text %1").arg(at)));
  }
  QVERIFY(!test::MenuEntryEnabled(*ui_.mmText, "edit-redo"));
  ui_.mmText->clear();
}

void HardInputsTest::textPastedAndDeletedCountsAgainstTheHistory() {
  // A text pasted and deleted again is kept for its undo. Ten rounds of
  // pasting 10 MB, typing one letter over it and a click leave steps that
  // hold 20 MB a round: more than the history's budget, which must end
  // before the text they started from.
  const QString start = QStringLiteral("начало");
  ui_.mmText->setPlainText(start);
  QGuiApplication::clipboard()->setText(MixedText(5'000'000));
  for (int round = 0; round < 10; ++round) {
    ui_.mmText->setFocus();
    QTest::keyClick(ui_.mmText, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(ui_.mmText, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, ui_.mmText, Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
    QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
    QCOMPARE(AreaText(*ui_.mmText), QStringLiteral("а"));
  }
  QGuiApplication::clipboard()->clear();

  ui_.mmText->setFocus();
  int undone = 0;
  for (; undone < 200 && test::MenuEntryEnabled(*ui_.mmText, "edit-undo"); ++undone) {
    QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(AreaText(*ui_.mmText) != start, qPrintable(QStringLiteral("undo %1 reached the start").arg(undone + 1)));
  }
  QVERIFY2(undone < 200, "the history did not end");
  ui_.mmText->clear();
}

void HardInputsTest::theHistoryHoldsItsBudget_data() {
  QTest::addColumn<int>("rounds");
  QTest::addColumn<int>("characters");  // pasted each round, a letter typed over them, then a click
  QTest::addColumn<int>("least");       // steps that the budget has room for at the end
  // Tiny steps: every one fits, and so do their clicks' documents, which
  // the same budget bounds.
  QTest::newRow("1,200 rounds of 143 characters") << 1200 << 143 << 3 * 1200;
  // The paste and the letter typed over it hold 10 MB apiece: three of
  // them within the budget, with the latest round's click beside them.
  QTest::newRow("8 rounds of 10 MB") << 8 << 5'000'000 << 4;
}

void HardInputsTest::theHistoryHoldsItsBudget() {
  QFETCH(int, rounds);
  QFETCH(int, characters);
  QFETCH(int, least);
  TMemo* area = ui_.mmText;
  area->setPlainText(QString());
  QGuiApplication::clipboard()->setText(MixedText(characters));
  // The two latest clicks may stay beyond the budget; each of these holds a letter.
  const std::size_t clicks = 2 * EditHistory::StepBytes(Edit{0, u"я", u"а"});
  // What a document holds however short: the budget bounds how many stay.
  constexpr std::size_t LeastDocumentBytes = 16384;
  for (int round = 0; round < rounds; ++round) {
    area->setFocus();
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
    QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
    QVERIFY(area->History().Bytes() <= EditHistoryBudgetBytes + clicks);
    QVERIFY(area->Documents() <= EditHistoryBudgetBytes / LeastDocumentBytes + 3);
  }
  QGuiApplication::clipboard()->clear();
  // As many as fit: the history drops no step it has room for.
  QVERIFY2(area->History().UndoSteps() >= static_cast<std::size_t>(least),
           qPrintable(QStringLiteral("%1 steps kept").arg(area->History().UndoSteps())));
  // The last round undone exactly: its click, then its letter.
  area->setFocus();
  QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(AreaText(*area), QStringLiteral("я"));
  QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(AreaText(*area) == MixedText(characters) + QStringLiteral("а"));  // pasted before the last click's letter
  area->clear();
}

void HardInputsTest::undoAndRedoRoundsCountNothingNew() {
  // 2 M characters pasted and a letter typed over them, 8 MB of steps:
  // undoing and redoing the letter again and again records nothing new, so
  // the clicks after it still leave both in the history.
  TMemo* area = ui_.mmText;
  area->setPlainText(QString());
  const QString text = MixedText(2'000'000);
  QGuiApplication::clipboard()->setText(text);
  area->setFocus();
  QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
  for (int round = 0; round < 16; ++round) {
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  }
  QCOMPARE(AreaText(*area), QStringLiteral("я"));
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  area->setFocus();
  for (const QString& back : {QStringLiteral("а"), QStringLiteral("я")}) {
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(AreaText(*area), back);
  }
  QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY2(AreaText(*area) == text, "the paste before the letter undone");
  area->clear();
}

void HardInputsTest::garbagePastedIntoTheStepBox_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");

  QRandomGenerator random(20261222);
  QString binary;
  for (int i = 0; i < 64; ++i) binary += QChar(static_cast<char16_t>(random.bounded(0x10000)));
  QString manyRandom;
  for (int i = 0; i < 10'000; ++i) manyRandom += QChar(static_cast<char16_t>(random.bounded(0x10000)));

  QTest::newRow("binary garbage") << binary << 1;
  QTest::newRow("10,000 random characters") << manyRandom << 1;
  QTest::newRow("10,000 digits") << QString(10'000, u'7') << 1;
  QTest::newRow("10,000 zeros then 5") << QString(10'000, u'0') + u'5' << 5;
  QTest::newRow("lone surrogates") << QStringLiteral("1") + QChar(0xD800) + QChar(0xDFFF) << 1;
  QTest::newRow("NUL") << QString(QChar(u'\0')) << 1;
  QTest::newRow("number then NUL") << QStringLiteral("5") + QChar(u'\0') << 1;
  QTest::newRow("line break") << QStringLiteral("5\n") << 1;
}

void HardInputsTest::garbagePastedIntoTheStepBox() {
  QFETCH(QString, text);
  QFETCH(int, value);
  QGuiApplication::clipboard()->setText(text);
  ui_.seN->setFocus();
  ui_.seN->selectAll();
  QSignalSpy refused(ui_.seN, &TSpinEdit::refused);
  QTest::keyClick(ui_.seN, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(refused.count(), 0);

  const QString pasted = ui_.seN->text();  // a line edit keeps one line: it may have cut at the break
  QCOMPARE(ui_.seN->Value(), value);
  QTest::keyClick(ui_.seN, Qt::Key_Tab);  // leaving keeps a step in range, or a text that is not a number
  QCOMPARE(ui_.seN->text(), pasted);

  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  ui_.seN->setFocus();
  QTest::keyClick(ui_.seN, Qt::Key_Up);
  QCOMPARE(ui_.seN->text(), QString::number(value + 1));
}

void HardInputsTest::everyStepShiftsOrIsRefused() {
  const QString text = QStringLiteral("  Ёжик в тумане, ЯЗЫК и язык!  \n");
  const test::BoxCloser closer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });

  QList<std::int32_t> steps = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
  for (std::int32_t step = -1000; step <= 1000; ++step) steps << step;
  int refused = 0;
  for (const std::int32_t step : steps) {
    ui_.mmText->setPlainText(text);
    const int closedBefore = closer.closed();
    form_.ShiftText(step % 2 == 0, step);
    if (step >= 1 && step <= 31) {
      QVERIFY2(AreaText(*ui_.mmText) == Shifted(text, step % 2 == 0, step), qPrintable(QString::number(step)));
      QCOMPARE(closer.closed(), closedBefore);
    } else {
      ++refused;
      QVERIFY2(AreaText(*ui_.mmText) == text, qPrintable(QString::number(step)));
      QCOMPARE(closer.closed(), closedBefore + 1);
    }
  }
  QCOMPARE(refused, steps.size() - 31);
}

QTEST_MAIN(HardInputsTest)
#include "hard_inputs_test.moc"
