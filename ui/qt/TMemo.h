// The text area: a plain text edit whose history runs across clicks, by the
// rule of TextHistory. Undo and redo on the area's keys, in its context menu
// and on the buttons' keys (UndoStep, RedoStep) go on from one document into
// the next; QPlainTextEdit's undo() and redo() slots, which a subclass cannot
// change, stay within the shown document. No step writes a text anew, so no
// number of rounds makes the area's memory grow.
#pragma once

#include "ui/qt/text_history.h"

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);
  ~TMemo() override;
  TMemo(const TMemo&) = delete;
  TMemo& operator=(const TMemo&) = delete;

  // The text exactly as the area holds it: line breaks as U+2029, the
  // document's own paragraph separator; any other character as it is.
  QString RawText() const;

  // Shows Text instead of the whole text, caret at the start and view at the
  // top, as one undo step.
  void ReplaceText(const QString& Text);

  // Undo and redo across clicks: what Ctrl+Z and Ctrl+Shift+Z do here, and
  // on the buttons.
  void UndoStep();
  void RedoStep();
  bool CanUndo() const { return !isReadOnly() && history_.CanUndo(); }
  bool CanRedo() const { return !isReadOnly() && history_.CanRedo(); }
  const TextHistory& History() const { return history_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Shows a document of the history as a whole-text step: caret at the start
  // and view at the top, as the click leaves them.
  void Show(QTextDocument& document);
  void ToStart();

  TextHistory history_;
};
