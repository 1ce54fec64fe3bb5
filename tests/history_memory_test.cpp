// The window's resident memory, read from the process, after the sequences
// that make its text history hold the most: it stays within the history's
// budget, plus what the shown text and the two latest documents (which the
// budget leaves out) hold, plus a stated margin. Each row runs in a process
// of its own (tests/CMakeLists.txt), so that none starts from what another
// left.
#include "support/sample_text.h"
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
// What the history may hold before its two latest documents.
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
    QTest::addColumn<bool>("paste");      // paste the text, type a letter over it, click; else click on it
    QTest::addColumn<bool>("oneLine");    // the text's line breaks made blanks
    QTest::addColumn<double>("textMiB");  // what the sequence's texts hold beside the history
    // A document keeps a text pasted into it and deleted again for its
    // undo: each of the two latest holds the 10 MB pasted, as does the
    // clipboard (and the paste's copy of it).
    QTest::newRow("30 rounds of pasting 10 MB, a letter, a click") << 30 << true << false << 4 * 10.0;
    // The text shown and the one before it, the two latest, and the shown
    // line's layout: Qt shapes a line whole, about 20 bytes a character.
    QTest::newRow("10 MB in one line, 8 clicks, one Ctrl+Z") << 8 << false << true << 3 * 10.0 + 200;
  }

  void residentMemoryStaysWithinTheBudget() {
    QFETCH(int, rounds);
    QFETCH(bool, paste);
    QFETCH(bool, oneLine);
    QFETCH(double, textMiB);
    QString text = Text(5'000'000);  // 10 MB
    if (oneLine) text.replace(u'\n', u' ');
    const double before = ResidentMiB();
    QVERIFY(before > 0);
    if (paste) {
      QGuiApplication::clipboard()->setText(text);
      for (int round = 0; round < rounds; ++round) {
        ui_.mmText->setFocus();
        QTest::keyClick(ui_.mmText, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(ui_.mmText, Qt::Key_A, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, ui_.mmText, Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
        QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
        QCOMPARE(test::AreaText(*ui_.mmText), QStringLiteral("а"));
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
    QTRY_VERIFY2_WITH_TIMEOUT((grown = ResidentMiB() - before) <= bound,
                              qPrintable(QStringLiteral("resident memory grew by %1 MiB, more than %2 MiB (%3 before)")
                                             .arg(grown, 0, 'f', 0)
                                             .arg(bound)
                                             .arg(before, 0, 'f', 0)),
                              10'000);
  }
};

QTEST_MAIN(HistoryMemoryTest)
#include "history_memory_test.moc"
