#include "ui/qt/uMain.h"

#include "shift/shift.h"
#include "step/click.h"
#include "step/click_memory.h"
#include "ui/qt/memory_room.h"
#include "ui/qt/text_view.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

void ShowError(const QString& message) {
  // Without a parent the box centres itself on the screen.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

// Above and below the strip's tallest control, as in the design: its 25-pixel
// buttons 8 pixels down a 41-pixel strip.
constexpr int StripMargin = 8;

// A click that the memory cannot hold leaves the text as it is and says so.
QString TooLargeMessage() {
  return QString::fromUtf8(step::TextTooLargeMessage.data(), static_cast<qsizetype>(step::TextTooLargeMessage.size()));
}

// What a click on `units` code units needs at most, saturating: a room of
// that is all the click needs to know of.
constexpr std::uint64_t NeedOf(std::uint64_t units) {
  constexpr step::ClickCost Cost = step::QtClickCost;
  constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
  return units > (Most - Cost.FixedBytes) / Cost.BytesPerUnit ? Most : Cost.FixedBytes + units * Cost.BytesPerUnit;
}

class BusyCursor {
 public:
  explicit BusyCursor(bool busy) : busy_(busy) {
    if (busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() {
    if (busy_) QApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool busy_;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setupUi(this);

  // The design widths, widened where the platform's font needs more room, so
  // that no caption is ever clipped, and the window as wide as the strip.
  // The strip keeps its design height of 41 pixels, or grows to hold its
  // tallest control with the design's 8 pixels above and below, and the
  // window grows with it, so that the text area keeps its height.
  int strip = Panel1->minimumHeight();
  for (QWidget* control : std::initializer_list<QWidget*>{Label1, seN, Label2, btEncode, btDecode}) {
    control->setMinimumWidth(std::max(control->minimumWidth(), control->sizeHint().width()));
    strip = std::max(strip, std::max(control->minimumHeight(), control->sizeHint().height()) + 2 * StripMargin);
  }
  const int grown = strip - Panel1->minimumHeight();
  Panel1->setFixedHeight(strip);
  resize(std::max(width(), minimumSizeHint().width()), height() + grown);
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

  seN->setFocus();
  seN->selectAll();

  connect(btEncode, &QPushButton::clicked, this, &TForm1::btEncodeClick);
  connect(btDecode, &QPushButton::clicked, this, &TForm1::btEncodeClick);

  // A button keeps the focus after its click, and Ctrl+Z there takes the click
  // back: the platform's undo and redo keys on either button act on the text
  // area. The step box keeps its own.
  for (QWidget* button : std::initializer_list<QWidget*>{btEncode, btDecode}) {
    const auto* undo = new QShortcut(QKeySequence::Undo, button, nullptr, nullptr, Qt::WidgetShortcut);
    connect(undo, &QShortcut::activated, mmText, &TMemo::UndoStep);
    const auto* redo = new QShortcut(QKeySequence::Redo, button, nullptr, nullptr, Qt::WidgetShortcut);
    connect(redo, &QShortcut::activated, mmText, &TMemo::RedoStep);
  }
}

void TForm1::btEncodeClick() {
  const std::int32_t Step = seN->Value();
  const auto* button = qobject_cast<const QAbstractButton*>(sender());
  if (!button) return;
  const bool Encode = step::EncodeOf(button->property("Tag").toLongLong());
  ShiftText(Encode, Step);
}

void TForm1::ShiftText(bool Encode, std::int32_t Step) {
  if (const auto error = shift::StepError(Step)) {
    ShowError(QString::fromStdString(*error));
    return;
  }

  // The text area's document cannot recover from running out of memory
  // halfway through a change, so a click that might is refused before it
  // starts, by what it needs at most against what can be had.
  const auto units = static_cast<std::uint64_t>(mmText->document()->characterCount());
  if (!step::ClickFits(units, room_.Room(ui::OwnLimits(), NeedOf(units)), step::QtClickCost)) {
    ShowError(TooLargeMessage());
    return;
  }

  const BusyCursor busy(static_cast<std::int64_t>(units) >= step::BusyTextLength);
  // ShiftLetters on the text as the area holds it, written straight into the
  // string that the area takes back. The area keeps each line break as
  // U+2029, which no letter shift changes and the trim drops like LF; any
  // other character is what the user has, U+00A0 and U+2028 included.
  std::u16string before;
  std::u16string after;
  try {
    // A click on the text the last click made reads it where the history
    // holds it rather than out of the document again.
    QString read;
    const std::optional<std::u16string_view> clicked = mmText->ClickedText();
    if (!clicked) read = mmText->RawText();
    const std::u16string_view text = clicked ? *clicked : ui::View(read);
    const std::u16string_view kept = shift::Trimmed(text, QChar::ParagraphSeparator);
    // Built straight from the shift, with no fill first; `kept` has no blank at either end to trim again.
    after = shift::ShiftLetters(kept, Encode, Step);
    if (after == text) return;
    // The text before the click, for its undo: the area's copy goes as this one is made.
    before.assign(text);
  } catch (const std::bad_alloc&) {
    // Only our own copies were being made: the area has not been touched.
    ShowError(TooLargeMessage());
    return;
  }
  mmText->ReplaceText(std::move(before), std::move(after));
}
