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

// The mark of a whole-text replacement in the document's history. The
// replacement itself is the document's own edit (the old text removed, the new
// one inserted), whose undo and redo swap texts that the document keeps
// anyway: nothing new is written on either side, however many rounds. The
// mark sits in the same edit block, so it is undone and redone with it, and
// tells the memo that a whole-text step has just been taken.
//
// QTextDocument::appendUndoItem() is public in the header but marked internal
// in Qt's documentation; the document owns the item from then on. The window
// tests guard how it behaves across Qt versions.
class TMemo::ReplacementMark : public QAbstractUndoItem {
 public:
  explicit ReplacementMark(TMemo& memo) : memo_(&memo) {}
  ~ReplacementMark() override {
    if (memo_ && memo_->mark_ == this) memo_->mark_ = nullptr;
  }
  ReplacementMark(const ReplacementMark&) = delete;
  ReplacementMark& operator=(const ReplacementMark&) = delete;

  void undo() override { Taken(); }
  void redo() override { Taken(); }
  void Forget() { memo_ = nullptr; }

 private:
  void Taken() {
    if (memo_) memo_->swapped_ = true;
  }

  TMemo* memo_;
};

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

TMemo::~TMemo() {
  // The document, a child, outlives this part of the memo.
  if (mark_) mark_->Forget();
}

QString TMemo::RawText() const { return document()->toRawText(); }

void TMemo::SetFreshText(const QString& text) {
  // QTextDocument::setPlainText() rather than QPlainTextEdit's: the same fresh
  // document, without the widget's pass that sets one character format over
  // the whole text (a tenth of the time on long texts, for a format that a
  // plain text area never changes).
  document()->setPlainText(text);
  replacedSinceFresh_ = false;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the text before is moved in, the one after lent
void TMemo::ReplaceText(QString Before, const QString& After) {
  // A document never frees a text that its history once held, even after the
  // history has dropped it; only a fresh document does. So the texts of an
  // earlier replacement go with a fresh start, and the history holds at most
  // two whole texts: the one before the last replacement and the one after.
  // The start costs about what the replacement does. A history that is empty
  // has been started afresh already (by setPlainText(), say).
  QTextDocument* document = this->document();
  if (replacedSinceFresh_ && !document->isUndoAvailable() && !document->isRedoAvailable()) replacedSinceFresh_ = false;
  if (replacedSinceFresh_) SetFreshText(Before);
  Before = QString();  // the document holds it now
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(After);
  auto mark = std::make_unique<ReplacementMark>(*this);
  mark_ = mark.get();
  document->appendUndoItem(mark.release());
  cursor.endEditBlock();
  replacedSinceFresh_ = true;
  swapped_ = true;
  AfterHistoryStep();
}

void TMemo::AfterHistoryStep() {
  if (!std::exchange(swapped_, false)) return;
  // The start is what the widget's own setPlainText() gives, and it lays out only the first lines.
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void TMemo::UndoStep() {
  if (isReadOnly()) return;
  swapped_ = false;
  undo();
  AfterHistoryStep();
}

void TMemo::RedoStep() {
  if (isReadOnly()) return;
  swapped_ = false;
  redo();
  AfterHistoryStep();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  swapped_ = false;
  QPlainTextEdit::keyPressEvent(event);
  AfterHistoryStep();
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // Qt's own Undo and Redo, with the caret put where the keys put it after them.
  for (const char* name : {"edit-undo", "edit-redo"})
    if (auto* action = menu->findChild<QAction*>(QLatin1String(name))) {
      connect(action, &QAction::triggered, this, &TMemo::AfterHistoryStep);
    }
  swapped_ = false;
  menu->exec(event->globalPos());
}
