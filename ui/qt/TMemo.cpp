#include "ui/qt/TMemo.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), history_(*document()) {
  // The area's own first document belongs to Qt's text control, which deletes
  // it as soon as another is shown; the history's first one takes its place.
  Watch(history_.Shown());
  setDocument(&history_.Shown());
}

TMemo::~TMemo() {
  // The area lets go of the history's documents before they go.
  setDocument(nullptr);
}

QString TMemo::RawText() const { return document()->toRawText(); }

void TMemo::Watch(QTextDocument& document) {
  const QTextDocument* watched = &document;
  connect(&document, &QTextDocument::contentsChange, this, [this, watched] {
    // An edit always drops the document's own redo, where an undo through
    // QPlainTextEdit's slot leaves one: only an edit drops the later documents.
    if (watched == this->document() && !stepping_ && !watched->isRedoAvailable()) history_.DropAfterShown();
  });
}

void TMemo::ReplaceText(const QString& Text) {
  QTextDocument& next = history_.Add();
  Watch(next);
  // Shown while empty, then filled: a document that is full when the area
  // takes it is laid out again line by line.
  setDocument(&next);
  // QTextDocument::setPlainText() rather than QPlainTextEdit's: the same text,
  // without the widget's pass that sets one character format over the whole
  // text (a tenth of the time on long texts, for a format that a plain text
  // area never changes). It keeps no undo of its own.
  next.setPlainText(Text);
  ToStart();
}

void TMemo::Show(QTextDocument& document) {
  // The area sets its font on the document it shows, and the font may have changed since.
  if (document.defaultFont() != this->document()->defaultFont())
    document.setDefaultFont(this->document()->defaultFont());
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
  if (isReadOnly()) return;
  const QScopedValueRollback stepping(stepping_, true);
  if (QTextDocument* before = history_.Undo()) {
    Show(*before);
  } else {
    undo();
  }
}

void TMemo::RedoStep() {
  if (isReadOnly()) return;
  const QScopedValueRollback stepping(stepping_, true);
  if (QTextDocument* after = history_.Redo()) {
    Show(*after);
  } else {
    redo();
  }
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
