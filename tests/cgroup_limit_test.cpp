// The window in a control group of the test's own whose memory.max leaves
// room for the window and its text but not for a click on it (run by
// cgroup_limit_test.sh, which makes the group): the click is refused before
// it starts, with the text kept, where a click that went ahead would be ended
// by the kernel's OOM killer and take the text with the program.
#include "support/sample_text.h"
#include "ui/qt/uMain.h"

#include "form_helpers.h"

#include <QMessageBox>
#include <QTest>

namespace {

// Mixed text with a blank at each end, so that any click changes it.
QString Text(std::size_t units) {
  const std::u16string body = sample::MixedText(units);
  return u' ' + QString::fromUtf16(body.data(), static_cast<qsizetype>(body.size())) + u'\n';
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
  // 20 M code units: the window holds them in about 100 MB; a click would
  // take about 160 MB more, which the group does not leave.
  const QString text = Text(20'000'000);
  ui.mmText->setPlainText(text);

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
