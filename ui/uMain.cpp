#include "ui/uMain.h"

#include "shift/shift.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string>

TForm1* Form1 = nullptr;

namespace {

// Texts at least this long show a busy cursor while they are shifted.
constexpr int BusyTextLength = 100'000;

std::u16string_view View(const QString& text) {
  const QStringView view(text);
  return {view.utf16(), static_cast<std::size_t>(view.size())};
}

// The document's text exactly as it holds it, lines separated by LF.
// toPlainText() would also turn U+00A0 into a space and U+2028 into a line break.
QString DocumentText(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// Replaces the whole text in one step that Ctrl+Z undoes. The history before
// it is dropped (turning undo off and on lets the document also free the text
// it kept for it), so however many clicks there are, it holds only the last.
void ReplaceText(QPlainTextEdit& edit, const QString& text) {
  QTextDocument& document = *edit.document();
  document.setUndoRedoEnabled(false);
  document.setUndoRedoEnabled(true);

  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
  // The caret would follow the new text to its end and scroll there, laying out the whole document.
  edit.setTextCursor(QTextCursor(&document));
}

void ShowError(const QString& message) {
  // Without a parent the box centres itself on the screen.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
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
  for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(seN), static_cast<QWidget*>(Label2),
                           static_cast<QWidget*>(btEncode), static_cast<QWidget*>(btDecode)})
    control->setMinimumWidth(std::max(control->minimumWidth(), control->sizeHint().width()));
  resize(std::max(width(), minimumSizeHint().width()), height());
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());

  seN->setFocus();
  seN->selectAll();

  connect(btEncode, &QPushButton::clicked, this, &TForm1::btEncodeClick);
  connect(btDecode, &QPushButton::clicked, this, &TForm1::btEncodeClick);
}

void TForm1::btEncodeClick() {
  const std::int32_t Step = seN->Value();
  const auto* button = qobject_cast<const QAbstractButton*>(sender());
  if (!button) return;
  const bool Encode = (button->property("Tag").toInt() & 0xFF) != 0;
  ShiftText(Encode, Step);
}

void TForm1::ShiftText(bool Encode, std::int32_t Step) {
  if (const auto error = shift::StepError(Step)) {
    ShowError(QString::fromStdString(*error));
    return;
  }

  const BusyCursor busy(mmText->document()->characterCount() >= BusyTextLength);
  QString text = DocumentText(*mmText->document());
  std::u16string result = shift::ShiftLetters(View(text), Encode, Step);
  if (View(text) == std::u16string_view(result)) return;

  // Hold at most two copies of the text besides the document's own.
  text = QString();
  const QString replacement = QString::fromUtf16(result.data(), static_cast<qsizetype>(result.size()));
  result = std::u16string();
  ReplaceText(*mmText, replacement);
}
