// One "Кодировать" click on big texts, end to end, the first on a window and
// a repeated one, beside what Qt itself must do for the same replacement on a
// plain QPlainTextEdit:
//   (a) read the text out and setPlainText() a different text of the same size;
//   (b) read it out and replace the whole document in one undoable edit block;
//   (c) setPlainText() a different text of the same size, nothing else.
// Also undo and redo beside a click, the memory of many clicks, of many
// undo/redo rounds and of the history, and the start-up of the window beside
// a bare Qt program.
// Run on the offscreen platform (bench/run.sh does).
#include "shift/shift.h"
#include "support/sample_text.h"
#include "ui/qt/TMemo.h"
#include "ui/qt/uMain.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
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
    if (line.startsWith(field))
      return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ')[0].toDouble() / 1024;
  return 0;
}
void ResetPeak() {
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
}

struct Measure {
  double ms = 0;       // median
  double peakMiB = 0;  // the most resident memory rose above where it was before a run
};

// One case of a side-by-side measurement: `prepare` sets it up (untimed),
// `work` is timed until the event queue is idle again.
struct Case {
  std::function<void()> prepare;
  std::function<void()> work;
};

// Runs the cases interleaved, the order rotated every round, so that whatever
// the machine does meanwhile falls on all of them alike.
std::vector<Measure> RunSideBySide(int rounds, const std::vector<Case>& cases) {
  std::vector<std::vector<double>> times(cases.size());
  std::vector<Measure> result(cases.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const std::size_t which = (k + static_cast<std::size_t>(round)) % cases.size();
      cases[which].prepare();
      Settle();
      const double before = StatusMiB("VmRSS:");
      ResetPeak();
      QElapsedTimer timer;
      timer.start();
      cases[which].work();
      Settle();
      times[which].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      result[which].peakMiB = std::max(result[which].peakMiB, StatusMiB("VmHWM:") - before);
    }
  }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    std::sort(times[k].begin(), times[k].end());
    result[k].ms = times[k][times[k].size() / 2];
  }
  return result;
}

// The window shown and active, as a user's window is when its button is
// pressed: a press on an inactive window does not click.
void ShowActive(TForm1& form) {
  form.resize(DesignSize);
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) std::fprintf(stderr, "the window did not become active\n");
}

// The window, shown and active, with its text area and «Кодировать».
struct Window {
  Window() { ShowActive(form); }
  TForm1 form;
  QPlainTextEdit* area = form.findChild<QPlainTextEdit*>(QStringLiteral("mmText"));
  QPushButton* button = form.findChild<QPushButton*>(QStringLiteral("btEncode"));
};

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
  std::printf("%-7s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %6s %6s %6s %6s %6s\n", "size", "first ms", "again ms",
              "(a) ms", "(b) ms", "(c) ms", "first/a", "again/a", "first/b", "again/b", "first/c", "again/c", "MiB 1st",
              "again", "(a)", "(b)", "(c)");
  for (const double megabytes : {0.1, 1.0, 10.0, 50.0}) {
    const auto units = static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t));
    const int rounds = megabytes >= 50 ? 7 : megabytes >= 10 ? 9 : 21;
    const QString text = ToQString(sample::MixedText(units));
    const QString other = ToQString(sample::MixedText(units + 1).substr(1));  // same size, other text

    // A first click, on a window made for it, whose text was set and never
    // clicked; and a repeated click, on a window whose last change was a click.
    std::unique_ptr<Window> fresh;
    Window again;
    again.area->setPlainText(text);
    QTest::mouseClick(again.button, Qt::LeftButton);
    QPlainTextEdit plain;
    QPlainTextEdit undoable;
    QPlainTextEdit bare;
    for (QPlainTextEdit* edit : {&plain, &undoable, &bare}) SetUpPlainEdit(*edit);

    const auto reset = [&text](QPlainTextEdit* edit) { return [edit, &text] { edit->setPlainText(text); }; };
    const Case firstCase{[&] {
                           fresh.reset();
                           fresh = std::make_unique<Window>();
                           fresh->area->setPlainText(text);
                         },
                         [&] { QTest::mouseClick(fresh->button, Qt::LeftButton); }};
    const Case againCase{[&] { ShowActive(again.form); }, [&] { QTest::mouseClick(again.button, Qt::LeftButton); }};
    const Case plainCase{reset(&plain), [&] {
                           // The read is timed work, as a click reads the text it replaces.
                           static_cast<void>(plain.toPlainText());
                           plain.setPlainText(other);
                         }};
    const Case undoableCase{reset(&undoable), [&] {
                              static_cast<void>(undoable.toPlainText());  // timed, as above
                              QTextCursor cursor(undoable.document());
                              cursor.beginEditBlock();
                              cursor.select(QTextCursor::Document);
                              cursor.insertText(other);
                              cursor.endEditBlock();
                            }};
    const Case bareCase{reset(&bare), [&] { bare.setPlainText(other); }};
    const std::vector<Measure> m = RunSideBySide(rounds, {firstCase, againCase, plainCase, undoableCase, bareCase});
    const Measure& first = m[0];
    const Measure& repeated = m[1];
    std::printf(
        "%4.1f MB %8.1f %8.1f %8.1f %8.1f %8.1f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6.0f %6.0f %6.0f %6.0f %6.0f\n",
        megabytes, first.ms, repeated.ms, m[2].ms, m[3].ms, m[4].ms, first.ms / m[2].ms, repeated.ms / m[2].ms,
        first.ms / m[3].ms, repeated.ms / m[3].ms, first.ms / m[4].ms, repeated.ms / m[4].ms, first.peakMiB,
        repeated.peakMiB, m[2].peakMiB, m[3].peakMiB, m[4].peakMiB);
    std::fflush(stdout);
  }
}

