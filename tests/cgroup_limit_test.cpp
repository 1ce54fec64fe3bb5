// The window in a control group of the test's own (a transient scope that
// cgroup_limit_test.sh makes, named in BUKVOSDVIG_SCOPE) whose MemoryMax=,
// set once the text is in, leaves 64 MiB: the click is refused before it
// starts, with the text kept, where a click that went ahead would be ended by
// the kernel's OOM killer and take the text with the program.
#include "support/sample_text.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <cstdint>

namespace {

// Mixed text with a blank at each end, so that any click changes it.
QString Text(std::size_t units) {
  const std::u16string body = sample::MixedText(units);
  return u' ' + QString::fromUtf16(body.data(), static_cast<qsizetype>(body.size())) + u'\n';
}

// What the process's v2 group holds now, from its memory.current.
std::uint64_t GroupUse() {
  QFile groups(QStringLiteral("/proc/self/cgroup"));
  if (!groups.open(QIODevice::ReadOnly)) return 0;
  const QByteArray path = groups.readAll().trimmed().split('\n').last().mid(3);  // "0::PATH"
  QFile current(QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(path) + QStringLiteral("/memory.current"));
  if (!current.open(QIODevice::ReadOnly)) return 0;
  return current.readAll().trimmed().toULongLong();
}

// The scope's MemoryMax= set to what it holds now and `room` more.
bool LimitTheScope(std::uint64_t room) {
  const std::uint64_t use = GroupUse();
  const QString scope = qEnvironmentVariable("BUKVOSDVIG_SCOPE");
  if (use == 0 || scope.isEmpty()) return false;
  return QProcess::execute(QStringLiteral("systemctl"),
                           {QStringLiteral("--user"), QStringLiteral("set-property"), QStringLiteral("--runtime"),
                            scope, QStringLiteral("MemoryMax=%1").arg(use + room)}) == 0;
}

}  // namespace

class CgroupLimitTest : public QObject {
  Q_OBJECT

 private slots:
  void tooLargeForTheGroupIsRefusedAndKept();
};

void CgroupLimitTest::tooLargeForTheGroupIsRefusedAndKept() {
  TForm1 form;
  const test::Controls ui(form);
  QVERIFY(ui.found());
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // 20 M code units: a click would take about 110 MiB more (its resident
  // peak, click_bench --memory), which the group does not leave.
  const QString text = Text(20'000'000);
  ui.mmText->setPlainText(text);
  QVERIFY2(LimitTheScope(std::uint64_t{64} << 20), "the scope's MemoryMax= could not be set");

  QString message;
  const test::BoxCloser closer([&](QMessageBox& box) {
    message = box.text();
    QTest::keyClick(&box, Qt::Key_Enter);
  });
  QTest::mouseClick(ui.btEncode, Qt::LeftButton);
  QCOMPARE(closer.closed(), 1);
  QCOMPARE(message,
           QStringLiteral("Текст слишком велик, чтобы его сдвинуть: на это не хватит памяти. Текст не изменён."));
  QVERIFY(test::Holds(*ui.mmText->document(), text));
  QVERIFY(!ui.mmText->document()->isUndoAvailable());
}

QTEST_MAIN(CgroupLimitTest)
#include "cgroup_limit_test.moc"
