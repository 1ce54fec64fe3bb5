#include "ui/qt/TMemo.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

TMemo::TMemo(QWidget* parent)
    // The area's own first document belongs to Qt's text control, which
    // deletes it as soon as another is shown; the history's first one takes its place.
    : QPlainTextEdit(parent), history_(*document(), [this](QTextDocument& shown) { Show(shown); }) {}

TMemo::~TMemo() {
  // The area lets go of the history's documents before they go.
  setDocument(nullptr);
}

QString TMemo::RawText() const { return document()->toRawText(); }

void TMemo::ReplaceText(const QString& Text) {
  // Shown while empty, then filled: a document that is full when the area
  // takes it is laid out again line by line.
  QTextDocument& next = history_.Add();
  // QTextDocument::setPlainText() rather than QPlainTextEdit's: the same text,
  // without the widget's pass that sets one character format over the whole
  // text (a tenth of the time on long texts, for a format that a plain text
  // area never changes). It keeps no undo of its own.
  next.setPlainText(Text);
  ToStart();
}

void TMemo::Show(QTextDocument& document) {
  setDocument(&document);
  ToStart();
}

void TMemo::ToStart() {
  // The start is what the widget's own setPlainText() gives, and it lays out only the first lines.
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void TMemo::UndoStep() {
  if (!isReadOnly() && !history_.Undo()) undo();
}

void TMemo::RedoStep() {
  if (!isReadOnly() && !history_.Redo()) redo();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly() && (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))) {
    event->accept();
    if (event->matches(QKeySequence::Undo)) {
      UndoStep();
    } else {
      RedoStep();
    }
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // Qt's own Undo and Redo, with their captions, keys and icons, taken across
  // the documents of the clicks as the keys take them.
  const auto retarget = [this, &menu](const char* name, bool enabled, void (TMemo::*step)()) {
    auto* action = menu->findChild<QAction*>(QLatin1String(name));
    if (!action) return;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, step);
  };
  retarget("edit-undo", CanUndo(), &TMemo::UndoStep);
  retarget("edit-redo", CanRedo(), &TMemo::RedoStep);
  menu->exec(event->globalPos());
}
