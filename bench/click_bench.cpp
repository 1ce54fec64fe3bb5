// One "Кодировать" click on big texts, end to end, beside what Qt itself
// must do for the same replacement on a plain QPlainTextEdit:
//   (a) read the text out and setPlainText() a different text of the same size;
//   (b) read it out and replace the whole document in one undoable edit block.
// Also the start-up of the window beside a bare Qt program.
// Run on the offscreen platform (bench/run.sh does).
#include "bench/sample_text.h"
#include "ui/qt/uMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QSize DesignSize(422, 183);
constexpr int StripHeight = 41;

void Settle() {
  for (int pass = 0; pass < 2; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Resident memory from /proc/self/status, in MiB; the peak can be reset.
double StatusMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ')[0].toDouble() / 1024;
  return 0;
}
void ResetPeak() {
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
}

struct Measure {
  double ms = 0;       // median
  double peakMiB = 0;  // highest resident memory during the runs
};

Measure Run(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times;
  double peak = 0;
  for (int i = 0; i < runs; ++i) {
    prepare();
    Settle();
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    Settle();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    peak = std::max(peak, StatusMiB("VmHWM:"));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peak};
}

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A plain text area with the window's settings, at the text area's design size.
void SetUpPlainEdit(QPlainTextEdit& edit) {
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit.resize(DesignSize.width(), DesignSize.height() - StripHeight);
  edit.show();
}

void Table() {
  std::printf("%-7s %10s %10s %10s %9s %9s %10s %10s %10s\n", "size", "click ms", "(a) ms", "(b) ms", "click/(a)",
              "click/(b)", "click MiB", "(a) MiB", "(b) MiB");
  for (const double megabytes : {0.1, 1.0, 10.0, 50.0}) {
    const auto units = static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t));
    const int runs = megabytes >= 50 ? 3 : megabytes >= 10 ? 5 : 11;
    const QString text = ToQString(bench::MixedText(units));
    const QString other = ToQString(bench::MixedText(units + 1).substr(1));  // same size, other text

    Measure click;
    {
      TForm1 form;
      form.resize(DesignSize);
      form.show();
      auto* area = form.findChild<QPlainTextEdit*>(QStringLiteral("mmText"));
      auto* button = form.findChild<QPushButton*>(QStringLiteral("btEncode"));
      click = Run(runs, [&] { area->setPlainText(text); }, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    Measure plain;
    {
      QPlainTextEdit edit;
      SetUpPlainEdit(edit);
      plain = Run(
          runs, [&] { edit.setPlainText(text); },
          [&] {
            const QString read = edit.toPlainText();
            edit.setPlainText(other);
          });
    }
    Measure undoable;
    {
      QPlainTextEdit edit;
      SetUpPlainEdit(edit);
      undoable = Run(
          runs, [&] { edit.setPlainText(text); },
          [&] {
            const QString read = edit.toPlainText();
            QTextCursor cursor(edit.document());
            cursor.beginEditBlock();
            cursor.select(QTextCursor::Document);
            cursor.insertText(other);
            cursor.endEditBlock();
          });
    }
    std::printf("%4.1f MB %10.1f %10.1f %10.1f %9.2f %9.2f %10.0f %10.0f %10.0f\n", megabytes, click.ms, plain.ms,
                undoable.ms, click.ms / plain.ms, click.ms / undoable.ms, click.peakMiB, plain.peakMiB,
                undoable.peakMiB);
    std::fflush(stdout);
  }
}

// Many clicks hold no more memory than one: the undo history keeps the last click only.
void ManyClicks() {
  const QString text = ToQString(bench::MixedText(5'000'000));  // 10 MB
  TForm1 form;
  form.resize(DesignSize);
  form.show();
  auto* area = form.findChild<QPlainTextEdit*>(QStringLiteral("mmText"));
  auto* button = form.findChild<QPushButton*>(QStringLiteral("btEncode"));
  area->setPlainText(text);
  Settle();
  double afterOne = 0;
  constexpr int Clicks = 100;
  for (int i = 1; i <= Clicks; ++i) {
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    if (i == 1) afterOne = StatusMiB("VmRSS:");
  }
  std::printf("10 MB text: resident %.0f MiB after 1 click, %.0f MiB after %d\n", afterOne, StatusMiB("VmRSS:"),
              Clicks);
}

// Ctrl+Z after a click: the text before it put back.
void Undo() {
  for (const double megabytes : {10.0, 50.0}) {
    const QString text = ToQString(bench::MixedText(static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t))));
    TForm1 form;
    form.resize(DesignSize);
    form.show();
    auto* area = form.findChild<QPlainTextEdit*>(QStringLiteral("mmText"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("btEncode"));
    const Measure undo = Run(
        3,
        [&] {
          area->setPlainText(text);
          QTest::mouseClick(button, Qt::LeftButton);
          area->setFocus();
        },
        [&] { QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier); });
    std::printf("%.0f MB text: Ctrl+Z after a click %.1f ms\n", megabytes, undo.ms);
  }
}

// Process start to window shown: this window, an empty QWidget, and a
// QWidget with one label, which pays what any text costs first (Qt's font
// database).
int ShowAndReport(const QString& which) {
  std::unique_ptr<QWidget> window;
  if (which == u"form") {
    window = std::make_unique<TForm1>();
  } else {
    window = std::make_unique<QWidget>();
    if (which == u"label") new QLabel(QStringLiteral("Сдвигать на"), window.get());
  }
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return 1;
  Settle();
  std::puts("shown");
  std::fflush(stdout);
  return 0;
}

double StartUpMs(const QString& which) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer timer;
  timer.start();
  process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), which});
  while (!process.canReadLine() && process.waitForReadyRead(10'000)) {
  }
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  process.waitForFinished();
  return ms;
}

void StartUp() {
  constexpr int Runs = 15;
  const QStringList kinds = {QStringLiteral("form"), QStringLiteral("bare"), QStringLiteral("label")};
  std::vector<std::vector<double>> times(kinds.size());
  for (int i = 0; i < Runs; ++i)  // interleaved, so that all see the same machine
    for (qsizetype k = 0; k < kinds.size(); ++k) times[k].push_back(StartUpMs(kinds[k]));
  std::vector<double> median;
  for (auto& t : times) {
    std::sort(t.begin(), t.end());
    median.push_back(t[Runs / 2]);
  }
  std::printf("start-up to window shown, medians of %d: window %.1f ms, empty QWidget %.1f ms, QWidget with a label "
              "%.1f ms\n",
              Runs, median[0], median[1], median[2]);
  std::printf("window / empty QWidget %.2f, window / QWidget with a label %.2f\n", median[0] / median[1],
              median[0] / median[2]);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == u"--startup") return ShowAndReport(arguments[2]);

  Table();
  ManyClicks();
  Undo();
  StartUp();
  return 0;
}
