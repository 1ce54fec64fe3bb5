// The window's resident memory, read from the process, after the sequences
// that make its text history hold the most: it stays within the history's
// budget, plus what the shown text, the clicks' documents and the two latest
// clicks (which the budget may leave out) hold, plus a stated margin. Each row runs in a process
// of its own (tests/CMakeLists.txt), so that none starts from what another
// left.
#include "shift/shift.h"
#include "support/sample_text.h"
#include "ui/qt/text_view.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <cstdint>

namespace {

constexpr double MiB = 1024.0 * 1024.0;
// What the history's steps may hold (EditHistoryBudgetBytes), beside the two latest clicks.
constexpr double BudgetMiB = 64;
// Allocator pages and Qt's caches that no document owns.
constexpr double MarginMiB = 48;

double ResidentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> lines = status.readAll().split('\n');
  for (const QByteArray& line : lines)
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() * 1024 / MiB;
  return -1;
}

QString Text(std::size_t units) {
  const std::u16string text = sample::MixedText(units);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

class HistoryMemoryTest : public QObject {
  Q_OBJECT

 private:
  TForm1 form_;
  const test::Controls ui_{form_};

 private slots:
  void initTestCase() {
    form_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form_));
  }

  void residentMemoryStaysWithinTheBudget_data() {
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("sequence");  // paste, click or pasteOver
    QTest::addColumn<bool>("oneLine");      // the text's line breaks made blanks
    QTest::addColumn<double>("textMiB");    // what the sequence's texts hold beside the history
    // The paste and the letter over it hold 10 MB apiece in the history;
    // the shown text is a letter. The clipboard holds the text, and so does
    // the click's document that the last round's undo shows.
    QTest::newRow("30 rounds of pasting 10 MB, a letter, a click")
        << 30 << QStringLiteral("paste") << false << 2 * 10.0;
    // The three documents of the two latest clicks (the shown one among
    // them; the history's three click steps of 20 MB are its budget), one
    // text more for what the allocator keeps of the clicks' own copies, and
    // the shown line's layout: Qt shapes a line whole, about 20 bytes a
    // character.
    QTest::newRow("10 MB in one line, 8 clicks, one Ctrl+Z") << 8 << QStringLiteral("click") << true << 4 * 10.0 + 200;
    // No click at all: each paste over the whole text is a step of 20 MB
    // (the text it replaced and its own), which the budget alone bounds;
    // beside it the shown text and the clipboard's.
    QTest::newRow("20 pastes of 10 MB over the whole text, no click")
        << 20 << QStringLiteral("pasteOver") << false << 2 * 10.0;
  }

  void residentMemoryStaysWithinTheBudget() {
    QFETCH(int, rounds);
    QFETCH(QString, sequence);
    QFETCH(bool, oneLine);
    QFETCH(double, textMiB);
    QString text = Text(5'000'000);  // 10 MB
    if (oneLine) text.replace(u'\n', u' ');
    const double before = ResidentMiB();
    QVERIFY(before > 0);
    if (sequence == u"paste") {
      QGuiApplication::clipboard()->setText(text);
      for (int round = 0; round < rounds; ++round) {
        ui_.mmText->setFocus();
        QTest::keyClick(ui_.mmText, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(ui_.mmText, Qt::Key_A, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, ui_.mmText, Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
        QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
        QCOMPARE(test::AreaText(*ui_.mmText), QStringLiteral("а"));
      }
    } else if (sequence == u"pasteOver") {
      // Each a text of its own, as a user pastes one thing after another:
      // the letters shifted, so that each paste changes the whole text.
      ui_.mmText->setFocus();
      for (int round = 0; round < rounds; ++round) {
        const std::u16string pasted = shift::ShiftLetters(ui::View(text), true, round % 31 + 1);
        QGuiApplication::clipboard()->setText(QString::fromUtf16(pasted.data(), static_cast<qsizetype>(pasted.size())));
        QTest::keyClick(ui_.mmText, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ui_.mmText, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(ui_.mmText->document()->characterCount() == text.size() + 1);
        // The user's rest after each, which is what the window waits for to
        // give freed memory back: the sequence itself, not a wait for a result.
        QTest::qWait(1500);
      }
    } else {
      ui_.mmText->setPlainText(text);
      for (int click = 0; click < rounds; ++click) {
        QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&form_));
        ui_.mmText->repaint();  // laid out as a user sees it
      }
      ui_.mmText->setFocus();
      QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
      ui_.mmText->repaint();
    }
    text = QString();
    // The window gives freed memory back once it has rested for a moment.
    const double bound = BudgetMiB + textMiB + MarginMiB;
    double grown = 0;
    qInfo("%zu steps hold %.0f MiB, %zu documents", ui_.mmText->History().UndoSteps(),
          static_cast<double>(ui_.mmText->History().Bytes()) / MiB, ui_.mmText->Documents());
    QTRY_VERIFY2_WITH_TIMEOUT((grown = ResidentMiB() - before) <= bound,
                              qPrintable(QStringLiteral("resident memory grew by %1 MiB, more than %2 MiB (%3 before)")
                                             .arg(grown, 0, 'f', 0)
                                             .arg(bound)
                                             .arg(before, 0, 'f', 0)),
                              10'000);
    qInfo("resident memory grew by %.0f MiB, within %.0f MiB", grown, bound);
  }
};

QTEST_MAIN(HistoryMemoryTest)
#include "history_memory_test.moc"
