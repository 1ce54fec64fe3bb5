#include "ui/qt/TMemo.h"

#include <QAbstractUndoItem>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>

// The step of a whole-text replacement in the document's history. It holds
// the text on its other side and knows its memo, which forgets it when the
// document deletes it (a new edit drops the redo side, a fresh text drops all).
//
// QTextDocument::appendUndoItem() is public in the header but marked internal
// in Qt's documentation; the document owns the item from then on. The window
// tests guard how it behaves across Qt versions.
class TMemo::WholeTextStep : public QAbstractUndoItem {
 public:
  enum class Side { Done, Undone };

  WholeTextStep(TMemo& memo, QString other, Side side) : memo_(&memo), other_(std::move(other)), side_(side) {}
  ~WholeTextStep() override {
    if (memo_ && memo_->step_ == this) memo_->step_ = nullptr;
  }
  WholeTextStep(const WholeTextStep&) = delete;
  WholeTextStep& operator=(const WholeTextStep&) = delete;

  // The document calls these only when something other than the memo's own
  // keys and menu undoes or redoes (QPlainTextEdit::undo(), say). Inside them
  // the document must not be started afresh, since that would delete the step
  // that is running, so they swap through a cursor: exact, but the document
  // keeps the text it removed until the next fresh text.
  void undo() override {
    if (std::exchange(arrivingUndone_, false)) return;  // see Arrive()
    Swap();
    side_ = Side::Undone;
  }
  void redo() override {
    Swap();
    side_ = Side::Done;
  }

  Side side() const { return side_; }
  QString TakeOther() { return std::move(other_); }
  void Forget() { memo_ = nullptr; }

  // A step made in the undone state enters the history as done, so the
  // document undoes it once at once; that first undo is a no-op.
  void ArriveUndone() { arrivingUndone_ = true; }

 private:
  void Swap() {
    QString current = memo_->RawText();
    QTextCursor cursor(memo_->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(other_);  // the document records nothing while it undoes or redoes
    other_ = std::move(current);
  }

  TMemo* memo_;
  QString other_;
  Side side_;
  bool arrivingUndone_ = false;
};

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

TMemo::~TMemo() {
  if (step_) step_->Forget();
}

QString TMemo::RawText() const { return document()->toRawText(); }

void TMemo::SetFreshText(const QString& text) {
  // QTextDocument::setPlainText() rather than QPlainTextEdit's: the same fresh
  // document, without the widget's pass that sets one character format over
  // the whole text (a tenth of the time on long texts, for a format that a
  // plain text area never changes).
  document()->setPlainText(text);
  // The insertion carried the caret to the end; the start is what the
  // widget's own setPlainText() gives, and it lays out only the first lines.
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void TMemo::ReplaceText(QString Before, const QString& After) {
  SetFreshText(After);
  auto step = std::make_unique<WholeTextStep>(*this, std::move(Before), WholeTextStep::Side::Done);
  step_ = step.get();
  document()->appendUndoItem(step.release());
}

bool TMemo::UndoWholeText() {
  // The step is first in the history, so it is next to undo when it is done
  // and nothing typed after it is left to undo.
  if (!step_ || step_->side() != WholeTextStep::Side::Done || document()->availableUndoSteps() != 1) return false;
  QString after = RawText();
  SetFreshText(step_->TakeOther());  // deletes the step with the old history
  auto step = std::make_unique<WholeTextStep>(*this, std::move(after), WholeTextStep::Side::Undone);
  step->ArriveUndone();
  step_ = step.get();
  document()->appendUndoItem(step.release());
  document()->undo();
  return true;
}

bool TMemo::RedoWholeText() {
  // An undone step is on the redo side until an edit drops it, and then it is gone.
  if (!step_ || step_->side() != WholeTextStep::Side::Undone) return false;
  QString before = RawText();
  ReplaceText(std::move(before), step_->TakeOther());
  return true;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    if ((event->matches(QKeySequence::Undo) && UndoWholeText()) ||
        (event->matches(QKeySequence::Redo) && RedoWholeText())) {
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // Qt's own menu, with its Undo and Redo going the way the keys go.
  const auto reroute = [this, &menu](const char* name, bool (TMemo::*whole)(), void (QPlainTextEdit::*plain)()) {
    if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(name))) {
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, [this, whole, plain] {
        if (!(this->*whole)()) (this->*plain)();
      });
    }
  };
  reroute("edit-undo", &TMemo::UndoWholeText, &QPlainTextEdit::undo);
  reroute("edit-redo", &TMemo::RedoWholeText, &QPlainTextEdit::redo);
  menu->exec(event->globalPos());
}