// A click's fixed part: a click on 200 characters beside a bare
// setPlainText() of them; and a click after 10,000 clicks beside one on a
// window that has made one, so that what the history keeps costs a click
// nothing.
void SmallClick() {
  const QString text = ToQString(sample::MixedText(200));
  const QString other = ToQString(sample::MixedText(201).substr(1));
  std::unique_ptr<Window> fresh;
  Window again;
  Window long_history;
  again.area->setPlainText(text);
  long_history.area->setPlainText(text);
  constexpr int Kept = 10'000;
  for (int click = 0; click < Kept; ++click) QTest::mouseClick(long_history.button, Qt::LeftButton);
  QPlainTextEdit bare;
  SetUpPlainEdit(bare);
  const Case oneCase{[&] {
                       fresh.reset();
                       fresh = std::make_unique<Window>();
                       fresh->area->setPlainText(text);
                       QTest::mouseClick(fresh->button, Qt::LeftButton);
                     },
                     [&] { QTest::mouseClick(fresh->button, Qt::LeftButton); }};
  const Case againCase{[&] { ShowActive(again.form); }, [&] { QTest::mouseClick(again.button, Qt::LeftButton); }};
  const Case longCase{[&] { ShowActive(long_history.form); },
                      [&] { QTest::mouseClick(long_history.button, Qt::LeftButton); }};
  const Case bareCase{[&] { bare.setPlainText(text); }, [&] { bare.setPlainText(other); }};
  const std::vector<Measure> m = RunSideBySide(101, {oneCase, againCase, longCase, bareCase});
  std::printf(
      "200 characters: a click %.3f ms, a bare setPlainText %.3f ms (%.2f); a click after %d clicks %.3f ms, "
      "after 1 %.3f ms (%.2f)\n",
      m[1].ms, m[3].ms, m[1].ms / m[3].ms, Kept, m[2].ms, m[0].ms, m[2].ms / m[0].ms);
  std::fflush(stdout);
}

// Many clicks hold no more memory than the undo history keeps: the resident
// size after 1, 10 and 100 clicks.
void ManyClicks() {
  const QString text = ToQString(sample::MixedText(5'000'000));  // 10 MB
  Window window;
  QPlainTextEdit* area = window.area;
  QPushButton* button = window.button;
  area->setPlainText(text);
  Settle();
  double afterOne = 0;
  double afterTen = 0;
  constexpr int Clicks = 100;
  std::vector<double> times;
  for (int i = 1; i <= Clicks; ++i) {
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (i == 1) afterOne = StatusMiB("VmRSS:");
    if (i == 10) afterTen = StatusMiB("VmRSS:");
  }
  const double first = times.front();
  std::sort(times.begin() + 1, times.end());
  std::printf(
      "10 MB text: resident %.0f MiB after 1 click, %.0f MiB after 10, %.0f MiB after %d; the first click %.1f ms, "
      "the later ones %.1f ms (median)\n",
      afterOne, afterTen, StatusMiB("VmRSS:"), Clicks, first, times[Clicks / 2]);
}

