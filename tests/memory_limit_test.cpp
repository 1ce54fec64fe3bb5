// The window under a real limit on its address space (RLIMIT_AS, as ulimit -v
// sets it; a control group's limit is read from prepared files in
// memory_room_test and met for real in cgroup_limit_test): a click that the
// memory cannot hold is refused with the text kept, the window lives on and
// still shifts what fits, and round after round of undo and redo across
// clicks, every way they are reached, stays within the limit.
#include "shift/shift.h"
#include "support/sample_text.h"
#include "ui/qt/text_view.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Mixed text with a blank at each end, so that any click changes it.
QString Text(std::size_t units) {
  const std::u16string body = sample::MixedText(units);
  return u' ' + QString::fromUtf16(body.data(), static_cast<qsizetype>(body.size())) + u'\n';
}

QString Shifted(const QString& text, bool encode, std::int32_t step) {
  const std::u16string result = shift::ShiftLetters(ui::View(text), encode, step);
  return QString::fromUtf16(result.data(), static_cast<qsizetype>(result.size()));
}

std::uint64_t VirtualBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> lines = status.readAll().split('\n');
  for (const QByteArray& line : lines)
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ')[0].toULongLong() * 1024;
  return 0;
}

}  // namespace

class MemoryLimitTest : public QObject {
  Q_OBJECT

 private:
  TForm1 form_;
  const test::Controls ui_{form_};
  std::optional<rlimit> saved_;

  // The soft limit set to what the process holds now and `room` more; the
  // hard limit stays, so that cleanup() can lift it again.
  bool LimitRoomTo(std::uint64_t room) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
    saved_ = limit;
    limit.rlim_cur = VirtualBytes() + room;
    return limit.rlim_cur <= limit.rlim_max && setrlimit(RLIMIT_AS, &limit) == 0;
  }

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void tooLargeATextIsRefusedAndKept();
  void undoAndRedoRoundsStayWithinALimit();
};

void MemoryLimitTest::initTestCase() {
  QVERIFY(ui_.found());
  form_.show();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
}

void MemoryLimitTest::init() {
  form_.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form_));
}

void MemoryLimitTest::cleanup() {
  if (saved_) QCOMPARE(setrlimit(RLIMIT_AS, &*saved_), 0);
  saved_.reset();
  ui_.mmText->clear();
}

void MemoryLimitTest::tooLargeATextIsRefusedAndKept() {
  // 50 M code units, 100 MB: its click would take about 370 MB more at its
  // peak (more than 200 MB even if the area kept no undo), which the limit
  // does not leave.
  const QString text = Text(50'000'000);
  ui_.mmText->setPlainText(text);
  QVERIFY(LimitRoomTo(150 * MiB));

  QString title;
  QString message;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  const test::BoxCloser closer([&](QMessageBox& box) {
    title = box.windowTitle();
    message = box.text();
    icon = box.icon();
    box.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/too_large.png"));  // to look at
    QTest::keyClick(&box, Qt::Key_Enter);
  });
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(closer.closed(), 1);
  QCOMPARE(title, QStringLiteral("Error"));
  QCOMPARE(message,
           QStringLiteral("Текст слишком велик, чтобы его сдвинуть: на это не хватит памяти. Текст не изменён."));
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QVERIFY(test::Holds(*ui_.mmText->document(), text));
  QVERIFY(!ui_.mmText->document()->isUndoAvailable());

  // Under the same limit the window lives on and shifts a text of ordinary size.
  const QString small = Text(1'000'000);
  ui_.mmText->setPlainText(small);
  form_.activateWindow();  // no window manager gives it back after the box
  QVERIFY(QTest::qWaitForWindowActive(&form_));
  QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
  QCOMPARE(closer.closed(), 1);
  QVERIFY(test::Holds(*ui_.mmText->document(), Shifted(small, true, 1)));
  ui_.mmText->setFocus();
  QTest::keyClick(ui_.mmText, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(test::Holds(*ui_.mmText->document(), small));
}

void MemoryLimitTest::undoAndRedoRoundsStayWithinALimit() {
  // 10 MB, two clicks with typing after each: four steps back to the first
  // text. A round that wrote a text anew would take 20 MB, and 30 rounds
  // more than the limit leaves.
  const QString first = Text(5'000'000);
  const QString clicked = Shifted(first, true, 1);
  const QString typed = clicked + QStringLiteral("ab");
  const QString clickedAgain = Shifted(typed, true, 1);
  const QString last = clickedAgain + QStringLiteral("ab");
  const std::vector<const QString*> texts = {&first, &clicked, &typed, &clickedAgain, &last};
  ui_.mmText->setPlainText(first);
  for (int click = 0; click < 2; ++click) {
    QTest::mouseClick(ui_.btEncode, Qt::LeftButton);
    ui_.mmText->setFocus();
    ui_.mmText->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui_.mmText, QStringLiteral("ab"));
  }
  QVERIFY(test::Holds(*ui_.mmText->document(), last));
  QVERIFY(LimitRoomTo(200 * MiB));

  // The keys in the area, the context menu, and the keys on a button, in turn.
  const auto step = [this](int way, bool back) {
    if (way == 1) return test::ChooseFromMenu(*ui_.mmText, back ? "edit-undo" : "edit-redo");
    QWidget* target = way == 0 ? static_cast<QWidget*>(ui_.mmText) : ui_.btDecode;
    form_.activateWindow();
    if (!QTest::qWaitForWindowActive(&form_)) return false;
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Z, back ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    return true;
  };
  for (int round = 0; round < 30; ++round) {
    const QString where = QStringLiteral("round %1, way %2").arg(round).arg(round % 3);
    for (auto at = static_cast<qsizetype>(texts.size()) - 1; at > 0; --at) {
      QVERIFY2(step(round % 3, true), qPrintable(where));
      QVERIFY2(test::Holds(*ui_.mmText->document(), *texts[at - 1]), qPrintable(where));
    }
    for (std::size_t at = 1; at < texts.size(); ++at) {
      QVERIFY2(step(round % 3, false), qPrintable(where));
      QVERIFY2(test::Holds(*ui_.mmText->document(), *texts[at]), qPrintable(where));
    }
  }
  // QPlainTextEdit's own slots, which stay within the shown document: the typing after the last click.
  for (int round = 0; round < 30; ++round) {
    ui_.mmText->undo();
    QVERIFY2(test::Holds(*ui_.mmText->document(), clickedAgain), qPrintable(QString::number(round)));
    ui_.mmText->redo();
    QVERIFY2(test::Holds(*ui_.mmText->document(), last), qPrintable(QString::number(round)));
  }
}

QTEST_MAIN(MemoryLimitTest)
#include "memory_limit_test.moc"
