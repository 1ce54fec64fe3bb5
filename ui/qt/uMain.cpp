#include "ui/qt/uMain.h"

#include "shift/shift.h"
#include "ui/qt/text_view.h"

#include <QAbstractUndoItem>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <initializer_list>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

// Texts at least this long show a busy cursor while they are shifted.
constexpr int BusyTextLength = 100'000;

// The document's text exactly as it holds it, lines separated by LF.
// toPlainText() would also turn U+00A0 into a space and U+2028 into a line break.
QString DocumentText(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// The undo step of a click: the whole text before it. Undo and redo swap it
// with the document's text, so that it holds one copy of the text either way.
class WholeTextUndo : public QAbstractUndoItem {
 public:
  WholeTextUndo(QTextDocument& document, QString other) : document_(document), other_(std::move(other)) {}
  void undo() override { Swap(); }
  void redo() override { Swap(); }

 private:
  void Swap() {
    QString current = DocumentText(document_);
    // The document records nothing while it undoes or redoes, so this adds no step of its own.
    QTextCursor cursor(&document_);
    cursor.select(QTextCursor::Document);
    cursor.insertText(other_);
    other_ = std::move(current);
  }

  QTextDocument& document_;
  QString other_;
};

// Replaces the whole text in one step that Ctrl+Z undoes. setPlainText() is
// Qt's cheapest replacement and starts the document afresh, dropping its
// history and every text it kept for it; the step put back holds the text
// before, so however many clicks there are, only the last one is kept.
void ReplaceText(QPlainTextEdit& edit, QString before, const QString& after) {
  edit.setPlainText(after);
  edit.document()->appendUndoItem(new WholeTextUndo(*edit.document(), std::move(before)));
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
  for (QWidget* control : std::initializer_list<QWidget*>{Label1, seN, Label2, btEncode, btDecode})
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
  // ShiftLetters, written straight into the string that the text area takes.
  const std::u16string_view kept = shift::Trimmed(ui::View(text));
  QString result(static_cast<qsizetype>(kept.size()), Qt::Uninitialized);
  shift::ShiftLettersTo(kept, Encode, Step, reinterpret_cast<char16_t*>(result.data()));
  if (result == text) return;
  ReplaceText(*mmText, std::move(text), result);
}