// What the history holds at 10 MB: resident memory after each of 6 clicks,
// and after undoing all of them back (a document shown again lays out its
// lines anew), with the documents the budget keeps.
void History() {
  const QString text = ToQString(sample::MixedText(5'000'000));  // 10 MB
  Window window;
  QPlainTextEdit* area = window.area;
  area->setPlainText(text);
  Settle();
  std::printf("10 MB text in %d lines: resident %.0f MiB before the clicks; after each click", area->blockCount(),
              StatusMiB("VmRSS:"));
  constexpr int Clicks = 6;
  for (int i = 1; i <= Clicks; ++i) {
    QTest::mouseClick(window.button, Qt::LeftButton);
    Settle();
    std::printf(" %.0f", StatusMiB("VmRSS:"));
  }
  area->setFocus();
  int undone = 0;
  for (; undone < 2 * Clicks; ++undone) {
    const QString before = area->document()->toRawText();
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    Settle();
    if (area->document()->toRawText() == before) break;
  }
  std::printf("; after %d undo steps back to the end %.0f MiB\n", undone, StatusMiB("VmRSS:"));
}

// Ctrl+Z and Ctrl+Shift+Z, round after round, hold no more memory than the first round.
void UndoRedoRounds() {
  const QString text = ToQString(sample::MixedText(5'000'000));  // 10 MB
  Window window;
  QPlainTextEdit* area = window.area;
  QPushButton* button = window.button;
  area->setPlainText(text);
  QTest::mouseClick(button, Qt::LeftButton);
  area->setFocus();
  Settle();
  const double afterClick = StatusMiB("VmRSS:");
  double afterTwo = 0;
  constexpr int Rounds = 50;
  for (int round = 1; round <= Rounds; ++round) {
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    if (round == 2) afterTwo = StatusMiB("VmRSS:");
  }
  std::printf("10 MB text: resident %.0f MiB after the click, %.0f MiB after 2 undo/redo rounds, %.0f MiB after %d\n",
              afterClick, afterTwo, StatusMiB("VmRSS:"), Rounds);
}

// QPlainTextEdit's own undo() and redo() slots, as an Edit menu's actions
// would call them, on a text of about the size of the Russian manual pages.
void SlotRounds() {
  const QString text = ToQString(sample::MixedText(1'690'000));
  Window window;
  QPlainTextEdit* area = window.area;
  area->setPlainText(text);
  QTest::mouseClick(window.button, Qt::LeftButton);
  Settle();
  const double afterClick = StatusMiB("VmRSS:");
  constexpr int Rounds = 30;
  for (int round = 0; round < Rounds; ++round) {
    area->undo();
    area->redo();
    Settle();
  }
  std::printf("1.69 M characters: resident %.0f MiB after the click, %.0f MiB after %d rounds of undo() and redo()\n",
              afterClick, StatusMiB("VmRSS:"), Rounds);
}

