// The text area: a plain text edit whose whole text can be replaced in one
// step that Ctrl+Z takes back, however long the text, without the memory of
// the text area growing with every undo and redo.
#pragma once

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);
  ~TMemo() override;

  // The text exactly as the area holds it: line breaks as U+2029, the
  // document's own paragraph separator; any other character as it is.
  QString RawText() const;

  // Replaces the whole text with After, caret at the start and view at the
  // top, as one undo step that gives back Before, the text held until now.
  // The history before it is dropped: only the last replacement is kept.
  void ReplaceText(QString Before, const QString& After);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  class WholeTextStep;
  friend class WholeTextStep;

  // Sets the text in a fresh document: its history and every text it kept
  // for the history are dropped.
  void SetFreshText(const QString& text);
  // Ctrl+Z and Ctrl+Shift+Z when the whole-text step is the next to undo or
  // redo: done here rather than inside the step, where the document cannot be
  // started afresh. False when the step is not next.
  bool UndoWholeText();
  bool RedoWholeText();

  WholeTextStep* step_ = nullptr;  // owned by the document's history
};