// What a document of the history holds once another is shown, measured from
// the resident size: so many clicks on a text of one line and on one of
// 10,000 lines, then all of them undone back and redone again (each document
// shown once more and then left), over the bytes of their text. What the
// documents the window keeps, and what the history's steps hold, beside it.
void Documents() {
  struct Row {
    const char* name;
    QString text;
    int clicks;
  };
  QString lines;
  for (int line = 0; line < 10'000; ++line) lines += QStringLiteral("строка %1 из десяти тысяч\n").arg(line);
  const std::vector<Row> rows = {{"1 line of 143", ToQString(sample::MixedText(143)), 900},
                                 {"10,000 lines", lines, 12}};
  for (const Row& row : rows) {
    Window window;
    auto* area = qobject_cast<TMemo*>(window.area);
    area->setPlainText(row.text);
    QTest::mouseClick(window.button, Qt::LeftButton);
    Settle();
    const double before = StatusMiB("VmRSS:");
    for (int click = 1; click < row.clicks; ++click) {
      QTest::mouseClick(window.button, Qt::LeftButton);
      Settle();
    }
    const double clicked = StatusMiB("VmRSS:");
    area->setFocus();
    for (int step = 0; step < row.clicks; ++step) QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    Settle();
    for (int step = 0; step < row.clicks; ++step)
      QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    const double shownAgain = StatusMiB("VmRSS:");
    const auto documents = static_cast<double>(row.clicks - 1);
    const double textBytes = 2.0 * static_cast<double>(area->document()->characterCount());
    const auto bytes = [&](double mib) { return (mib - before) * 1048576 / documents - textBytes; };
    std::printf(
        "%s (%d documents of %d lines): beside its text a document holds %.0f bytes after the clicks, %.0f once shown "
        "again; %zu documents kept, the history's steps %.1f MiB\n",
        row.name, row.clicks - 1, area->blockCount(), bytes(clicked), bytes(shownAgain), area->Documents(),
        static_cast<double>(area->History().Bytes()) / 1048576);
    std::fflush(stdout);
  }
}

// The history's sequences that hold the most, each in a process of its own:
// the peak resident memory above where the window stood before it, beside
// the history's budget. Rounds of pasting a text, typing a letter over it and
// a click (short texts: many documents; long ones: documents that keep a
// deleted text for their undo), and clicks on 10 MB in one line and in many,
// undone back so that each document is shown again.
void Sequence(const QString& which) {
  Window window;
  QPlainTextEdit* area = window.area;
  const auto paste = [&](int rounds, std::size_t characters) {
    QGuiApplication::clipboard()->setText(ToQString(sample::MixedText(characters)));
    for (int round = 0; round < rounds; ++round) {
      area->setFocus();
      QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
      QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
      QTest::mouseClick(window.button, Qt::LeftButton);
    }
    QGuiApplication::clipboard()->clear();
  };
  struct Steps {
    int clicks;
    int undo;
  };
  const auto clicks = [&](const QString& text, Steps steps) {
    area->setPlainText(text);
    for (int click = 0; click < steps.clicks; ++click) {
      QTest::mouseClick(window.button, Qt::LeftButton);
      Settle();
    }
    area->setFocus();
    for (int step = 0; step < steps.undo; ++step) {
      QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
      Settle();
    }
  };
  QString oneLine = ToQString(sample::MixedText(5'000'000));
  oneLine.replace(u'\n', u' ');
  const std::vector<std::pair<QString, std::function<void()>>> sequences = {
      {QStringLiteral("20,000 rounds of pasting 143 characters, a letter, a click"), [&] { paste(20'000, 143); }},
      {QStringLiteral("30 rounds of pasting 10 MB, a letter, a click"), [&] { paste(30, 5'000'000); }},
      {QStringLiteral("10 MB in one line, 8 clicks, one Ctrl+Z"),
       [&] {
         clicks(oneLine, {8, 1});
       }},
      {QStringLiteral("10 MB in 59,721 lines, 8 clicks, undone back"),
       [&] {
         clicks(ToQString(sample::MixedText(5'000'000)), {8, 8});
       }},
  };
  const auto& [name, run] = sequences.at(static_cast<std::size_t>(which.toInt()));
  Settle();
  const double before = StatusMiB("VmRSS:");
  ResetPeak();
  QElapsedTimer timer;
  timer.start();
  run();
  Settle();
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  QTest::qWait(1500);  // the window gives freed memory back once it rests
  std::printf(
      "%s: resident %.0f MiB at its peak above the %.0f MiB before it (%.0f at the end, after a rest of 1.5 s), in "
      "%.1f s; budget %.0f MiB\n",
      qPrintable(name), StatusMiB("VmHWM:") - before, before, StatusMiB("VmRSS:") - before, seconds,
      static_cast<double>(std::uint64_t{64} << 20) / 1048576);
  std::fflush(stdout);
}

// The sequences the Win32 window's memory bench runs, here: pastes over the
// whole text with no click (Ctrl+A, Ctrl+V, a rest of 1.5 s after each), of
// two texts of 10 MB in turn, and 20,000 clicks on 144 code units; resident
// memory above where the window stood before them, as they go.
void Pastes() {
  const std::u16string first = sample::MixedText(5'000'000);
  const QString texts[] = {ToQString(first), ToQString(shift::ShiftLetters(first, true, 1))};
  Window window;
  QPlainTextEdit* area = window.area;
  area->clear();
  area->setFocus();
  Settle();
  const double before = StatusMiB("VmRSS:");
  ResetPeak();
  std::printf("30 pastes of 10 MB over the whole text, no click, a rest of 1.5 s after each: above the %.0f MiB before",
              before);
  for (int paste = 1; paste <= 30; ++paste) {
    QGuiApplication::clipboard()->setText(texts[paste % 2]);
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(1500);
    if (paste == 1 || paste == 5 || paste == 10 || paste == 20 || paste == 30)
      std::printf("%s %d: %.0f", paste == 1 ? "" : ",", paste, StatusMiB("VmRSS:") - before);
  }
  std::printf(" MiB; peak %.0f MiB\n", StatusMiB("VmHWM:") - before);
  std::fflush(stdout);
}

void SmallClicks() {
  Window window;
  window.area->setPlainText(ToQString(sample::MixedText(144)));
  Settle();
  const double before = StatusMiB("VmRSS:");
  std::printf("20,000 clicks on 144 code units: above the %.0f MiB before", before);
  QElapsedTimer timer;
  timer.start();
  for (int click = 1; click <= 20'000; ++click) {
    QTest::mouseClick(window.button, Qt::LeftButton);
    if (click % 5000 == 0) std::printf("%s %d: %.1f", click == 5000 ? "" : ",", click, StatusMiB("VmRSS:") - before);
  }
  std::printf(" MiB, in %.1f s\n", static_cast<double>(timer.nsecsElapsed()) / 1e9);
  std::fflush(stdout);
}

// The peak of one click: how far the highest resident memory rose above where
// it stood before the click.
void ClickPeak(std::size_t characters) {
  Window window;
  window.area->setPlainText(ToQString(sample::MixedText(characters)));
  Settle();
  // The first click, and a second one, with the first one's texts in the
  // undo history. Virtual memory is what an
  // address-space limit counts; its peak cannot be reset, so it is only a
  // figure where the click made a new one.
  for (const char* which : {"first", "second"}) {
    const double before = StatusMiB("VmRSS:");
    const double virtualBefore = StatusMiB("VmSize:");
    const double virtualPeakBefore = StatusMiB("VmPeak:");
    ResetPeak();
    QTest::mouseClick(window.button, Qt::LeftButton);
    Settle();
    const double virtualPeak = StatusMiB("VmPeak:");
    std::printf(
        "%zu M characters, %s click: resident memory rose by %.0f MiB at its peak (%.0f MiB before it), virtual by "
        "%s%.0f MiB (%.0f MiB before it)\n",
        characters / 1'000'000, which, StatusMiB("VmHWM:") - before, before,
        virtualPeak > virtualPeakBefore ? "" : "at most ", virtualPeak - virtualBefore, virtualBefore);
    std::fflush(stdout);
  }
}

// The memory figures, each in a process of its own, so that none starts from
// what another left in the allocator.
int Memory(const QString& which) {
  const std::vector<std::pair<QString, std::function<void()>>> parts = {
      {QStringLiteral("clicks"), ManyClicks},
      {QStringLiteral("rounds"), UndoRedoRounds},
      {QStringLiteral("history"), History},
      {QStringLiteral("documents"), Documents},
      {QStringLiteral("sequence0"), [] { Sequence(QStringLiteral("0")); }},
      {QStringLiteral("sequence1"), [] { Sequence(QStringLiteral("1")); }},
      {QStringLiteral("sequence2"), [] { Sequence(QStringLiteral("2")); }},
      {QStringLiteral("sequence3"), [] { Sequence(QStringLiteral("3")); }},
      {QStringLiteral("pastes"), Pastes},
      {QStringLiteral("smallclicks"), SmallClicks},
      {QStringLiteral("slots"), SlotRounds},
      {QStringLiteral("peak10"), [] { ClickPeak(10'000'000); }},
      {QStringLiteral("peak100"), [] { ClickPeak(100'000'000); }},
  };
  for (const auto& [name, run] : parts) {
    if (which.isEmpty()) {
      QProcess process;
      process.setProcessChannelMode(QProcess::ForwardedChannels);
      process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), name});
      process.waitForFinished(-1);
    } else if (which == name) {
      run();
    }
  }
  return 0;
}

// Ctrl+Z after a click, and Ctrl+Shift+Z after that, beside a repeated click
// on the same window, interleaved: at once, and after the window has rested
// for 1.5 s (the document left has then dropped its layout, and memory freed
// was given back). Then the work the window defers to that rest, timed as
// it runs once the window has been idle for it.
void Undo() {
  for (const double megabytes : {1.0, 10.0, 50.0}) {
    const QString text = ToQString(sample::MixedText(static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t))));
    Window window;
    QPlainTextEdit* area = window.area;
    QPushButton* button = window.button;
    area->setPlainText(text);
    QTest::mouseClick(button, Qt::LeftButton);
    bool undone = false;  // the last step was an undo
    const auto key = [area](bool back) {
      area->setFocus();
      QTest::keyClick(area, Qt::Key_Z, back ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    };
    // To the state before the step, then a rest or none.
    const auto before = [&](bool back, bool rest) {
      return [&, back, rest] {
        ShowActive(window.form);
        if (undone == back) key(!back);
        undone = !back;
        if (rest) QTest::qWait(1500);
      };
    };
    const auto step = [&](bool back) {
      return [&, back] {
        key(back);
        undone = back;
      };
    };
    const Case clickCase{before(true, false), [&] { QTest::mouseClick(button, Qt::LeftButton); }};
    const std::vector<Measure> m = RunSideBySide(megabytes >= 50 ? 5 : 9, {clickCase,
                                                                           {before(true, false), step(true)},
                                                                           {before(false, false), step(false)},
                                                                           {before(true, true), step(true)},
                                                                           {before(false, true), step(false)}});
    // The rest's own work: after a click, the window left idle for longer
    // than it waits, then its events let run.
    std::vector<double> deferred;
    for (int round = 0; round < 5; ++round) {
      before(true, false)();
      QTest::mouseClick(button, Qt::LeftButton);
      Settle();
      QThread::msleep(1200);
      QElapsedTimer timer;
      timer.start();
      Settle();
      deferred.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(deferred.begin(), deferred.end());
    const double click = m[0].ms;
    std::printf(
        "%.0f MB text: click %.1f ms; at once Ctrl+Z %.1f ms (%.2f of the click), Ctrl+Shift+Z %.1f ms (%.2f); "
        "after a rest of 1.5 s Ctrl+Z %.1f ms (%.2f), Ctrl+Shift+Z %.1f ms (%.2f); the rest's deferred work %.1f ms "
        "(%.2f)\n",
        megabytes, click, m[1].ms, m[1].ms / click, m[2].ms, m[2].ms / click, m[3].ms, m[3].ms / click, m[4].ms,
        m[4].ms / click, deferred[deferred.size() / 2], deferred[deferred.size() / 2] / click);
    std::fflush(stdout);
  }
}

// A word typed into the middle of a long text, a key at a time, in the
// window's text area, in a text area alone with the settings of the bare
// control, and in a bare QPlainTextEdit (which keeps Qt's own undo), each
// with the same text: what each key costs, interleaved.
void Typing() {
  for (const double megabytes : {1.0, 10.0}) {
    const QString text = ToQString(sample::MixedText(static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t))));
    Window window;
    TMemo alone;
    QPlainTextEdit bare;
    SetUpPlainEdit(alone);
    SetUpPlainEdit(bare);
    for (QPlainTextEdit* edit : {window.area, static_cast<QPlainTextEdit*>(&alone), &bare}) {
      edit->setPlainText(text);
      QTextCursor middle(edit->document());
      middle.setPosition(static_cast<int>(text.size() / 2));
      edit->setTextCursor(middle);
    }
    const auto typed = [](QWidget* active, QPlainTextEdit* edit) {
      return Case{[active, edit] {
                    active->activateWindow();
                    static_cast<void>(QTest::qWaitForWindowActive(active));
                    edit->setFocus();
                  },
                  [edit] {
                    static const QString Word = QStringLiteral("слово ");
                    for (const QChar letter : Word)
                      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
                  }};
    };
    const std::vector<Measure> m =
        RunSideBySide(15, {typed(&window.form, window.area), typed(&alone, &alone), typed(&bare, &bare)});
    std::printf(
        "%.0f MB text: a key %.3f ms in the window, %.3f ms in a text area alone, %.3f ms in a bare QPlainTextEdit "
        "(%.2f and %.2f of it)\n",
        megabytes, m[0].ms / 6, m[1].ms / 6, m[2].ms / 6, m[0].ms / m[2].ms, m[1].ms / m[2].ms);
    std::fflush(stdout);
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
  std::printf(
      "start-up to window shown, medians of %d: window %.1f ms, empty QWidget %.1f ms, QWidget with a label "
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
  if (arguments.size() >= 2 && arguments[1] == u"--memory") return Memory(arguments.value(2));
  if (arguments.size() == 2 && arguments[1] == u"--table") {
    Table();
    return 0;
  }
  if (arguments.size() == 2 && arguments[1] == u"--small") {
    SmallClick();
    return 0;
  }
  if (arguments.size() == 2 && arguments[1] == u"--undo") {
    Undo();
    return 0;
  }
  if (arguments.size() == 2 && arguments[1] == u"--typing") {
    Typing();
    return 0;
  }

  Table();
  SmallClick();
  Memory(QString());
  Undo();
  Typing();
  StartUp();
  return 0;
}
